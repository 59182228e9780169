// The background line diff on the GUI thread; see diff_hunks.h.
#include "search/diff/diff_hunks.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/files/path_identity.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunk_builder.h"
#include "search/diff/diff_worker.h"
#include "search/diff/side_by_side_diff.h"

namespace {

std::u16string N(int64_t v) { return FormatIntU16(v); }

void Status(const std::u16string& text) { ShowOperationStatus(text); }

void ShellRequestStatusRefresh() {
  if (Document_Core::G_DocumentHooks.refreshStatusBar) Document_Core::G_DocumentHooks.refreshStatusBar();
}

void RefreshScrollBars(EditorSession* s) {
  if (G_ProgressStatusSlots.refreshScrollBars) G_ProgressStatusSlots.refreshScrollBars(s);
}

void UpdateCommandStates(EditorSession* s) {
  if (Document_Core::G_DocumentHooks.updateCommandStates) Document_Core::G_DocumentHooks.updateCommandStates(s);
}

void SetPanelVisible(int visible) {
  if (G_DiffPanelSlots.setPanelVisible) G_DiffPanelSlots.setPanelVisible(visible);
}

int64_t Answer(const std::function<int64_t(int64_t)>& slot, int64_t value) { return slot ? slot(value) : -1; }

// Selects the results row of hunk k; answers that list row (-1 when it is not shown).
int64_t SelectHunkRow(size_t k) {
  const int64_t row = Answer(G_DiffPanelSlots.listRowOfEntry, G_DiffHunks[k].resultRow);
  if (row >= 0 && G_DiffPanelSlots.selectListRow) G_DiffPanelSlots.selectListRow(row);
  return row;
}

EditorSession* ActiveSession() { return GetSessionOrActive(nullptr); }

}  // namespace

void ClearDiffState() {
  DiffProgress& d = G_DiffProgress;
  d.active = 0;
  d.cancel.store(0);
  d.token = 0;
  d.stamp = SessionRequestStamp{};
  d.leftPath.clear();
  d.rightPath.clear();
  d.total = d.done = d.percent = 0;
  d.lineCountA = d.lineCountB = 0;
  d.changedLines = d.hunksFound = d.hunksListed = 0;
  d.cap = 0;
  d.error.clear();
}

int BeginAsyncLargeDiff(const std::string& pathA, const std::string& pathB) {
  if (pathA.empty() || pathB.empty()) return 0;
  if (Document_Core::FileSizeOrMissing(pathA) < 0 || Document_Core::FileSizeOrMissing(pathB) < 0) return 0;
  if (IsBackgroundOpRunning()) return 0;
  EditorSession* target = ActiveSession();
  if (!target) return 0;
  const SessionRequestStamp stamp = StampSessionRequest(target);
  if (G_DiffPanelSlots.clearResultsForNewOperation) G_DiffPanelSlots.clearResultsForNewOperation();
  ClearDiffHunks();
  G_DiffPathA = pathA;
  G_DiffPathB = pathB;
  const int64_t token = BeginBackgroundOp(kOpDiff);
  ClearDiffState();
  DiffProgress& d = G_DiffProgress;
  d.token = token;
  d.stamp = stamp;
  d.active = 1;
  d.leftPath = pathA;
  d.rightPath = pathB;
  d.total = 1;
  d.cap = kDiffHunkCap;
  if (!StartDiffWorker(pathA, pathB, kDiffContextLines, kDiffHunkCap, stamp, token)) {
    ClearDiffState();
    EndBackgroundOp(token);
    Status(u"Diff: failed to start background worker.");
    UpdateCommandStates(target);
    return 0;
  }
  SetPanelVisible(0);
  ShellRequestStatusRefresh();
  RefreshScrollBars(target);
  FormatProgressStatus();
  UpdateCommandStates(target);
  return 1;
}

int64_t ListDiffHunksInResults(DiffResult& r) {
  if (G_DiffPanelSlots.clearResultsForNewOperation) G_DiffPanelSlots.clearResultsForNewOperation();
  ClearDiffHunks();
  G_DiffPathA = r.pathA;
  G_DiffPathB = r.pathB;
  int64_t entries = 0;
  for (DiffResultHunk& h : r.hunks) {
    const std::u16string row = FormatDiffHunkRow(h);
    if (G_DiffPanelSlots.addResult)
      entries = G_DiffPanelSlots.addResult(r.pathA, std::max<int64_t>(0, h.anchorPosition),
                                           std::max<int64_t>(0, h.anchorLength), h.anchorLine, row);
    else
      ++entries;
    DiffHunk k;
    static_cast<DiffResultHunk&>(k) = std::move(h);
    k.resultRow = entries - 1;
    G_DiffHunks.push_back(std::move(k));
  }
  DiffProgress& d = G_DiffProgress;
  d.lineCountA = r.lineCountA;
  d.lineCountB = r.lineCountB;
  d.total = std::max<int64_t>(1, r.totalLines);
  d.changedLines = r.changedLines;
  d.hunksFound = r.hunksFound;
  d.hunksListed = r.hunksStored;
  d.done = d.total;
  d.error = r.error;
  InvalidateSideBySideMapKeys();
  return entries;
}

