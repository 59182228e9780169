// The command table: one entry per command id, the single key by which every editor command is
// known to the menus, the keyboard accelerators, the palette, the toolbar, recorded macros and
// the dispatcher (command_dispatcher.h).
//
// The ids and their ranges are named in command_ids.h.
//
// The table is filled once, lazily: every reader calls RegisterCommands first, which works only
// on its first call. Registering an id again overwrites its whole entry; entries are never
// removed. The enabled flags are written by the command states (command_states.h).
//
// Key codes are the program's key codes (platform/ui/input/ui_keys.h): the virtual-key number plus
// Shift 0x10000, Ctrl 0x20000, Alt 0x40000. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/text/command_ids.h"

struct CommandEntry {
  int registered = 0;          // 1 once registered
  std::u16string label;        // menu and palette text
  std::u16string shortcutText; // "Ctrl+Shift+S"; "" when none
  int keyCode = 0;             // the accelerator installed, 0 = none
  int menuId = 0;              // the id the dispatcher handles it under
  int enabled = 0;             // 1 when it may run now
};

inline constexpr int kCommandTableSize = 601;  // ids 1..600; entry 0 is never used
inline std::array<CommandEntry, kCommandTableSize> CommandTable;
inline int G_CommandsRegistered = 0;

void RegisterCommands();
// Does nothing unless 1 <= id <= 600; a negative menu id means the id itself.
void RegisterCommand(int id, const std::u16string& label, const std::u16string& shortcutText, int keyCode, int menuId);
// Empties the table so that the next RegisterCommands fills it again (tests).
void ClearCommandTable();

// "label" or "label<TAB>shortcut"; "" outside 1..600 and for an unregistered id.
std::u16string CommandMenuLabel(int id);
// The entry's shortcut text; for Cmd_PlayLastMacro the configured macro hotkey. "" outside 1..600.
std::u16string CommandShortcutText(int id);
// 0 only for a registered id whose enabled flag is 0.
int IsCommandRunnable(int id);
// Adds every registered key code to the window as a shortcut firing its id, then Tab (9001) and
// Shift+Tab (9002). Nothing for a window number below 1.
void InstallCommandShortcuts(int window);

// The key code a shortcut text names ("Ctrl+Shift+S" 0x30053); 0 when the key is not one the
// table uses.
int CommandKeyCodeFromShortcut(const std::u16string& shortcutText);
// The label with a trailing "..." removed ("Open..." -> "Open").
std::u16string CommandLabelWithoutEllipsis(int id);
