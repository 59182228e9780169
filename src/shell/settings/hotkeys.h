// The program's hotkeys beyond their texts (core/text/hotkey_text.h): the macro playback hotkey
// as the shortcut of command 70 ("Play Last Macro"), who owns a key code, and the one-time
// notice about shortcuts that another program holds as a system-wide hotkey.
//
// This desktop has no system-wide hotkeys to probe, so the probe answers "free" and the notice
// never shows; tests make it answer "taken" through G_GlobalHotkeyProbeForTest. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/text/command_ids.h"

// Makes the macro hotkey the shortcut of Play Last Macro: its shortcut text and key code in the
// command table, the main window's keyboard shortcut (a previous macro hotkey's shortcut is
// removed) and its menu text.
void InstallMacroHotkeyShortcut();
// Rewrites the main menu's item text of a command (ids 1..88, 90..100 and 580..589 only).
void RefreshCommandMenuText(int id);
// 1 when the key code and the canvas modifier bits (1 Shift, 2 Alt, 4 Ctrl) are the macro hotkey.
int HotkeyModifiersMatch(int64_t keyCode, int modifierFlags);
// 1 when a command, or a script other than the one at scriptPath, uses the full key code; the
// owner goes to *owner ("Command: Save", "Script: tidy.js").
int HotkeyOwnerText(int64_t keyCode, const std::u16string& scriptPath, std::u16string* owner);
// The number of command shortcuts another program holds system-wide; *list (may be null) gets
// one line per conflict ("    Ctrl+Shift+S - Save As..."), lines joined by CR LF.
int FindHotkeyConflicts(std::u16string* list);
// Shows the conflict notice once per settings file (and saves that it was shown).
void WarnGlobalHotkeyConflicts();

enum GlobalHotkeyProbe : int { kHotkeyFree = 0, kHotkeyTaken = 1, kHotkeyProbeFailed = 2 };
// Answers for the probe instead of the desktop (tests); empty: every hotkey is free.
inline std::function<int(int64_t fullKeyCode)> G_GlobalHotkeyProbeForTest;
