// The macro hotkey as command 70's shortcut, hotkey owners and the conflict notice.
#include "shell/settings/hotkeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/document/document_hooks.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/text/hotkey_text.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/script_hotkeys.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/settings/settings_file.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
// A hotkey code is the key in the low 16 bits plus these modifier bits above them, so adding them
// never disturbs the key.
constexpr int kCtrl = 0x20000, kShift = 0x10000, kAlt = 0x40000;

// Keeps the hotkey globals, the probe, the message box hook and the settings from leaking between
// tests. Both hooks can hold lambdas with references to a test's locals, so they must be gone
// before the next test.
class Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    saved_ = AppConfig;
  }
  void TearDown() override {
    if (Ui::IsWindow(kMainWindow)) Ui::CloseWindow(kMainWindow);
    Reset();
    AppConfig = saved_;
  }
  static void Reset() {
    ClearCommandTable();
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = G_MacroHotkeyCtrl = G_MacroHotkeyShift = G_MacroHotkeyAlt = 0;
    G_ScriptHotkeys.clear();
    G_GlobalHotkeyProbeForTest = nullptr;
    Document_Core::G_DocumentHooks.messageBox = nullptr;
  }
  ConfigState saved_;
};

// InitMacroHotkey parses the text into the key globals, and InstallMacroHotkeyShortcut then
// carries them to the command table, the window's shortcut and the menu item. The two have to run
// in that order, again after each change of the text.
TEST_F(Hotkeys, MacroHotkeyBecomesCommand70sShortcutMenuTextAndKey) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  ASSERT_EQ(Ui::OpenWindow(kMainWindow, 0, 0, 400, 300, u"main", Ui::Window_Invisible), kMainWindow);
  const int menu = Ui::AddSubMenu(Ui::CreateMenuBar(kMainWindow), u"Tools");
  // The item has to exist first, because installing the shortcut adds a tab and the hotkey to its
  // text.
  Ui::AddMenuItem(menu, Cmd_PlayLastMacro, u"Play Last Macro");

  G_MacroHotkeyText = u"ctrl+alt+p";
  InitMacroHotkey();
  InstallMacroHotkeyShortcut();
  // The text is rebuilt in its standard form: "ctrl+alt+p" becomes "Ctrl+Alt+P".
  EXPECT_EQ(CommandTable[70].shortcutText, u"Ctrl+Alt+P");
  EXPECT_EQ(CommandTable[70].keyCode, kCtrl + kAlt + 'P');
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(kMainWindow, kCtrl + kAlt + 'P'), Cmd_PlayLastMacro);
  EXPECT_EQ(Ui::GetMenuItemText(kMainWindow, Cmd_PlayLastMacro), u"Play Last Macro\tCtrl+Alt+P");

  // A new hotkey replaces the old one's shortcut.
  G_MacroHotkeyText = u"F11";
  InitMacroHotkey();
  InstallMacroHotkeyShortcut();
  // 122 is F11, as the function keys start with F1 at 112.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(kMainWindow, 122), Cmd_PlayLastMacro);
  // The old key must be released, or both keys would play the macro.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(kMainWindow, kCtrl + kAlt + 'P'), 0);
  EXPECT_EQ(Ui::GetMenuItemText(kMainWindow, Cmd_PlayLastMacro), u"Play Last Macro\tF11");
}

// Here 4 | 1 stands for Ctrl+Shift. The bits must be equal, not merely contained: one less or one
// more fails, while the letter matches in either case.
TEST_F(Hotkeys, ModifiersMustMatchTheMacroHotkeyExactly) {
  EXPECT_EQ(HotkeyModifiersMatch('M', 4 | 1), 0) << "no macro hotkey parsed yet";
  InitMacroHotkey();  // Ctrl+Shift+M
  EXPECT_EQ(HotkeyModifiersMatch('M', 4 | 1), 1);
  EXPECT_EQ(HotkeyModifiersMatch('m', 4 | 1), 1);
  EXPECT_EQ(HotkeyModifiersMatch('M', 4), 0);
  EXPECT_EQ(HotkeyModifiersMatch('M', 4 | 1 | 2), 0);
  EXPECT_EQ(HotkeyModifiersMatch('N', 4 | 1), 0);
}

