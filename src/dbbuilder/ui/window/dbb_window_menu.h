// The menu bar and the keyboard shortcuts of a DB Builder window (command ids 1001 to 1040).
// Labels lose their mnemonic "&" ("&File" shows "File"); a shortcut's text follows a tab.
#pragma once

#include <cstdint>
#include <vector>

namespace Dbb {

struct DbbShortcut {
  int keyCode;  // Shift 0x10000, Ctrl 0x20000, plus the virtual-key code
  int command;
};

// The window's shortcuts in the order they are added. Tab, Shift+Tab, Enter and Esc are not
// among them: the fields and canvases hand those to the command handler themselves.
const std::vector<DbbShortcut>& DbbWindowShortcuts();
// The Edit commands whose shortcuts come and go with their items.
bool IsDbbEditCommand(int command);

// Builds the menu bar (its handle, 0 when it cannot be made) and adds the shortcuts either way.
int64_t CreateDbbWindowMenu(int64_t window);
// Enables or disables an Edit item together with its shortcuts.
void SetDbbEditCommandEnabled(int64_t window, int command, bool enabled);

}  // namespace Dbb
