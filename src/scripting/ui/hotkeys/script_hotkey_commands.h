// User scripts as commands of the main window: the first 51 user scripts become commands 144 to
// 194 with their hotkeys as keyboard shortcuts, and the Assign Script Hotkey... prompt.
// GUI thread only.
#pragma once

#include <string>

inline constexpr int kScriptCommandLimit = 51;

// Loads "shortcuts.json", lists the user scripts into G_UserScripts and registers the first 51
// as commands; with a main window, the shortcuts of the previous registration are removed and
// each bound script's key code becomes a shortcut of the main window.
void RegisterScriptHotkeys();
// Asks for a script (empty path: a requester in the Scripts folder) and its hotkey (the current
// one as default; empty unbinds); a refusal shows "Hotkey Assignment Error".
void AssignScriptHotkeyDialog(const std::u16string& scriptPath);
