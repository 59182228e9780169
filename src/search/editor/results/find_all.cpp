// Find All over all tabs; see find_all.h.
#include "search/editor/results/find_all.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/buffer/buffer_find.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/text/number_text.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/text_utf.h"
#include "core/buffer/scan_parts.h"
#include "core/work/background_op.h"
#include "core/work/frame_budget.h"
#include "search/editor/filter/mapped_line_scan.h"
#include "search/editor/results/mapped/mapped_tab_results.h"
#include "search/editor/results/search_panel.h"
#include "search/editor/results/search_results.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_session.h"
#include "search/editor/results/search_slots.h"
#include "view/find/find_scope.h"
#include "view/chrome/tab_strip.h"
#include "view/wiring/view_calls.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

struct FindAllTask {
  int active = 0;
  int cancel = 0;
  int64_t token = 0;
  std::u16string needle;
  int64_t flags = 0;
  int64_t startTab = 0;
  int64_t startPosition = 0;
  int direction = 1;
  int64_t tabsVisited = 0;
  int64_t tabCount = 0;
  int64_t currentTab = -1;
  int64_t currentPosition = 0;
  int64_t firstMatchPosition = 0;
  int firstMatchFound = 0;
  int64_t totalLines = 1;
  int64_t linesScanned = 0;
  int done = 0;
  int64_t found = 0;  // matches found, kept or not
  // One budget of matching steps for the whole run, over every tab and step (a mapped tab's scan
  // is charged to it too); a match error stops the run with its reason.
  std::unique_ptr<RegexBudget> budget;
  std::u16string stopReason;
  // A tab scanned in its bytes: its scan, whose thread also makes its results, then handed on
  // in slices.
  MappedScanWorker scan;
  std::unique_ptr<MappedTabResults> made;
  bool scanTaken = false;
  size_t share = 0;  // the next share to hand on
  EditorSession* scanSession = nullptr;
  // An editable tab's scan answers for the document only while it is the text that was scanned:
  // the same edit generation and the same lines (the scan counts LFs, the document lone CRs too).
  bool scanEditable = false;
  int64_t scanGeneration = 0, scanLines = 0;
  int64_t refusedTab = -1;  // an editable tab whose scan did not answer: searched as the others
};

FindAllTask g_task;

// A million strings are freed on a helper thread.
void DropMappedTabResults() {
  if (g_task.made) DisposeAside(std::move(g_task.made));
  g_task.made.reset();
  g_task.scanTaken = false;
  g_task.share = 0;
  g_task.scanSession = nullptr;
  g_task.scanEditable = false;
}

void ResetTask() {
  g_task.scan.Drop();  // before the budget its scan is charged to, and the results it makes
  DropMappedTabResults();
  g_task.budget.reset();
  g_task.stopReason.clear();
  g_task.active = g_task.cancel = g_task.done = 0;
  g_task.token = 0;
  g_task.needle.clear();
  g_task.flags = 0;
  g_task.startTab = g_task.startPosition = 0;
  g_task.direction = 1;
  g_task.tabsVisited = g_task.tabCount = 0;
  g_task.currentTab = -1;
  g_task.currentPosition = g_task.firstMatchPosition = 0;
  g_task.firstMatchFound = 0;
  g_task.totalLines = 1;
  g_task.linesScanned = 0;
  g_task.found = 0;
  g_task.refusedTab = -1;
  G_FindAllProgress = FindAllProgress{};
}

int64_t StepCyclicIndex(int64_t start, int64_t step, int direction, int64_t count) {
  if (count <= 0) return -1;
  const int64_t i = (start + (direction < 0 ? -step : step)) % count;
  return i < 0 ? i + count : i;
}

