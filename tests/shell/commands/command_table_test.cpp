// The command table: labels, shortcut texts, key codes, runnability and installed accelerators.
#include "shell/commands/command_table.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text/hotkey_text.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Checks the table that ties each command id to its label, shortcut text, key code and enabled
// flag, and the accelerators installed from it. RegisterCommands fills the entries, the label and
// shortcut functions read them for the menu, and InstallCommandShortcuts passes the non-zero key
// codes to a window. The table and the macro hotkey are global, so each test starts and ends with
// both reset.
class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The hotkey text is set to Ctrl+Shift+M, the value the Play Last Macro test expects before it
  // changes it.
  static void Reset() {
    ClearCommandTable();
    G_MacroHotkeyText = u"Ctrl+Shift+M";
    G_MacroHotkeyKey = G_MacroHotkeyCtrl = G_MacroHotkeyShift = G_MacroHotkeyAlt = 0;
  }
};

TEST_F(CommandTableTest, RegistersTheEditorsCommandsOnce) {
  RegisterCommands();
  int registered = 0;
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (!e.registered) continue;
    ++registered;
    EXPECT_EQ(e.menuId, id);
    EXPECT_EQ(e.enabled, 1);
    EXPECT_FALSE(e.label.empty()) << id;
  }
  // The exact number catches a command that was added or dropped by accident; a deliberate change
  // has to update it.
  EXPECT_EQ(registered, 164);
  // This range must stay free in the table; the dispatcher test relies on 195 having no action.
  for (int id = 195; id <= 204; ++id) EXPECT_EQ(CommandTable[size_t(id)].registered, 0) << id;
  // A second call leaves a changed entry alone.
  CommandTable[3].enabled = 0;
  RegisterCommands();
  EXPECT_EQ(CommandTable[3].enabled, 0);
}

