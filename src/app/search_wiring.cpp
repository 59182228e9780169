// Start-up wiring of the search tools; see search_wiring.h.
#include "app/search_wiring.h"

#include "search/editor/find/mapped_find_next.h"
#include "search/editor/results/async_find.h"
#include "search/editor/results/find_all.h"
#include "core/document/background/progress_records.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/filter/line_filter.h"
#include "search/editor/results/search_registration.h"
#include "search/editor/results/search_slots.h"
#include "search/ui/search_panel_window.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_services.h"
#include "shell/startup/editor_startup.h"
#include "shell/window/panel_visibility.h"

void WireSearchTools() {
  RegisterSearchTools();
  RegisterSearchPanelWindow();
  G_SearchShellSlots.setResultsPanelVisible = [](EditorSession* s, int visible) { SetResultsPanelVisible(s, visible); };
  G_SearchShellSlots.resultsPanelVisible = [] { return G_ResultsPanelVisible; };
  G_WorkerCancelSlots.cancel[2] = [] {
    CancelAsyncFind();
    CancelMappedFindNext();
  };
  G_WorkerCancelSlots.cancel[3] = CancelFindAll;
  G_WorkerCancelSlots.cancel[4] = CancelFindInFiles;
  G_WorkerCancelSlots.cancel[6] = CancelLineFilter;
  // The runs a cancel is timed for (the latency telemetry needs their token).
  G_WorkerCancelSlots.jobId[kOpFindInFiles] = [] {
    return G_FindInFilesProgress.active ? G_FindInFilesProgress.token : int64_t(0);
  };
  G_WorkerCancelSlots.jobId[kOpReplaceInFiles] = [] {
    const TabContext* tab = G_ActiveTab;
    return tab && tab->runningKind.load() == kOpReplaceInFiles ? tab->tokenCounter.load() : int64_t(0);
  };
  G_CommandServices.searchResultSelected = [] {
    return G_ResultsPanelVisible && G_SearchPanelUi.selectedRow && G_SearchPanelUi.selectedRow() >= 0 ? 1 : 0;
  };
  // The panel's controls are bound as soon as they exist: they are made with the SQL bar.
  auto create = G_EditorWindowSlots.createSqlBar;
  if (create)
    G_EditorWindowSlots.createSqlBar = [create] {
      create();
      InstallSearchPanelControls();
    };
}
