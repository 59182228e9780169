// The UI hooks: how lower modules reach the status line and its popup menus without depending on
// the status bar's module. RegisterUiHooks stores seven procedures once at start-up; each
// forwarder calls its hook when one is installed and otherwise does nothing and answers 0.
// GUI thread only.
#pragma once

#include <functional>

struct UiHooks {
  std::function<void()> renderStatusBar;
  std::function<void()> buildStatusPopupMenus;
  std::function<void()> refreshStatusPopupChecks;
  std::function<int(int x)> statusFieldAt;          // 1 encoding, 2 line ends, 3 tab, 4 grid, 5 errors
  std::function<void(int kind)> openStatusPopup;
  std::function<int(int x, int y)> handleStatusBarClick;
  std::function<int(int id)> handleStatusPopupCommand;
};
inline UiHooks G_UiHooks;

void RegisterUiHooks(const UiHooks& hooks);

int UpdateStatusBar();
int BuildStatusPopupMenus();
int RefreshStatusPopupChecks();
int StatusFieldAt(int x);
int OpenStatusPopup(int kind);
int HandleStatusBarClick(int x, int y);
int HandleStatusPopupCommand(int id);

// Shows popup menu 2001, 2002 or 2003 for field kinds 1 to 3, else 2000, at the mouse over
// window 1; nothing when that menu or the window does not exist. The menus' handles are the
// status bar's, published here when it builds them.
inline int G_StatusPopupMenus[4] = {0, 0, 0, 0};  // menus 2000..2003
void DisplayStatusPopup(int kind);