void ShowProgress() {
  FindAllProgress& p = G_FindAllProgress;
  p.active = g_task.active;
  p.searchText = g_task.needle;
  p.linesDoneEarlierTabs = g_task.linesScanned;
  p.tabIndex = g_task.currentTab;
  p.positionInTab = g_task.currentPosition;
  p.totalLines = std::max<int64_t>(1, g_task.totalLines);
  p.finished = g_task.done;
  FormatProgressStatus();
}

bool Cancelled() { return g_task.cancel || IsBackgroundOpStale(g_task.token); }

void TabVisited(EditorSession* s) {
  if (s) g_task.linesScanned += GetSessionLineCount(s);
  ++g_task.tabsVisited;
  g_task.currentTab = -1;
  g_task.scan.Drop();
  DropMappedTabResults();
}

bool KeepMore() { return int64_t(G_SearchResults.size()) < kFindAllKeepLimit; }

// One match of a tab into the flat list and the active set.
void AddTabResult(EditorSession* s, int64_t tab, int64_t position, int64_t length, int64_t line, int64_t column,
                  const std::u16string& preview) {
  SearchResultEntry e;
  e.kind = kEntryTabMatch;
  e.tabIndex = tab;
  e.session = s;
  e.displayName = GetTabTitle(s);
  e.path = Utf8ToUtf16(s->path);
  e.encoding = s->encoding.requestedEncoding;
  e.position = position;
  e.length = length;
  e.line = line;
  e.column = column;  // its preview is kept once, in the panel's match
  SearchPanel_AddMatch(-1, e.path, e.displayName, u"", e.encoding, position, length, line, column, preview,
                       kGroupOpenTab, s, tab);
  G_SearchResults.push_back(std::move(e));
}

// Where a tab's search begins: the start position in the starting tab, else its start
// (forwards) or end (backwards).
int64_t TabStartPosition(EditorSession* s) {
  return g_task.tabsVisited == 0 ? g_task.startPosition : g_task.direction > 0 ? 0 : GetSessionTextLength(s);
}

// An editable tab that is still the whole text of its mapped file, searched for a text that no
// line break is part of: a scan of its bytes answers as the document's own search does.
bool ScansEditableBytes(EditorSession* s, int64_t tab) {
  const Document_Core::PieceTable& pt = s->text;
  if (tab == g_task.refusedTab || !Document_Core::IsSingleMappedPiece(pt)) return false;
  const Document_Core::Piece& piece = pt.pieces.front();
  if (piece.start != 0 || piece.length != pt.charTotal) return false;
  if (g_task.flags & Document_Core::kFindRegex) return !Document_Core::PatternMentionsLineBreak(g_task.needle);
  return g_task.needle.find_first_of(u"\r\n") == std::u16string::npos;
}

// The scan of a tab's bytes, and what its thread needs to make the tab's results.
std::unique_ptr<MappedLineScan> TabScan(EditorSession* s, int64_t tab, bool editable, MappedTabInfo& info) {
  auto scan = std::make_unique<MappedLineScan>();
  scan->pattern = g_task.needle;
  scan->flags = g_task.flags;
  scan->previews = true;
  scan->keepLimit = std::max<int64_t>(0, kFindAllKeepLimit - int64_t(G_SearchResults.size()));
  scan->budget = g_task.budget.get();
  info.session = s;
  info.tab = tab;
  info.displayName = GetTabTitle(s);
  info.path = Utf8ToUtf16(s->path);
  info.encoding = s->encoding.requestedEncoding;
  info.direction = g_task.direction;
  int64_t pivot = g_task.startPosition;  // the starting tab lists its hits from the caret on first
  if (editable) {
    // A view of its own (the tab may close or reload under the scan), cut to the document's bytes.
    const Document_Core::PieceTable& pt = s->text;
    if (!Platform_Files::DuplicateFileView(pt.map, scan->view)) return nullptr;
    scan->from = pt.textStart;
    scan->to = pt.textStart + Document_Core::MappedTextByteCount(pt);
    scan->countUnits = true;
    scan->textIsAscii = pt.isAscii != 0;
    if (!pt.isAscii) scan->checkpoints = pt.checkpoints;
    info.textStart = pt.textStart;
    info.unitPositions = true;
    pivot = Document_Core::CharToByteOffset(pt, pivot);
  } else {
    scan->path = s->largeIndex.path;
    scan->from = s->largeIndex.textStart;
    info.textStart = s->largeIndex.textStart;
  }
  info.pivot = tab == g_task.startTab ? pivot + info.textStart : (g_task.direction > 0 ? 0 : INT64_MAX);
  return scan;
}

