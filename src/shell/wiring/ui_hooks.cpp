// The UI hooks; see ui_hooks.h.
#include "shell/wiring/ui_hooks.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"

void RegisterUiHooks(const UiHooks& hooks) { G_UiHooks = hooks; }

int UpdateStatusBar() {
  if (G_UiHooks.renderStatusBar) G_UiHooks.renderStatusBar();
  return 0;
}
int BuildStatusPopupMenus() {
  if (G_UiHooks.buildStatusPopupMenus) G_UiHooks.buildStatusPopupMenus();
  return 0;
}
int RefreshStatusPopupChecks() {
  if (G_UiHooks.refreshStatusPopupChecks) G_UiHooks.refreshStatusPopupChecks();
  return 0;
}
int StatusFieldAt(int x) { return G_UiHooks.statusFieldAt ? G_UiHooks.statusFieldAt(x) : 0; }
int OpenStatusPopup(int kind) {
  if (G_UiHooks.openStatusPopup) G_UiHooks.openStatusPopup(kind);
  return 0;
}
int HandleStatusBarClick(int x, int y) { return G_UiHooks.handleStatusBarClick ? G_UiHooks.handleStatusBarClick(x, y) : 0; }
int HandleStatusPopupCommand(int id) {
  return G_UiHooks.handleStatusPopupCommand ? G_UiHooks.handleStatusPopupCommand(id) : 0;
}

void DisplayStatusPopup(int kind) {
  const int index = kind >= 1 && kind <= 3 ? kind : 0;
  const int menu = G_StatusPopupMenus[index];
  if (!menu || !Ui::HasGuiContext() || !Ui::IsMenu(menu) || !Ui::IsWindow(kMainWindow)) return;
  RefreshStatusPopupChecks();
  const int chosen = Ui::DisplayPopupMenu(menu, kMainWindow);
  if (chosen) HandleStatusPopupCommand(chosen);
}