void OnSideBySideDiffDone() {
  DiffProgress& d = G_DiffProgress;
  if (!d.active) return;
  const int64_t token = d.token;
  const bool owned = IsBackgroundOpKind(kOpDiff, token) || ResolveStampedSession(d.stamp) != nullptr;
  const bool canceled = d.cancel.load() || (IsBackgroundOpKind(kOpDiff, token) && IsBackgroundOpStale(token));
  const int64_t changed = d.changedLines, found = d.hunksFound, listed = d.hunksListed;
  const std::string error = d.error;
  ClearDiffState();
  if (!owned) return;
  EndBackgroundOp(token);
  EditorSession* s = ActiveSession();
  UpdateCommandStates(s);
  if (!error.empty()) {
    SetPanelVisible(0);
    Status(Utf8ToUtf16(error));
  } else if (changed > 0) {
    SetPanelVisible(1);
    if (G_DiffPanelSlots.refreshResultsList) G_DiffPanelSlots.refreshResultsList();
    if (!G_DiffHunks.empty()) {
      G_CurrentDiffHunk = 0;
      SelectHunkRow(0);
      InvalidateSideBySideMapKeys();
    }
    Status(u"Diff: changed lines " + N(changed) + u", hunks " + N(found) + u". Showing " + N(listed) +
           (canceled ? u" (canceled)." : u"."));
  } else {
    SetPanelVisible(0);
    Status(canceled ? u"Diff: canceled." : u"Diff: files are identical.");
  }
  ++G_DiffMarkerGeneration;
  ShellRequestStatusRefresh();
  RefreshScrollBars(s);
  if (IsSideBySideViewActive() && s) {  // the rows now carry the changes
    MarkSessionChanged(s, kDirtyAll);
    if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  }
}

void DropDiffResult(int64_t token) {
  DiffProgress& d = G_DiffProgress;
  if (!d.active || d.token != token) return;
  ClearDiffState();
  if (!IsBackgroundOpKind(kOpDiff, token)) return;
  EndBackgroundOp(token);
  SetStatusMessage(u"");  // the progress text
}

void ClearDiffHunks() {
  G_DiffHunks.clear();
  G_CurrentDiffHunk = -1;
  G_DiffPathA.clear();
  G_DiffPathB.clear();
  InvalidateSideBySideMapKeys();
  ++G_DiffMarkerGeneration;
  ShellRequestStatusRefresh();
}

void SelectDiffHunkByLine(int64_t resultRow) {
  G_CurrentDiffHunk = -1;
  if (resultRow < 0) return;
  for (size_t k = 0; k < G_DiffHunks.size(); ++k)
    if (G_DiffHunks[k].resultRow == resultRow) {
      G_CurrentDiffHunk = int64_t(k);
      break;
    }
  InvalidateSideBySideMapKeys();
  ShellRequestStatusRefresh();
}

int64_t DiffHunkCount() { return int64_t(G_DiffHunks.size()); }

int NavigateDiffHunk(int direction) {
  EditorSession* s = ActiveSession();
  if (!s) return 0;
  const int64_t count = DiffHunkCount();
  if (count == 0) {
    Status(u"Diff: no hunks.");
    return 0;
  }
  const int step = direction < 0 ? -1 : 1;
  const bool split = IsSideBySideViewActive() != 0;
  int64_t row = -1;
  if (split) {
    row = PickSideBySideNavigationRow(s, step);
  } else {
    if (G_CurrentDiffHunk < 0 && G_DiffPanelSlots.selectedListRow) {
      const int64_t selected = G_DiffPanelSlots.selectedListRow();
      if (selected >= 0) SelectDiffHunkByLine(Answer(G_DiffPanelSlots.entryOfListRow, selected));
    }
    if (G_CurrentDiffHunk < 0)
      G_CurrentDiffHunk = step < 0 ? count - 1 : 0;
    else
      G_CurrentDiffHunk = ((G_CurrentDiffHunk + step) % count + count) % count;
  }
  if (G_CurrentDiffHunk < 0 || G_CurrentDiffHunk >= count) return 0;
  const DiffHunk& h = G_DiffHunks[size_t(G_CurrentDiffHunk)];
  const int64_t listRow = SelectHunkRow(size_t(G_CurrentDiffHunk));
  InvalidateSideBySideMapKeys();
  if (split)
    ScrollSideBySideToRow(s, row);
  else if (listRow >= 0)
    Document_Core::OpenSearchResultRow(listRow, s);
  Status(u"Diff hunk " + N(G_CurrentDiffHunk + 1) + u"/" + N(count) + u"  A:" + N(h.aStart + 1) + u"-" +
         N(h.aEnd + 1) + u"  B:" + N(h.bStart + 1) + u"-" + N(h.bEnd + 1));
  ShellRequestStatusRefresh();
  RefreshScrollBars(ActiveSession());
  if (G_ProgressStatusSlots.updateStatusBar) G_ProgressStatusSlots.updateStatusBar();
  return 1;
}

std::vector<int64_t> DiffHunkLinesOf(EditorSession* s) {
  std::vector<int64_t> lines;
  if (!s || G_DiffPathA.empty() || IsSideBySideViewActive()) return lines;
  if (Document_Core::NormalizedAbsolutePath(s->path) != Document_Core::NormalizedAbsolutePath(G_DiffPathA)) return lines;
  lines.reserve(G_DiffHunks.size());
  for (const DiffHunk& h : G_DiffHunks) lines.push_back(h.anchorLine);
  return lines;
}