enum class TabScanStep { kBusy, kDone, kRefused };

// An editable tab's scan that cannot answer for its document: dropped, the tab searched as the
// others are.
TabScanStep RefuseTabScan(EditorSession* s, int64_t tab) {
  DropMappedTabResults();
  g_task.refusedTab = tab;
  g_task.currentPosition = TabStartPosition(s);
  return TabScanStep::kRefused;
}

// A tab scanned in its bytes: start its scan; once it and its results are made, hand them on in
// slices of kMappedTabShare within the step's time. kRefused: an editable tab whose scan cannot
// answer for the document.
TabScanStep StepMappedTab(EditorSession* s, int64_t tab, bool editable, int64_t sliceStart) {
  if ((g_task.scan.Running() || g_task.scanTaken) && g_task.scanSession != s) {
    g_task.scan.Drop();  // another tab took this place meanwhile
    DropMappedTabResults();
  }
  if (!g_task.scan.Running() && !g_task.scanTaken) {
    MappedTabInfo info;
    std::unique_ptr<MappedLineScan> scan = TabScan(s, tab, editable, info);
    if (!scan) return TabScanStep::kRefused;
    g_task.made = std::make_unique<MappedTabResults>();
    g_task.share = 0;
    g_task.scanSession = s;
    g_task.scanEditable = editable;
    g_task.scanGeneration = s->text.generation;
    g_task.scanLines = GetSessionLineCount(s);
    MappedTabResults* made = g_task.made.get();
    const MappedLineScan* raw = scan.get();
    scan->makeFromKept = [info = std::move(info), made, raw](const MappedKeptHits& kept) {
      MakeMappedTabResults(info, *raw, kept, *made);
    };
    g_task.scan.Start(std::move(scan));
  }
  MappedTabResults& made = *g_task.made;
  if (g_task.scan.Running()) {
    if (!g_task.scan.Finished()) {
      const MappedLineScan* running = g_task.scan.Peek();
      const int64_t total = std::max<int64_t>(1, GetSessionTextLength(s));
      g_task.currentPosition = total * running->bytesDone.load() / std::max<int64_t>(1, running->totalBytes);
      return TabScanStep::kBusy;
    }
    g_task.scan.Take();  // its thread has ended; the results are made
    g_task.scanTaken = true;
    if (g_task.scanEditable &&
        ((made.status != kMappedScanDone && made.status != kMappedScanMatchError) ||
         made.linesScanned != g_task.scanLines || s->text.generation != g_task.scanGeneration))
      return RefuseTabScan(s, tab);
    if (made.status == kMappedScanMatchError) g_task.stopReason = made.matchError;
    g_task.found += made.notKept.load();
  }
  // Whole shares are taken over as blocks of the list and the panel (nothing is moved one by
  // one) and their rows projected, share by share, for what the frame's other work left of
  // kFindAllHandOnMs (less on a busy machine, core/work/frame_budget.h), one share at least, so
  // that a step always gets on.
  const int64_t handOnMs = std::max<int64_t>(1, FrameBudget::SliceUs(kFindAllHandOnMs * 1000, 1000) / 1000);
  const struct SliceEnd {
    ~SliceEnd() { FrameBudget::SliceEnded(); }
  } sliceEnd;
  while (g_task.share < made.shares.size()) {
    MappedTabResults::Share& share = made.shares[g_task.share++];
    if (share.entries.empty()) continue;
    const int64_t count = int64_t(share.entries.size());
    SearchPanel_AddTabMatches(-1, made.path, made.displayName, made.encoding, s, tab, std::move(share.matches));
    G_SearchResults.Adopt(std::move(share.entries));
    ProjectNewSearchResultRows();
    g_task.found += count;
    g_task.currentPosition = G_SearchResults.back().position;
    if (g_task.share < made.shares.size() && SearchStepNow() - sliceStart >= handOnMs)
      return TabScanStep::kBusy;
  }
  return TabScanStep::kDone;
}

}  // namespace

