// The runtime's menus as the menu walk of the menu command dump reads them, and the dump itself
// (--dump-menu-commands): every item of the main window's menu bar with its id and label, then
// every command of the command table, "status=PASS" last. It runs once the main window and its
// menus exist, checks nothing and always passes. Lines end in CR LF.
#pragma once

#include <string>

// Appends the dump lines of a runtime menu (a menu bar or a popup menu handle) and all its
// submenus to text, through AppendMenuItemsToDump (post_window_modes.h).
void AppendRuntimeMenuToDump(int menu, std::string& text);

// The whole dump text; the menu part is empty while window 1 has no menu bar.
std::string RunDumpMenuCommands();
