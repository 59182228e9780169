// Menus, popup menus, keyboard shortcuts and toolbars.
//
// Menus are addressed by handle (a positive number the runtime gives out); items by their
// program-wide menu id. A window's menu bar and toolbar send Ev_Menu events with the item's id
// (UiEvent::menu). Item texts are shown as given ("Find & Replace" shows its "&"; there are no
// mnemonic letters) and may carry a shortcut after a tab ("Open\tCtrl+O"): it is shown, not
// installed; keyboard shortcuts are installed with AddKeyboardShortcut and also arrive as
// Ev_Menu events, whatever gadget has the focus.
//
// Popup menus run their own loop and answer the chosen id (0 = none); the queue only
// accumulates meanwhile. On the offscreen platform, where nobody can choose, they answer the
// test hook's choice, else 0.
//
// Everything here needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Ui {

// The menu bar of a window (one per window; asking again answers the same handle). 0 on failure.
int CreateMenuBar(int window);
// A submenu of a menu bar, submenu or popup menu; answers its handle (0 on failure).
int AddSubMenu(int menu, const std::u16string& title);
enum MenuItemFlags : int { MenuItem_Checkable = 1, MenuItem_Disabled = 2 };  // disabled: shown grey
void AddMenuItem(int menu, int id, const std::u16string& text, int flags = 0);
void AddMenuSeparator(int menu);
// Removes every item and submenu of a menu (to refill a submenu such as Recent Files).
void ClearMenu(int menu);
// The menu bar of a window without making one; 0 when it has none (or there is no GUI context).
int WindowMenuBar(int window);
// The handles of a menu's own submenus, in menu order (not the ones nested deeper).
std::vector<int> SubMenus(int menu);
void FreeMenu(int menu);
bool IsMenu(int menu);

// Items by id, looked up in the window's menu bar.
bool HasMenuItem(int window, int id);
void SetMenuItemChecked(int window, int id, bool checked);
bool IsMenuItemChecked(int window, int id);
void EnableMenuItem(int window, int id, bool enabled);
bool IsMenuItemEnabled(int window, int id);
// Chooses the item of the window's menu bar as a click on it does (tests, self-checks): false,
// and nothing happens, when the bar has no such item or it is disabled.
bool ChooseMenuItem(int window, int id);
// Many items at once (one walk of the menu bar): each (id, enabled) pair; ids the bar does not
// hold are skipped.
void EnableMenuItems(int window, const std::vector<std::pair<int, bool>>& states);
// An item of a menu by its handle (a popup menu too).
void EnableItemOfMenu(int menu, int id, bool enabled);
void SetMenuItemText(int window, int id, const std::u16string& text);
std::u16string GetMenuItemText(int window, int id);
// Item state by menu handle: -1 when the menu holds no such item, else bits 1 (grayed) and
// 8 (checked).
int GetMenuItemStateBits(int menu, int id);
// Sets the enabled and checked state of every item of that id in the menu and its submenus.
void SetMenuItemStateBits(int menu, int id, bool enabled, bool checked);

// Popup menus.
int CreatePopupMenu();
// Shows the menu at (x, y) in the window's client coordinates (-1, -1: at the mouse) and answers
// the chosen id, 0 when nothing was chosen.
int DisplayPopupMenu(int menu, int window, int x = -1, int y = -1);
struct MenuEntry {
  int id = 0;                // 0 for separators and submenus
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
  int depth = 0;             // 0 for the menu's own items, 1 inside a submenu, ...
};
// A hook that answers popup menus instead of showing them (tests, self-checks). Empty: show.
using PopupMenuHook = std::function<int(const std::vector<MenuEntry>& entries)>;
void SetPopupMenuHook(PopupMenuHook hook);
std::vector<MenuEntry> MenuEntries(int menu);

// Keyboard shortcuts: the full key code (ui_keys.h, with modifier bits) pressed anywhere in the
// window becomes Ev_Menu with menuId. Adding a code again replaces its id.
void AddKeyboardShortcut(int window, int fullKeyCode, int menuId);
void RemoveKeyboardShortcut(int window, int fullKeyCode);
void RemoveAllKeyboardShortcuts(int window);   // its gate too
int KeyboardShortcutMenuId(int window, int fullKeyCode);   // 0 when none
// The window's shortcuts ask the gate first: a shortcut whose id it refuses is not taken, and its
// key goes on to the control with the focus as any other key does (the editor's canvas gets the
// keys of the commands that cannot run in its tab). Empty: every shortcut is taken.
using KeyboardShortcutGate = std::function<bool(int menuId)>;
void SetKeyboardShortcutGate(int window, KeyboardShortcutGate gate);

// Toolbar of a window (one per window, above the client area). Buttons send Ev_Menu with their
// id. Images are image numbers (ui_drawing.h); the disabled and checked images may be -1 (the
// toolkit derives them).
bool CreateToolbar(int window, int iconSize = 16);
enum ToolbarButtonFlags : int { Toolbar_Toggle = 1 };
void AddToolbarButton(int window, int id, int image, const std::u16string& tooltip, int flags = 0,
                      int disabledImage = -1, int checkedImage = -1);
void AddToolbarSeparator(int window);
// Makes the separator at index an empty space of that width (a flexible spacer the program
// resizes); nothing for an index that holds a button.
void SetToolbarSeparatorWidth(int window, int index, int width);
// Button states, in the order the images and faces are given.
enum ToolbarButtonState : int { Toolbar_Normal = 0, Toolbar_Hot = 1, Toolbar_Pressed = 2, Toolbar_Disabled = 3 };
// Replaces a button's images for its states: normal, hot (mouse over), pressed or checked, and
// disabled (-1: derived). With any face colour given (-1: none) the runtime draws the button
// itself: the state's face over the whole button, then the state's image (the normal one when
// the state has none) copied centred onto whole device pixels, opaque, without scaling; an image
// wider than the toolbar's icon size is taken as that many logical pixels (its pixel ratio).
// The state is disabled, else pressed (held down or checked), else hot, else normal.
void SetToolbarButtonImages(int window, int id, int normal, int hot, int pressed, int disabled, int normalFace = -1,
                            int hotFace = -1, int pressedFace = -1, int disabledFace = -1);
// The state a button given faces is drawn in now (ToolbarButtonState); -1 for other buttons.
int ToolbarButtonDrawState(int window, int id);
// The toolbar's top-left corner in the window's frame, logical pixels (as GrabWindowImage shows it
// divided by the pixel ratio); false without a toolbar.
bool ToolbarOrigin(int window, int* x, int* y);
// Background of the toolbar strip (red + 256 * green + 65536 * blue; -1 = the default).
void SetToolbarColor(int window, int color);
int ToolbarButtonCount(int window);       // separators included
int ToolbarButtonId(int window, int index);   // 0 for a separator, -1 out of range
// Rectangle of a button in the toolbar's own coordinates; false out of range.
bool ToolbarButtonRect(int window, int index, int* x, int* y, int* width, int* height);
void SetToolbarButtonChecked(int window, int id, bool checked);
bool IsToolbarButtonChecked(int window, int id);
void EnableToolbarButton(int window, int id, bool enabled);
bool IsToolbarButtonEnabled(int window, int id);
bool HasToolbarButton(int window, int id);
int ToolbarHeight(int window);   // 0 without a toolbar
void FreeToolbar(int window);

}  // namespace Ui
