// Script commands on the real main window, offscreen, with the program's own registrations: a
// hotkey stored in "shortcuts.json" runs its script after start-up registers the scripts, and
// the palette lists each registered script twice (command and script row).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/buffer/piece_table.h"
#include "core/text/text_utf.h"
#include "platform/ui/input/ui_simulate.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "scripting/script_hotkeys.h"
#include "shell/commands/command_table.h"
#include "shell/palette/command_palette.h"
#include "shell/startup/editor_startup.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Writes script files and a hotkey list into a test folder, runs the start-up registration and
// then presses the stored hotkey. Registration turns the listed scripts into consecutive command
// ids from Cmd_FirstScript, and the menu label, the hotkey and the palette rows all refer to a
// script by that id. The script folders, script list, hotkeys and command table are globals, so
// they are emptied again after the test.
class ScriptHotkeyWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    RegisterJsHostCallbacks();
    dir_ = QuorvexTest::TestDir();
    fs::create_directories(dir_ + "/Scripts");
    // The second folder is never created, so the scripts come from the first one alone.
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/none");
    G_UserScripts.clear();
  }
  void TearDown() override {
    SetScriptFolders("", "");
    G_UserScripts.clear();
    G_ScriptHotkeys.clear();
    ClearCommandTable();
    MainWindowFixture::TearDown();
  }
  std::string dir_;
};

TEST_F(ScriptHotkeyWindow, AStoredHotkeyRunsItsScriptAfterStartUpRegistration) {
  EditorSession* s = Session(u"", 0);
  // Sorts before tool.js and takes the first script id, so the test can tell that the hotkey runs
  // its own script and not simply the first.
  QuorvexTest::WriteBytes(dir_ + "/Scripts/a_other.js", "''");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/tool.js", "document.insert(0,0,'K'); ''");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/shortcuts.json", R"([{"script":"tool.js","hotkey":"Ctrl+Alt+K"}])");
  // The slot must be filled before it is called, so an empty one ends the test here.
  ASSERT_TRUE(G_EditorWindowSlots.registerScriptHotkeys);
  G_EditorWindowSlots.registerScriptHotkeys();
  EXPECT_EQ(CommandMenuLabel(Cmd_FirstScript + 1), u"tool.js\tCtrl+Alt+K");
  Ui::SimulateKey(1, 17, 0x20000 + 0x40000 + 'K');
  Pump();
  // A single "K" at the start is the script's own insert; a_other.js would have left the document
  // empty.
  EXPECT_EQ(Utf16ToUtf8(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text))), "K");

  BuildScriptCommandList();
  int rows = 0;
  // Both rows must carry the same command id, so choosing either one runs the same script.
  for (const PaletteEntry& e : G_PaletteEntries)
    if (e.label == u"Script: tool.js") {
      ++rows;
      EXPECT_EQ(e.id, Cmd_FirstScript + 1);
    }
  EXPECT_EQ(rows, 2);
  for (const int id : {0, 22, 30, 601}) EXPECT_EQ(IsPaletteCommand(id), 0) << id;
  EXPECT_EQ(IsPaletteCommand(Cmd_FirstScript + 1), 1);
}

}  // namespace
