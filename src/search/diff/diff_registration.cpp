// The background diff's start-up registration; see diff_registration.h.
#include "search/diff/diff_registration.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_status.h"
#include "core/document/search_result_open.h"
#include "core/document/background/worker_events.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"

void RegisterLineDiffHooks() {
  WorkerEventHooks& events = G_WorkerEventHooks;
  events.listDiffHunks = [](DiffResult& result) { ListDiffHunksInResults(result); };
  events.onSideBySideDiffDone = [] { OnSideBySideDiffDone(); };
  events.dropDiffResult = [](int64_t token) { DropDiffResult(token); };
  G_ProgressStatusSlots.diffHunkCount = [] { return DiffHunkCount(); };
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
