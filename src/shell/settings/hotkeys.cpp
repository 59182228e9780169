// Command-table side of the hotkeys; see hotkeys.h.
#include "shell/settings/hotkeys.h"

#include "core/document/app_helpers.h"
#include "core/document/document_hooks.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/hotkey_text.h"
#include "core/text/number_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/script_hotkeys.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/settings/settings_file.h"

namespace {

// Ties key codes to commands and scripts: it puts the macro hotkey into the command table and onto
// the main window, names the owner of a key code, and reports shortcuts that the probe calls
// taken. RegisterCommands runs before CommandTable is read. g_installedMacroCode carries the last
// installed code from one install to the next, so that the old shortcut can be taken off when the
// hotkey changes. The notice runs from WarnGlobalHotkeyConflicts through FindHotkeyConflicts to
// the probe.
int64_t g_installedMacroCode = 0;  // the macro hotkey's shortcut on the main window, 0 = none

bool MainWindowUp() { return Ui::HasGuiContext() && Ui::IsWindow(kMainWindow); }

// The desktop's answer for one system-wide hotkey.
int ProbeGlobalHotkey(int64_t fullKeyCode) {
  if (G_GlobalHotkeyProbeForTest) return G_GlobalHotkeyProbeForTest(fullKeyCode);
  return kHotkeyFree;
}

bool ProbedKey(int64_t key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 112 && key <= 123) ||
         (key >= 33 && key <= 40);
}

std::u16string FileNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void InstallMacroHotkeyShortcut() {
  RegisterCommands();
  const int64_t code = MacroHotkeyCode();
  CommandEntry& entry = CommandTable[Cmd_PlayLastMacro];
  if (entry.registered) {
    entry.shortcutText = MacroHotkeyText();
    entry.keyCode = int(code);
  }
  if (MainWindowUp()) {
    // The old shortcut is removed only while it still leads to Play Last Macro; without that test
    // a key since given to another command would lose its shortcut. When code is 0 nothing is
    // added and g_installedMacroCode keeps its old value, which this test then screens on the next
    // call.
    if (g_installedMacroCode != 0 && g_installedMacroCode != code &&
        Ui::KeyboardShortcutMenuId(kMainWindow, int(g_installedMacroCode)) == Cmd_PlayLastMacro)
      Ui::RemoveKeyboardShortcut(kMainWindow, int(g_installedMacroCode));
    if (code != 0) {
      Ui::AddKeyboardShortcut(kMainWindow, int(code), Cmd_PlayLastMacro);
      g_installedMacroCode = code;
    }
  }
  RefreshCommandMenuText(Cmd_PlayLastMacro);
}

void RefreshCommandMenuText(int id) {
  const bool listed = (id >= Cmd_New && id <= Cmd_MarkdownPreviewOnly) ||
                      (id >= Cmd_LogFilterOff && id <= Cmd_PreviousVisibleLine) ||
                      (id >= Cmd_GoToLine && id <= Cmd_ClearAllBookmarks);
  if (!listed || !MainWindowUp() || !Ui::HasMenuItem(kMainWindow, id)) return;
  RegisterCommands();
  if (!CommandTable[size_t(id)].registered) return;
  Ui::SetMenuItemText(kMainWindow, id, CommandMenuLabel(id));
}

int HotkeyModifiersMatch(int64_t keyCode, int modifierFlags) {
  if (G_MacroHotkeyKey == 0) return 0;
  // Each modifier has to agree both ways, so an extra one held down fails too. For Ctrl+Shift,
  // flags 5 (4 + 1) pass, while 7 fails at the Alt test.
  if (((modifierFlags & 4) != 0) != (G_MacroHotkeyCtrl != 0)) return 0;
  if (((modifierFlags & 2) != 0) != (G_MacroHotkeyAlt != 0)) return 0;
  if (((modifierFlags & 1) != 0) != (G_MacroHotkeyShift != 0)) return 0;
  return HotkeyKeyCodesMatch(G_MacroHotkeyKey, keyCode);
}

int HotkeyOwnerText(int64_t keyCode, const std::u16string& scriptPath, std::u16string* owner) {
  // Commands without a shortcut have key code 0, so 0 would otherwise be reported as owned by the
  // first of them.
  if (keyCode == 0) return 0;
  RegisterCommands();
  for (int id = 1; id < kCommandTableSize; ++id) {
    // Script commands are left to the loop over G_ScriptHotkeys, which can tell the asking
    // script's own entry from the others by file name.
    if (id >= Cmd_FirstScript && id <= Cmd_LastScript) continue;
    const CommandEntry& e = CommandTable[size_t(id)];
    if (e.registered && e.keyCode == keyCode) {
      if (owner) *owner = u"Command: " + e.label;
      return 1;
    }
  }
  const std::u16string own = FileNameOf(scriptPath);
  for (const ScriptHotkey& h : G_ScriptHotkeys) {
    if (h.keyCode == keyCode && h.scriptFileName != own) {
      if (owner) *owner = u"Script: " + h.scriptFileName;
      return 1;
    }
  }
  return 0;
}

int FindHotkeyConflicts(std::u16string* list) {
  RegisterCommands();
  int count = 0;
  std::u16string lines;
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (!e.registered || e.keyCode == 0) continue;
    if ((e.keyCode & (Ui::KeyShift | Ui::KeyCtrl | Ui::KeyAlt)) == 0) continue;
    if (!ProbedKey(e.keyCode & Ui::KeyCodeMask)) continue;
    // Only a definite "taken" counts; a failed probe is treated like a free key.
    if (ProbeGlobalHotkey(e.keyCode) != kHotkeyTaken) continue;
    ++count;
    if (!lines.empty()) lines += u"\r\n";
    lines += u"    " + e.shortcutText + u" - " + e.label;
  }
  if (list) *list = lines;
  return count;
}

void WarnGlobalHotkeyConflicts() {
  if (AppConfig.hotkey_conflict_warned == 1) return;
  std::u16string list;
  const int count = FindHotkeyConflicts(&list);
  if (count == 0) return;
  // The flag is set and saved before the message appears, and only when there is a conflict: with
  // a count of 0 it stays unset, so a later call probes again.
  AppConfig.hotkey_conflict_warned = 1;
  Document_Core::MarkSettingsDirty();
  SaveConfigState();
  Document_Core::ShowMessage(
      u"Quorvex - shortcut conflict",
      FormatIntU16(count) +
          u" shortcut(s) are registered by another program as a\r\nsystem-wide hotkey, so Quorvex never receives "
          u"them:\r\n\r\n" +
          list +
          u"\r\n\r\nRebind or disable them in that program to use them here.\r\nScreen recorders and GPU overlays "
          u"are the usual owners.\r\n\r\nThis notice is shown only once.",
      Document_Core::kMsgOk | Document_Core::kMsgIconInfo);
}