// A menu label is the command's label, a tab and the shortcut text. Exit has no shortcut and so no
// tab either, and an id without a command gives an empty text. Nothing is registered beforehand:
// the labels must also be right when asked of a cleared table.
TEST_F(CommandTableTest, MenuLabels) {
  struct Case {
    int id;
    std::u16string label;
  } cases[] = {
      {Cmd_New, u"New\tCtrl+N"},   {Cmd_Exit, u"Exit"},           {0, u""},
      {64, u""},             {601, u""},              {Cmd_Delete, u"Delete\tDel"},
      {Cmd_Preferences, u"Preferences...\tCtrl+,"},                {Cmd_FilterColumnOrFilterAsYouType, u"Filter Column / Filter-as-you-type\tCtrl+Shift+F"},
      {Cmd_GoToTab1, u"Go to Tab 1\tCtrl+1"},                  {Cmd_GoToTab9, u"Go to Tab 9\tCtrl+9"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandMenuLabel(c.id), c.label) << c.id;
  EXPECT_EQ(CommandLabelWithoutEllipsis(Cmd_Open), u"Open");
  EXPECT_EQ(CommandLabelWithoutEllipsis(Cmd_Save), u"Save");
}

// The code is the key plus one bit for each modifier: Shift 0x10000, Ctrl 0x20000, Alt 0x40000.
// Ctrl+Shift+S is 0x20000 + 0x10000 + 0x53 = 0x30053. An unknown key, an unknown modifier or a
// missing key makes the whole text 0, which installs no accelerator.
TEST_F(CommandTableTest, KeyCodesFollowTheShortcutText) {
  struct Case {
    std::u16string text;
    int code;
  } cases[] = {
      {u"Ctrl+N", 0x2004E},        {u"Ctrl+Shift+S", 0x30053}, {u"Alt+Shift+Up", 0x50026},
      {u"Shift+F3", 0x10072},      {u"F1", 0x70},              {u"Esc", 0x1B},
      {u"Ctrl+Enter", 0x2000D},    {u"Ctrl+PgDn", 0x20022},    {u"Ctrl+Home", 0x20024},
      {u"Ctrl+-", 0x200BD},        {u"Ctrl+=", 0x200BB},       {u"Ctrl+,", 0x200BC},
      {u"Ctrl+Shift+-", 0x300BD},  {u"Ctrl+Alt+0", 0x60030},   {u"", 0},
      {u"Ctrl+F13", 0},            {u"Hyper+K", 0},            {u"Ctrl+", 0},
  };
  // The conversion to a narrow string is only for the failure message and works because every text
  // here is ASCII.
  for (const Case& c : cases) EXPECT_EQ(CommandKeyCodeFromShortcut(c.text), c.code) << std::string(c.text.begin(), c.text.end());
  RegisterCommands();
  EXPECT_EQ(CommandTable[52].keyCode, 0x50026);
  EXPECT_EQ(CommandTable[1].keyCode, 0x2004E);
}

TEST_F(CommandTableTest, SharedOrWindowHandledKeysInstallNoAcceleratorAndNoCodeRepeats) {
  RegisterCommands();
  // These entries keep their shortcut text for the menu but have key code 0, so the key itself is
  // left to the window or to the command that shares it.
  for (int id : {Cmd_Delete, Cmd_FilterAsYouType, Cmd_FilterColumn, Cmd_StartMacroRecording, Cmd_StopMacroRecording,
                 Cmd_ResetFontSize}) {
    EXPECT_EQ(CommandTable[size_t(id)].keyCode, 0) << id;
    EXPECT_FALSE(CommandTable[size_t(id)].shortcutText.empty()) << id;
  }
  EXPECT_EQ(CommandTable[570].shortcutText, u"Del");
  std::set<int> codes;
  for (int id = 1; id < kCommandTableSize; ++id) {
    const CommandEntry& e = CommandTable[size_t(id)];
    if (!e.registered || e.shortcutText.empty()) continue;
    // Zero stands for no accelerator and is shared by many entries, so it must not enter the set
    // of unique codes.
    if (e.keyCode == 0) continue;
    // insert reports false for a code already present. Two commands on one code would leave it
    // open which of them the key runs.
    EXPECT_TRUE(codes.insert(e.keyCode).second) << "key code repeated by " << id;
    EXPECT_EQ(e.keyCode, CommandKeyCodeFromShortcut(e.shortcutText)) << id;
  }
}

TEST_F(CommandTableTest, RunnabilityAndLaterRegistrations) {
  // An id without an entry counts as runnable. Only a cleared enabled flag refuses, so a 1 here
  // does not mean that the command exists.
  EXPECT_EQ(IsCommandRunnable(64), 1);
  EXPECT_EQ(IsCommandRunnable(700), 1);
  EXPECT_EQ(IsCommandRunnable(0), 1);
  EXPECT_EQ(IsCommandRunnable(Cmd_Undo), 1);
  CommandTable[23].enabled = 0;
  EXPECT_EQ(IsCommandRunnable(Cmd_Undo), 0);

  // The first script id plus 6 is slot 150. A menu id of -1 means that the entry uses its own id,
  // as here; the next registration passes 7 and keeps it.
  RegisterCommand(Cmd_FirstScript + 6, u"cleanup.js", u"Ctrl+Alt+K", 0x60004B, -1);
  EXPECT_EQ(CommandMenuLabel(Cmd_FirstScript + 6), u"cleanup.js\tCtrl+Alt+K");
  EXPECT_EQ(CommandTable[150].menuId, 150);
  RegisterCommand(Cmd_FirstScript + 7, u"other.js", u"", 0, 7);
  EXPECT_EQ(CommandTable[151].menuId, 7);
  // Neither call may fail, and slot 0 must stay empty because 0 means no command.
  RegisterCommand(700, u"nowhere", u"", 0, -1);
  RegisterCommand(0, u"nowhere", u"", 0, -1);
  EXPECT_EQ(CommandTable[0].registered, 0);
  // Registering again overwrites the whole entry.
  CommandTable[150].enabled = 0;
  RegisterCommand(Cmd_FirstScript + 6, u"renamed.js", u"", 0, -1);
  EXPECT_EQ(CommandMenuLabel(Cmd_FirstScript + 6), u"renamed.js");
  EXPECT_EQ(CommandTable[150].enabled, 1);
}

TEST_F(CommandTableTest, PlayMacroShowsTheConfiguredHotkey) {
  EXPECT_EQ(CommandShortcutText(Cmd_PlayLastMacro), u"Ctrl+Shift+M");
  // The text is read when it is asked for, so a changed hotkey shows without registering again,
  // and its parts are put into the usual capitals. Other commands and unknown ids are not
  // affected.
  G_MacroHotkeyText = u"ctrl+alt+f12";
  EXPECT_EQ(CommandShortcutText(Cmd_PlayLastMacro), u"Ctrl+Alt+F12");
  EXPECT_EQ(CommandMenuLabel(Cmd_PlayLastMacro), u"Play Last Macro\tCtrl+Alt+F12");
  EXPECT_EQ(CommandShortcutText(Cmd_New), u"Ctrl+N");
  EXPECT_EQ(CommandShortcutText(0), u"");
  EXPECT_EQ(CommandShortcutText(601), u"");
}

TEST_F(CommandTableTest, InstallsEveryAcceleratorOnTheWindow) {
  InstallCommandShortcuts(0);  // nothing, and no crash
  // Ui::Any leaves the number to the toolkit, so the returned one has to be used from here on.
  const int window = Ui::OpenWindow(Ui::Any, 0, 0, 300, 200, u"shortcuts", Ui::Window_Invisible);
  ASSERT_GT(window, 0);
  InstallCommandShortcuts(window);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, 0x2004E), Cmd_New);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, 0x50026), Cmd_SortAscending);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, 0x30046), Cmd_FilterColumnOrFilterAsYouType);  // Ctrl+Shift+F
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, 0x30052), Cmd_StartStopMacroRecording);  // Ctrl+Shift+R
  // Delete has a shortcut text but key code 0, so the window must not know the key; 0 is the
  // answer for a key without an accelerator.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, Ui::VK_Delete), 0);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, 0x20030), 0);    // Ctrl+0: the window's own key
  // Tab and Shift+Tab are installed as well, with ids of their own, and both must reach the
  // editor.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, Ui::VK_Tab), Shortcut_EditorTab);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, Ui::VK_Tab | Ui::KeyShift), Shortcut_EditorShiftTab);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, Ui::VK_Z | Ui::KeyCtrl), Cmd_Undo);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, Ui::VK_Z | Ui::KeyCtrl | Ui::KeyShift), Cmd_Redo);  // Redo too
  // 0x59 - 0x41 is 24, the distance from A to Y, so this is Ctrl+Y. The expected 24 is the command
  // id and equals that distance by chance.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(window, (Ui::VK_A + (0x59 - 0x41)) | Ui::KeyCtrl), 24);
  Ui::CloseWindow(window);
}

}  // namespace
