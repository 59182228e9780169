// The UI hooks: how lower modules reach the status line without depending on the view that
// draws it. RegisterUiHooks stores the procedure once at start-up; UpdateStatusBar calls it when
// one is installed and otherwise does nothing. GUI thread only.
#pragma once

#include <functional>

struct UiHooks {
  std::function<void()> renderStatusBar;
};
inline UiHooks G_UiHooks;

void RegisterUiHooks(const UiHooks& hooks);

int UpdateStatusBar();

// Shows popup menu 2001, 2002 or 2003 for field kinds 1 to 3, else 2000, at the mouse over
// window 1; nothing when that menu or the window does not exist. The menus' handles are the
// status bar's, published here when it builds them.
inline int G_StatusPopupMenus[4] = {0, 0, 0, 0};  // menus 2000..2003
void DisplayStatusPopup(int kind);
