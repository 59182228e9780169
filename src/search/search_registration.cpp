// Start-up registration of the search tools; see search_registration.h.
#include "search/search_registration.h"

#include "core/document/find_hooks.h"
#include "core/document/worker_events.h"
#include "core/work/background_op.h"
#include "search/async_find.h"
#include "search/find_all.h"
#include "search/find_in_files.h"
#include "search/line_filter.h"
#include "search/replace_in_files.h"
#include "search/search_panel.h"
#include "search/search_results.h"
#include "search/search_session.h"
#include "view/view_slots.h"

// Fills the function slots through which the core and the view reach the search tools, after
// setting up the search panel. The step slots take no argument and act on the active session; the
// find hooks hold the tools' functions directly. Until this has run, the assignments below have
// not been made.
void RegisterSearchTools() {
  SearchPanel_Init();
  RegisterSearchPanelHooks();
  // The active session is looked up at each call, not captured here, so a step follows a change of
  // tab.
  G_BackgroundStepSlots.stepBackgroundFind = [] { AsyncFindStep(ActiveSearchSession()); };
  G_BackgroundStepSlots.stepFindAll = [] { FindAllStep(ActiveSearchSession()); };
  G_BackgroundStepSlots.stepLineFilter = [] { AsyncLineFilterStep(ActiveSearchSession()); };
  G_FindHooks.beginAsyncFind = BeginAsyncFind;
  G_FindHooks.asyncFindStep = AsyncFindStep;
  G_FindHooks.finishAsyncFind = FinishAsyncFind;
  G_FindHooks.findAllInDocument = FindAllMatches;
  G_FindHooks.findAllStep = FindAllStep;
  G_FindHooks.finishFindAll = FinishFindAll;
  G_FindHooks.showFindInFilesDialog = ShowFindInFilesDialog;
  G_FindHooks.onFindInFilesDone = OnFindInFilesDone;
  G_FindHooks.executeReplaceInFilesFromPreview = ExecuteReplaceInFilesFromPreview;
  G_WorkerEventHooks.replayFindInFilesResults = ReplayFindInFilesResults;
  // Reaches the same function as G_FindHooks.onFindInFilesDone, through a lambda that takes just
  // the session.
  G_WorkerEventHooks.findInFilesCompletion = [](EditorSession* s) { OnFindInFilesDone(s); };
  G_WorkerEventHooks.onReplaceInFilesDone = OnReplaceInFilesDone;
  G_ViewSearchSlots.setFilterAsYouType = SetFilterAsYouType;
  G_ViewSearchSlots.applyLineFilter = ApplyLineFilter;
}
