// The UI hooks; see ui_hooks.h.
#include "shell/wiring/ui_hooks.h"

#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/bars/status_bar_fields.h"
#include "shell/window/control_numbers.h"

// Stores the status line's drawing procedure for lower modules to call, and runs the status bar's
// popup menus from the choice of menu to its command.
void RegisterUiHooks(const UiHooks& hooks) { G_UiHooks = hooks; }

int UpdateStatusBar() {
  if (G_UiHooks.renderStatusBar) G_UiHooks.renderStatusBar();
  return 0;
}

void DisplayStatusPopup(int kind) {
  // Any kind outside 1 to 3 falls back to entry 0, so kind 7 shows the first menu and the index
  // stays inside the four entries.
  const int index = kind >= 1 && kind <= 3 ? kind : 0;
  const int menu = G_StatusPopupMenus[index];
  if (!menu || !Ui::HasGuiContext() || !Ui::IsMenu(menu) || !Ui::IsWindow(kMainWindow)) return;
  // The item states are refreshed just before the menu opens, so it shows the present state. A
  // result of 0 means nothing was chosen, and no command runs.
  UpdateStatusBarMenuStates();
  const int chosen = Ui::DisplayPopupMenu(menu, kMainWindow);
  if (chosen) HandleStatusBarPopupCommand(chosen);
}