// The command table is asked as well as the scripts' own hotkeys. Code 0 means no hotkey and has
// no owner.
TEST_F(Hotkeys, OwnerIsTheFirstCommandOrAnotherScript) {
  std::u16string owner;
  EXPECT_EQ(HotkeyOwnerText(0, u"", &owner), 0);
  EXPECT_EQ(HotkeyOwnerText(kCtrl + 'S', u"", &owner), 1);
  EXPECT_EQ(owner, u"Command: Save");
  G_ScriptHotkeys = {{u"tidy.js", u"Ctrl+Alt+K", kCtrl + kAlt + 'K', u"", 'K', 1, 0, 1}};
  // The list holds bare file names and the caller passes a full path, so the match is on the
  // path's last part. Without it, a script could not keep the hotkey it already has.
  EXPECT_EQ(HotkeyOwnerText(kCtrl + kAlt + 'K', u"/home/u/scripts/tidy.js", &owner), 0) << "not its own owner";
  EXPECT_EQ(HotkeyOwnerText(kCtrl + kAlt + 'K', u"/home/u/scripts/other.js", &owner), 1);
  EXPECT_EQ(owner, u"Script: tidy.js");
  // A script command in the table (ids 144..194) does not count as a command owner.
  RegisterCommand(Cmd_FirstScript + 6, u"tidy.js", u"Ctrl+Alt+K", kCtrl + kAlt + 'K', -1);
  // With the script list empty, the table row is the one place left that knows Ctrl+Alt+K, so the
  // 0 below shows that this row is skipped.
  G_ScriptHotkeys.clear();
  EXPECT_EQ(HotkeyOwnerText(kCtrl + kAlt + 'K', u"/x/other.js", &owner), 0);
}

TEST_F(Hotkeys, ConflictsProbeOnlyModifiedLettersDigitsFunctionAndMoveKeys) {
  std::vector<int64_t> probed;
  // Stands in for the system: it notes each code it is asked about and reports two of them as
  // taken, so the result does not depend on the desktop the test runs on.
  G_GlobalHotkeyProbeForTest = [&](int64_t code) {
    probed.push_back(code);
    return code == kCtrl + kShift + 'S' || code == kCtrl + 'G' ? kHotkeyTaken : kHotkeyFree;
  };
  std::u16string list;
  EXPECT_EQ(FindHotkeyConflicts(&list), 2);
  // One line for each conflict, indented, with a line break between the lines and none after the
  // last.
  EXPECT_EQ(list, u"    Ctrl+Shift+S - Save As...\r\n    Ctrl+G - Go to Line...");
  for (int64_t code : probed) {
    EXPECT_NE(code & (kCtrl | kShift | kAlt), 0) << code;
    // The low 16 bits are the key: 112 to 123 are F1 to F12, and 33 to 40 run from Page Up to the
    // Down arrow.
    const int64_t key = code & 0xFFFF;
    EXPECT_TRUE((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 112 && key <= 123) ||
                (key >= 33 && key <= 40))
        << key;
  }
  EXPECT_EQ(std::count(probed.begin(), probed.end(), kShift + 114), 1) << "Shift+F3 is probed";
  EXPECT_EQ(std::count(probed.begin(), probed.end(), 114), 0) << "F3 alone is not";
  // The list is optional; the count comes back without it.
  EXPECT_EQ(FindHotkeyConflicts(nullptr), 2);
}

TEST_F(Hotkeys, TheConflictNoticeIsShownOnceAndSaved) {
  const std::string root = QuorvexTest::TempDir() + "/hotkey-notice";
  fs::create_directories(root + "/program");
  const std::string savedConfigHome = std::getenv("XDG_CONFIG_HOME");
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  G_ProgramFolder = root + "/program";
  // The configuration and program folders are redirected first, so that the reset and the load
  // below work on the test's own folder and not on the user's settings.
  ResetSettingsFileState();
  LoadConfigState();

  std::vector<std::u16string> shown;
  Document_Core::G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    shown.push_back(title + u"|" + text);
    return int(Document_Core::kAnswerOk);
  };
  WarnGlobalHotkeyConflicts();  // every hotkey is free here
  EXPECT_TRUE(shown.empty());
  // No conflict leaves the flag at 0, so the next call probes again.
  EXPECT_EQ(AppConfig.hotkey_conflict_warned, 0);

  int probes = 0;
  // The comma counts the probe first and then gives the answer, so probes shows whether any key
  // was tried.
  G_GlobalHotkeyProbeForTest = [&](int64_t code) { return ++probes, code == kCtrl + 'N' ? kHotkeyTaken : kHotkeyFree; };
  WarnGlobalHotkeyConflicts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"Quorvex - shortcut conflict|1 shortcut(s) are registered by another program as a\r\n"
                      u"system-wide hotkey, so Quorvex never receives them:\r\n\r\n    Ctrl+N - New\r\n\r\n"
                      u"Rebind or disable them in that program to use them here.\r\nScreen recorders and GPU "
                      u"overlays are the usual owners.\r\n\r\nThis notice is shown only once.");
  EXPECT_EQ(AppConfig.hotkey_conflict_warned, 1);
  EXPECT_EQ(Document_Core::G_ConfigDirty, 0) << "saved at once";
  // Reads the file back, so the flag checked next comes from the disk and not from memory.
  ASSERT_EQ(LoadConfigState(), 1);
  EXPECT_EQ(AppConfig.hotkey_conflict_warned, 1);

  probes = 0;
  WarnGlobalHotkeyConflicts();
  EXPECT_EQ(probes, 0) << "nothing is probed once warned";
  EXPECT_EQ(shown.size(), 1u);

  // The redirected folders are undone by hand, as the fixture does not keep them.
  setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
  G_ProgramFolder.clear();
  ResetSettingsFileState();
  Document_Core::G_ConfigDirty = 0;
}

}  // namespace
