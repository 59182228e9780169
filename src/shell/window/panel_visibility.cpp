// Panel visibility; see panel_visibility.h.
#include "shell/window/panel_visibility.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_gadgets.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/session_registry.h"

#include "core/document/editor_session.h"

namespace {

void Layout(EditorSession* s) {
  if (G_CommandServices.layoutMainWindow) G_CommandServices.layoutMainWindow(s);
}
bool Live(int gadget) { return gadget >= 0 && Ui::HasGuiContext() && Ui::IsGadget(gadget); }

}  // namespace

void SetSqlBarVisible(int show) {
  G_SqlBarVisible = show ? 1 : 0;
  EditorSession* s = CurrentSession();
  Layout(s);
  if (G_SqlBarVisible) {
    if (Live(Gadget_SqlField)) Ui::SetActiveGadget(Gadget_SqlField);
    if (G_CommandServices.applySqlBarTheme) G_CommandServices.applySqlBarTheme();
  } else if (s) {
    if (G_CommandServices.clearCsvRowMap) G_CommandServices.clearCsvRowMap(s);
    UpdateCommandStates(s);
  }
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
}

void SetResultsPanelVisible(EditorSession* s, int visible) {
  G_ResultsPanelVisible = visible ? 1 : 0;
  const int panel = Live(Gadget_ResultsPanel) ? int(Gadget_ResultsPanel) : int(Gadget_SearchResultsList);
  if (Live(panel)) Ui::HideGadget(panel, !G_ResultsPanelVisible);
  RequestStatusRefresh();
  Layout(s);
  UpdateCommandStates(s);
}

void ShowGadgetPair(int first, int second, int show) {
  for (int gadget : {first, second})
    if (Live(gadget)) Ui::HideGadget(gadget, !show);
}

void RequestStatusRefresh() { G_StatusRefreshRequested = 1; }