int64_t SearchSteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int IsFindAllActive() { return g_task.active; }
int64_t FindAllMatchesFound() { return g_task.found; }

void CancelFindAll() {
  if (g_task.active) g_task.cancel = 1;
}

void AddSessionMatchResult(EditorSession* s, int64_t tabIndex, int64_t position, int64_t length,
                           const std::u16string& previewText, int refresh) {
  if (!s) return;
  const int64_t line = GetSessionLineFromPos(s, position);
  const int64_t column = position - LineColToSessionPos(s, line, 0);
  AddTabResult(s, tabIndex, position, length, line, column,
               PrepareSearchPreview(previewText.empty() ? GetSessionLine(s, line) : previewText, true));
  if (refresh) RefreshSearchResultsList();
  ShellRequestStatusRefresh();
}

int FindAllMatches(EditorSession* s, int direction) {
  if (!s || IsBackgroundOpRunning() || GetFindCommandScope(s) != kFindInAllTabs ||
      FindTextsOf(s).SearchText.empty())
    return 0;
  direction = direction == -1 ? -1 : 1;
  const int64_t start = CaretOf(s).hasStreamSelection ? (direction > 0 ? GetSelectionEnd(s) : GetSelectionStart(s))
                                                    : LineColToSessionPos(s, CaretOf(s).caretLine, CaretOf(s).caretColumn);
  const int64_t flags = GetFindFlags(s);
  if (flags & Document_Core::kFindRegex) {
    const int64_t h = RegexCompile(FindTextsOf(s).SearchText, Document_Core::RegexCaseOption(flags), 1);
    if (!h) {
      SearchStatus(u"Find: invalid regex.");
      return 0;
    }
    RegexFree(h);
  }
  ResetTask();
  const int64_t token = BeginBackgroundOp(kOpFindAll);
  g_task.token = token;
  s->language.requestGeneration = token;
  g_task.active = 1;
  g_task.budget = std::make_unique<RegexBudget>();
  g_task.needle = FindTextsOf(s).SearchText;
  g_task.flags = flags;
  g_task.startTab = std::max<int64_t>(0, GetSessionIndex(s));
  g_task.startPosition = start;
  g_task.direction = direction;
  g_task.tabCount = int64_t(G_SessionList.size());
  int64_t total = 0;
  for (EditorSession* other : G_SessionList) total += GetSessionLineCount(other);
  g_task.totalLines = std::max<int64_t>(1, total);
  ClearResultsForNewOperation();
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(s, 1);
  ShowProgress();
  UpdateCommandStates();
  return 1;
}

