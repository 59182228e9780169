// User scripts as commands: the first 51 registered with their hotkeys as main-window shortcuts,
// a new registration removing the previous one's shortcuts, and the Assign Script Hotkey...
// prompt (refusal box, unchanged answer, success re-registering).
#include "scripting/ui/hotkeys/script_hotkey_commands.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/text/text_utf.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/hotkeys/script_hotkey_file.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "scripting/script_hotkeys.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Checks the path from script files and shortcuts.json to main-window shortcuts, and the dialog
// that changes a binding. RegisterScriptHotkeys lists the scripts, hands each command to the
// registerCommand slot and binds its key to a menu id counted from Cmd_FirstScript.
// AssignScriptHotkeyDialog asks for a key, has its owner looked up and, when it is free, stores it
// and registers again. The fixture stands in for the user and the command table: registered and
// asked record what was passed on, and answer is what the next prompt returns. Key codes add
// modifier values to the letter.
constexpr int kCtrlAltK = 0x20000 + 0x40000 + 'K';

class ScriptCommands : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = QuorvexTest::TestDir();
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/bundled");
    G_ScriptHotkeys.clear();
    G_UserScripts.clear();
    Document_Core::G_DocumentHooks.mainWindowExists = [] { return 1; };
    G_ScriptCommandSlots.registerCommand = [this](int id, const std::u16string& label, const std::u16string& shortcut,
                                                  int keyCode, int menuId) {
      registered.push_back({id, label, shortcut, keyCode, menuId});
    };
    // Ctrl+N is the one key reported as taken, by answering 1 and naming its owner; for other
    // codes 0 means free.
    G_ScriptCommandSlots.hotkeyOwnerText = [](int64_t code, const std::u16string&, std::u16string* owner) {
      if (code != 0x20000 + 'N') return 0;
      *owner = u"Command: New";
      return 1;
    };
    // Input prompts and message boxes both come through this hook, so asked holds them in the
    // order they appeared. The member answer is read at the time of the call, which lets a test
    // change it between two dialogs.
    Ui::SetRequesterHook([this](const Ui::RequesterCall& call) {
      asked.push_back(call.title + u"|" + call.text + u"|" + call.initial);
      Ui::RequesterAnswer a;
      a.answer = 1;
      a.texts = {answer};
      return a;
    });
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    // Shortcuts belong to window 1 rather than to the fixture, so they would stay bound for the
    // next test.
    Ui::RemoveAllKeyboardShortcuts(1);
    Document_Core::G_DocumentHooks.mainWindowExists = {};
    G_ScriptCommandSlots = {};
    G_ScriptHotkeys.clear();
    G_UserScripts.clear();
    SetScriptFolders("", "");
    UiTest::TearDown();
  }
  std::string Script(int i) {
    char name[32];
    // Two digits keep the order by name equal to the order by number; without the zero, s10.js
    // would come before s2.js and the index checks would fail.
    std::snprintf(name, sizeof name, "s%02d.js", i);
    return dir_ + "/Scripts/" + name;
  }
  struct Registered {
    int id;
    std::u16string label, shortcut;
    int keyCode, menuId;
  };
  std::string dir_;
  std::u16string answer;
  std::vector<Registered> registered;
  std::vector<std::u16string> asked;
};

TEST_F(ScriptCommands, TheFirst51ScriptsBecomeCommandsWithTheirHotkeys) {
  // Called for its effect: the folder must exist before the scripts are written into it.
  GetScriptsFolder();
  // One script more than can be registered. It gets a hotkey in the file too, which shows that the
  // limit also holds for bindings.
  for (int i = 0; i < 52; ++i) QuorvexTest::WriteBytes(Script(i), "1");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/shortcuts.json",
                          R"([{"script":"s03.js","hotkey":"Ctrl+Alt+K"},{"script":"s51.js","hotkey":"Ctrl+Alt+L"}])");
  RegisterScriptHotkeys();
  ASSERT_EQ(registered.size(), 51u);
  // The limit cuts the commands, not the list: the 52nd script is still known.
  EXPECT_EQ(G_UserScripts.size(), 52u);
  for (int i = 0; i < 51; ++i) {
    // Command ids run from 144 to 194 in list order. The menu id passed along is -1, while the
    // shortcut itself carries Cmd_FirstScript plus the index.
    EXPECT_EQ(registered[size_t(i)].id, 144 + i);
    EXPECT_EQ(registered[size_t(i)].menuId, -1);
  }
  EXPECT_EQ(registered[3].label, u"s03.js");
  EXPECT_EQ(registered[3].shortcut, u"Ctrl+Alt+K");
  EXPECT_EQ(registered[3].keyCode, kCtrlAltK);
  // A script without a binding is still registered, with key code 0.
  EXPECT_EQ(registered[4].keyCode, 0);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, kCtrlAltK), Cmd_FirstScript + 3);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, 0x20000 + 0x40000 + 'L'), 0);  // the 52nd gets nothing

  // The binding moves to another script: the old shortcut goes with the next registration.
  QuorvexTest::WriteBytes(dir_ + "/Scripts/shortcuts.json", R"([{"script":"s05.js","hotkey":"Ctrl+Alt+J"}])");
  RegisterScriptHotkeys();
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, kCtrlAltK), 0);
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, 0x20000 + 0x40000 + 'J'), Cmd_FirstScript + 5);
}

TEST_F(ScriptCommands, TheDialogAsksWithTheCurrentHotkeyAndSaysWhyItRefuses) {
  const std::u16string path = Utf8ToUtf16(Script(1));
  GetScriptsFolder();
  QuorvexTest::WriteBytes(Script(1), "1");
  answer = u"Ctrl+N";
  AssignScriptHotkeyDialog(path);
  // The refusal costs a second request, the error box. The first entry ends in a bare bar because
  // the script has no hotkey yet to offer as initial text.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], u"Assign Script Hotkey|Enter hotkey for 's01.js' (e.g. Ctrl+Alt+K, leave empty to unbind):|");
  EXPECT_EQ(asked[1], u"Hotkey Assignment Error|Hotkey conflict: 'Ctrl+N' is already assigned to Command: New|");
  // The conflict is found before anything is stored.
  EXPECT_TRUE(G_ScriptHotkeys.empty());

  answer = u"Ctrl+Alt+K";
  AssignScriptHotkeyDialog(path);
  EXPECT_EQ(FindScriptHotkey(path), u"Ctrl+Alt+K");
  // s01.js is the sole script in the folder, so it has index 0 whatever the number in its name.
  EXPECT_EQ(Ui::KeyboardShortcutMenuId(1, kCtrlAltK), Cmd_FirstScript);  // registered again at once

  asked.clear();
  AssignScriptHotkeyDialog(path);  // the same answer: nothing changes
  // A single request means that no error box followed. Its last 11 characters are the bar and the
  // 10 of the current hotkey, offered as initial text.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].substr(asked[0].size() - 11), u"|Ctrl+Alt+K");

  answer = u"";
  // An empty answer unbinds when a script is given; here the path is empty as well, so the dialog
  // ends before it reaches a binding and the old one stays.
  AssignScriptHotkeyDialog(u"");  // the file requester answers nothing: the dialog ends
  EXPECT_EQ(FindScriptHotkey(path), u"Ctrl+Alt+K");
}

}  // namespace
