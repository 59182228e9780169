// The background diff's start-up registration; see diff_registration.h.
#include "search/diff/diff_registration.h"

#include <memory>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/document/background/worker_events.h"
#include "core/document/background/progress_records.h"
#include "core/text/number_text.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"

namespace {

void DrawTabBar() {
  if (G_SessionHooks.drawTabBar) G_SessionHooks.drawTabBar();
}

int HandleProgress(const WorkerEvent& event) {
  DiffProgress& p = G_DiffProgress;
  if (p.active) {
    const int64_t percent = WorkerEventPercent(event.data);
    p.percent = percent;
    if (p.total < 1) p.total = 1;
    p.done = percent >= 100 ? p.total : p.total * percent / 100;
    FormatProgressStatus();
  }
  return 1;
}

// The result is freed on every path; one whose session is gone or moved on ends its run without
// a word.
int HandleDone(const WorkerEvent& event) {
  std::unique_ptr<WorkerResult> result(reinterpret_cast<WorkerResult*>(event.data));
  if (!result) return 1;
  if (!ResolveStampedSession(result->stamp)) {
    DropDiffResult(result->token);
    return 1;
  }
  if (result->kind == kResultDiff) ListDiffHunksInResults(static_cast<DiffResult&>(*result));
  G_DiffProgress.percent = 100;
  OnSideBySideDiffDone();
  DrawTabBar();
  return 1;
}

int HandleCanceled(const WorkerEvent& event) {
  if (CancelEventStillCurrent(kOpDiff, int64_t(event.data))) {
    G_DiffProgress.cancel.store(1);
    OnSideBySideDiffDone();
    ShowOperationStatus(u"Diff: background worker canceled.");
    DrawTabBar();
  }
  return 1;
}

// "Diffing <left> vs <right> N%  hunks:<listed>"; the percent is written back (the scroll bar shows it).
bool StatusText(std::u16string& text) {
  DiffProgress& r = G_DiffProgress;
  if (!r.active) return false;
  if (r.total <= 0) r.total = 1;
  r.percent = ProgressPercent(r.done, r.total);
  text = u"Diffing " + StatusFileName(r.leftPath) + u" vs " + StatusFileName(r.rightPath) + u" " +
         FormatIntU16(r.percent) + u"%  hunks:" + FormatIntU16(DiffHunkCount()) + kProgressCancelHint;
  return true;
}

bool StatusPercent(int64_t& percent) {
  if (!G_DiffProgress.active) return false;
  percent = G_DiffProgress.percent;
  return true;
}

}  // namespace

void RegisterLineDiffHooks() {
  RegisterWorkerEventHandler(Event_DiffProgress, HandleProgress);
  RegisterWorkerEventHandler(Event_DiffDone, HandleDone);
  RegisterWorkerEventHandler(Event_DiffCanceled, HandleCanceled);
  RegisterBackgroundJobStatus(kOpDiff, BackgroundJobStatus{StatusText, StatusPercent});
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return IsSideBySideViewActive(); };
  Document_Core::G_DocumentHooks.resetDiffViewState = [] { CloseSideBySideDiffView(); };
  // While the view is shown the editor's rows are the aligned rows.
  G_SessionHooks.diffRowCount = [](EditorSession*) { return IsSideBySideViewActive() ? GetSideBySideRowCount() : -1; };
  G_SessionHooks.leaveSideBySideDiff = [](EditorSession*) {
    if (IsSideBySideViewActive()) CloseSideBySideDiffView();
  };
  Document_Core::SearchResultHooks& results = Document_Core::G_SearchResultHooks;
  results.selectDiffHunkByLine = [](int64_t row) {
    SelectDiffHunkByLine(G_DiffPanelSlots.entryOfListRow ? G_DiffPanelSlots.entryOfListRow(row) : -1);
  };
  results.syncSideBySideScroll = [] { return GetHunkStartRow(G_CurrentDiffHunk); };
}