void FindAllStep(EditorSession* active) {
  if (!g_task.active) return;
  const int64_t sliceStart = SearchStepNow();
  int64_t sliceMatches = 0;
  const RegexBudgetScope charged(g_task.budget.get());
  while (g_task.active && !g_task.done) {
    if (Cancelled() || g_task.tabsVisited >= g_task.tabCount) {
      g_task.done = 1;
      break;
    }
    const int64_t tab = StepCyclicIndex(g_task.startTab, g_task.tabsVisited, g_task.direction, g_task.tabCount);
    if (tab < 0) {
      ++g_task.tabsVisited;
      continue;
    }
    EditorSession* s = tab < int64_t(G_SessionList.size()) ? G_SessionList[size_t(tab)] : nullptr;
    if (tab != g_task.currentTab) {
      g_task.currentTab = tab;
      g_task.firstMatchFound = 0;
      if (!s) {  // closed meanwhile
        TabVisited(nullptr);
        continue;
      }
      g_task.currentPosition = TabStartPosition(s);
    }
    if (!s) {
      TabVisited(nullptr);
      continue;
    }
    const bool mapped = IsMappedLargeFile(s) != 0;
    if (mapped || ScansEditableBytes(s, tab)) {
      const TabScanStep step = StepMappedTab(s, tab, !mapped, sliceStart);
      if (step == TabScanStep::kBusy) break;  // scanning, or the slice is spent
      if (step == TabScanStep::kDone) {
        TabVisited(s);
        if (!g_task.stopReason.empty()) g_task.done = 1;  // its hits before the error are given
        continue;
      }
    }
    int64_t pos = 0, len = 0;
    int matchError = 0;
    const int found = Document_Core::FindNextEx(&s->text, g_task.needle, g_task.flags, g_task.currentPosition,
                                                g_task.direction, 1, &pos, &len, &matchError);
    if (matchError) {
      g_task.stopReason = RegexLastError();
      g_task.done = 1;
      break;
    }
    if (!found || (g_task.firstMatchFound && pos == g_task.firstMatchPosition)) {
      TabVisited(s);
      continue;
    }
    if (!g_task.firstMatchFound) {
      g_task.firstMatchFound = 1;
      g_task.firstMatchPosition = pos;
    }
    if (Cancelled()) {
      g_task.done = 1;
      break;
    }
    ++g_task.found;
    if (KeepMore()) AddSessionMatchResult(s, tab, pos, len, std::u16string(), 0);
    g_task.currentPosition = g_task.direction > 0 ? std::max(pos + len, pos + 1) : pos;
    if (SearchSliceSpent(++sliceMatches, kFindAllSliceMatches, sliceStart)) break;
  }
  // One refresh per slice: re-projecting after every match would be quadratic.
  RefreshSearchResultsList();
  ShowProgress();
  if (g_task.done) FinishFindAll(active);
}

void FinishFindAll(EditorSession* s) {
  if (!g_task.active) return;
  const bool current = IsBackgroundOpKind(kOpFindAll, g_task.token) != 0;
  const bool cancelled = Cancelled();
  const int64_t found = std::max<int64_t>(g_task.found, int64_t(G_SearchResults.size()));
  const int64_t results = int64_t(G_SearchResults.size());
  const int64_t token = g_task.token;
  const std::u16string stopReason = g_task.stopReason;
  ResetTask();
  if (current && s) s->language.requestGeneration = 0;
  EndBackgroundOp(token);
  if (!current) return;
  ClearTempStatusText();
  UpdateCommandStates();
  const int64_t rows = SearchPanel_GetRowCount(-1);
  if (rows > results || (rows == 0 && results > 0)) RefreshSearchResultsList();
  const bool stopped = !cancelled && !stopReason.empty();
  if (results == 0) {
    if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(s, 0);
    if (stopped) SearchStatus(u"Find All: search stopped: " + stopReason);
    else if (!cancelled) SearchStatus(u"Find: no matches.");
    return;
  }
  if (G_SearchShellSlots.setResultsPanelVisible) G_SearchShellSlots.setResultsPanelVisible(s, 1);
  // The first match, not row 0: activating a file row would collapse its group.
  if (!cancelled) Document_Core::OpenSearchResultRow(SearchPanel_FirstMatchRow(-1), s);
  if (stopped)
    SearchStatus(u"Find All: search stopped: " + stopReason);  // the matches before it stay listed
  else if (found > results)
    SearchStatus(u"Find All: showing first " + FormatIntU16(results) + u" of " + FormatIntU16(found) + u" matches.");
}
