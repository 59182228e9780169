// Script hotkeys: reading and writing "shortcuts.json" (a JSON array of {"script", "hotkey"}
// objects in the Scripts folder), looking a script's binding up and binding or unbinding one.
// The list itself is G_ScriptHotkeys (scripting/script_hotkeys.h). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A "shortcuts.json" larger than this counts as malformed.
inline constexpr int64_t kScriptHotkeysFileMaxBytes = 1 << 20;

// What the hotkeys need of the command table above them; start-up fills it. Empty: no command
// owns a key, and no command is registered.
struct ScriptCommandSlots {
  // 1 when a command, or a script other than the one at the path, uses the full key code; the
  // owner ("Command: New", "Script: tidy.js") goes to *owner.
  std::function<int(int64_t keyCode, const std::u16string& scriptPath, std::u16string* owner)> hotkeyOwnerText;
  std::function<void(int id, const std::u16string& label, const std::u16string& shortcutText, int keyCode,
                     int menuId)>
      registerCommand;
};
inline ScriptCommandSlots G_ScriptCommandSlots;

// The file's path: the Scripts folder + "shortcuts.json".
std::string ScriptHotkeysFilePath();
// Replaces the list with the file's bindings; a missing, empty, oversized, unreadable or
// malformed file gives an empty list; an element without both texts or with a hotkey text that
// does not parse is dropped.
void LoadScriptHotkeys();
// Writes the list pretty-printed over the file (a temp file renamed over it); 1 when written.
int SaveScriptHotkeys();
// The hotkey text of the first binding whose script is the path's file name or whose path is
// the path; empty when none.
std::u16string FindScriptHotkey(const std::u16string& scriptPath);
// The full key code of that binding, 0 when none.
int64_t FindScriptHotkeyCode(const std::u16string& scriptPath);
// Binds the text to the script (a text of spaces only unbinds); 1 stored or removed, 0 refused
// with the sentence in *error (may be null). A refusal changes neither the list nor the file.
int AssignScriptHotkey(const std::u16string& scriptPath, const std::u16string& hotkeyText, std::u16string* error);
