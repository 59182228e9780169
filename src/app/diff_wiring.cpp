// The diff tools' start-up registration; see diff_wiring.h.
#include "app/diff_wiring.h"

#include "core/document/background/progress_records.h"
#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "core/work/background_op.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/diff_registration.h"
#include "search/ui/diff_view_commands.h"
#include "search/ui/diff_view_wiring.h"
#include "search/diff/side_by_side_diff.h"
#include "shell/startup/background_cancel.h"
#include "shell/window/panel_visibility.h"
#include "shell/startup/session_registry.h"
#include "view/carets/diff_view_keys.h"

namespace {

// While the view is shown, the editing shortcuts (menu commands Undo to Select All) and Tab go to
// its key handler, which refuses the first and switches panes with the second; otherwise to the
// commands the view registered.
void RouteShortcutsToTheDiffView() {
  const std::pair<int, char> keys[] = {{Cmd_Undo, 'Z'}, {Cmd_Redo, 'Y'}, {Cmd_Cut, 'X'},
                                       {Cmd_Copy, 'C'}, {Cmd_Paste, 'V'}, {Cmd_SelectAll, 'A'}};
  for (const auto& [id, key] : keys) {
    const CommandHandler* registered = FindCommandHandler(id);
    if (!registered) continue;
    RegisterCommandHandler(id, {[inner = registered->run, key = key](EditorSession* session, int command) {
                             if (session && IsSideBySideViewActive() && HandleDiffViewKey(key, kDiffKeyCtrl)) return 1;
                             return inner(session, command);
                           }});
  }
}

}  // namespace

void WireDiffTools() {
  RegisterLineDiffHooks();
  RegisterSideBySideDiffView();
  G_DiffPanelSlots.setPanelVisible = [](int visible) { SetResultsPanelVisible(CurrentSession(), visible); };
  // Esc: the run's own flag besides the tab's, so that its end reports the cancel.
  G_WorkerCancelSlots.cancel[kOpDiff] = [] {
    if (G_DiffProgress.active) G_DiffProgress.cancel.store(1);
  };
  G_WorkerCancelSlots.jobId[kOpDiff] = [] { return G_DiffProgress.active ? G_DiffProgress.token : int64_t(0); };
  RouteShortcutsToTheDiffView();
}
