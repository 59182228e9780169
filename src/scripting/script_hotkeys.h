// The hotkeys of user scripts ("shortcuts.json"): one record per script that has a hotkey. The
// script hotkeys code fills the list; the shell asks it who owns a key code. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptHotkey {
  std::u16string scriptFileName;  // the script's file name, extension included
  std::u16string hotkeyText;      // as the user wrote it ("Ctrl+Alt+K")
  int64_t keyCode = 0;            // full key code with modifier bits
};

inline std::vector<ScriptHotkey> G_ScriptHotkeys;
