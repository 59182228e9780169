// The hotkeys of user scripts ("shortcuts.json" in the Scripts folder): one record per bound
// script, in file order, new bindings appended. The script hotkeys code (scripting/hotkeys/)
// fills the list; the shell asks it who owns a key code. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptHotkey {
  std::u16string scriptFileName;  // the script's file name, extension included
  std::u16string hotkeyText;      // as the user wrote it ("Ctrl+Alt+K"), untrimmed
  int64_t keyCode = 0;            // full key code with modifier bits
  std::u16string scriptPath;      // the Scripts folder + name on loading; the chosen path for a new one
  int64_t virtualKey = 0;
  int64_t ctrl = 0, shift = 0, alt = 0;
};

inline std::vector<ScriptHotkey> G_ScriptHotkeys;
