// The runtime's menus as the menu walk of the menu command dump reads them.
#pragma once

#include <string>

// Appends the dump lines of a runtime menu (a menu bar or a popup menu handle) and all its
// submenus to text, through AppendMenuItemsToDump (post_window_modes.h).
void AppendRuntimeMenuToDump(int menu, std::string& text);
