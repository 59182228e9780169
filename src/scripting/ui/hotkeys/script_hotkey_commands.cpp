// Script commands and their hotkeys; see script_hotkey_commands.h.
#include "scripting/ui/hotkeys/script_hotkey_commands.h"

#include <vector>

#include "core/text/text_utf.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/editor_host/editor_host.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"

namespace {

constexpr int kMainWindow = 1;

// The key codes the last registration added to the main window, so the next one removes them.
std::vector<int64_t> g_addedShortcuts;

// A path without a slash comes back whole: "/a/b.js" gives "b.js", and "b.js" gives "b.js".
std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Both lists are reloaded first, because a script's command id is its position in G_UserScripts:
// adding or removing a script can renumber the ones after it, so everything is registered again.
void RegisterScriptHotkeys() {
  LoadScriptHotkeys();
  ListUserScripts(&G_UserScripts);
  const bool window = Ui::IsWindow(kMainWindow);
  // A remembered key code is removed only while it still leads to a script command. If another
  // command has taken the key since, that shortcut stays.
  if (window)
    for (const int64_t code : g_addedShortcuts)
      if (Ui::KeyboardShortcutMenuId(kMainWindow, int(code)) >= Cmd_FirstScript &&
          Ui::KeyboardShortcutMenuId(kMainWindow, int(code)) <= Cmd_LastScript)
        Ui::RemoveKeyboardShortcut(kMainWindow, int(code));
  g_addedShortcuts.clear();
  for (size_t i = 0; i < G_UserScripts.size() && i < size_t(kScriptCommandLimit); ++i) {
    const std::u16string path = Utf8ToUtf16(G_UserScripts[i]);
    // Index 0 becomes command 144 and index 50 becomes 194. The loop's limit of 51 keeps ids
    // inside the script range.
    const int id = Cmd_FirstScript + int(i);
    const int64_t code = FindScriptHotkeyCode(path);
    // Scripts without a hotkey are registered too, with key code 0; only the shortcut below needs
    // a code.
    if (G_ScriptCommandSlots.registerCommand)
      G_ScriptCommandSlots.registerCommand(id, FileNameOf(path), FindScriptHotkey(path), int(code), -1);
    if (window && code != 0) {
      Ui::AddKeyboardShortcut(kMainWindow, int(code), id);
      g_addedShortcuts.push_back(code);
    }
  }
}

void AssignScriptHotkeyDialog(const std::u16string& scriptPath) {
  std::u16string path = scriptPath;
  if (path.empty()) {
    path = Ui::OpenFileRequester(u"Select Script to Assign Hotkey", Utf8ToUtf16(GetScriptsFolder()),
                                 u"JavaScript (*.js)|*.js|All Files (*.*)|*.*");
    if (path.empty()) return;
  }
  const std::u16string name = FileNameOf(path);
  const std::u16string current = FindScriptHotkey(path);
  const Ui::TextChoice answer = Ui::InputRequester(
      u"Assign Script Hotkey", u"Enter hotkey for '" + name + u"' (e.g. Ctrl+Alt+K, leave empty to unbind):", current);
  // A cancelled prompt changes nothing; an empty answer unbinds.
  if (answer.cancelled || answer.text == current) return;
  std::u16string error;
  const bool window = EditorHostHasWindow();
  if (!AssignScriptHotkey(path, answer.text, &error)) {
    if (window) Ui::MessageRequester(u"Hotkey Assignment Error", error, Ui::Msg_Ok | Ui::Msg_IconWarning);
    return;
  }
  if (!window) return;
  EditorHostStatus(u"Hotkey for '" + name + u"' updated to: " + answer.text);
  // Registering again makes the new shortcut work at once and takes the old one off the window.
  RegisterScriptHotkeys();
}
