// Run Script... on the real main window, offscreen: the requester opens in the Scripts folder,
// the chosen script runs on the active tab as one undo step, and the results panel shows the
// header row and one row per output line. Scripts menu ids run their listed script; Esc stops a
// script that has no time limit. With
// QUORVEX_SHOT_DIR set the window is saved there as script_output.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/buffer/undo/undo_history.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/runs/script_runs.h"
#include "core/document/search_result_open.h"
#include "search/editor/results/search_results.h"
#include "search/ui/search_panel_window.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/window/control_numbers.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Runs scripts through the menu command, the script ids and a direct call, then reads back the
// document and the rows of the results panel. A run edits the active session and puts its result
// into the panel, where a header row is followed by the output lines or the error text. The panel
// and the script folders are global, so the fixture clears them after each test. The scripts live
// in a temporary folder that is made anew for each test.
class ScriptRunWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    RegisterJsHostCallbacks();    // as start-up does after the slots
    InstallSearchPanelControls();  // the program binds them when it makes the SQL bar
    dir_ = QuorvexTest::TempDir() + "/script_run_window";
    // Clears what an interrupted earlier run may have left, since an extra script would shift the
    // script ids.
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/Scripts");
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/none");
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    SetScriptFolders("", "");
    SearchPanel_ClearAll();
    G_ResultsPanelVisible = 0;
    MainWindowFixture::TearDown();
    fs::remove_all(dir_);
  }
  // Reads the panel through the same formatting function that gives its row texts, four columns a
  // row, so tests compare what the user sees.
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    for (int64_t r = 0; r < SearchPanel_GetRowCount(-1); ++r) {
      rows.emplace_back();
      for (int c = 0; c < 4; ++c) rows.back().push_back(Utf16ToUtf8(SearchPanel_FormatRowText(-1, r, c)));
    }
    return rows;
  }
  std::string dir_;
};

TEST_F(ScriptRunWindow, RunScriptFillsTheResultsPanelWithTheHeaderAndItsLines) {
  EditorSession* s = Session(u"alpha\nbeta\n", 0);
  const std::string script = dir_ + "/Scripts/three.js";
  // Each insert names line, column and text. The value of the last expression is the script's
  // output, here three lines, which become three rows under the header. The doubled backslash
  // leaves the "\n" escape for the script to read.
  QuorvexTest::WriteBytes(script,
                          "document.insert(0,0,'1 '); document.insert(1,0,'2 ');\n"
                          "['first', 'second', 'third'].join('\\n')");
  Ui::RequesterCall asked;
  Ui::SetRequesterHook([&](const Ui::RequesterCall& call) {
    Ui::RequesterAnswer a;
    // Only the file requester gets a path; other requests receive a default answer. The call is
    // copied so that its title, start folder and patterns can be checked later.
    if (call.kind == Ui::Request_OpenFile) {
      asked = call;
      a.texts = {Utf8ToUtf16(script)};
    }
    return a;
  });
  ASSERT_EQ(HandleMenuCommand(s, Cmd_RunScript, 0, nullptr), 1);
  Pump();
  EXPECT_EQ(asked.title, u"Run JavaScript");
  EXPECT_EQ(asked.initial, Utf8ToUtf16(dir_ + "/Scripts/"));
  EXPECT_EQ(asked.patterns, u"JavaScript (*.js)|*.js|All Files (*.*)|*.*");

  EXPECT_EQ(Utf16ToUtf8(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text))), "1 alpha\n2 beta\n");
  EXPECT_EQ(G_ResultsPanelVisible, 1);
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  // Searching with rfind from position 0 tests whether the text starts with the prefix. The header
  // contains the run time, which varies, so only the parts around it are compared.
  EXPECT_EQ(rows[0][0].rfind("[-] [Script] three.js | ", 0), 0u) << rows[0][0];
  EXPECT_NE(rows[0][0].find(" ms | SUCCESS | Output / Details"), std::string::npos) << rows[0][0];
  // The columns are the indented script name, the output line number, a dash and the text.
  const std::vector<std::vector<std::string>> lines = {{"    three.js", "1", "-", "first"},
                                                       {"    three.js", "2", "-", "second"},
                                                       {"    three.js", "3", "-", "third"}};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(rows[i + 1], lines[i]) << i;

  // The list gadget must know the same four rows as the panel data read above.
  EXPECT_EQ(Ui::VirtualListRowCount(Gadget_SearchResultsList), 4);
  if (const char* shots = std::getenv("QUORVEX_SHOT_DIR")) {
    Pump();
    const int window = Ui::GrabWindowImage(1, Ui::Any);
    Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/script_output.png"));
    Ui::FreeImage(window);
  }
  // Both inserts belong to one undo step, so one call takes back "1 " and "2 " together.
  Document_Core::Undo(s->text);
  EXPECT_EQ(Utf16ToUtf8(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text))), "alpha\nbeta\n");
}

TEST_F(ScriptRunWindow, AThrowShowsErrorAndMenuIdsRunTheirScript) {
  EditorSession* s = Session(u"", 0);
  QuorvexTest::WriteBytes(dir_ + "/Scripts/a_fail.js", "throw new RangeError('bad value')");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/b_ok.js", "document.insert(0,0,'B'); ''");
  // Script ids follow the sorted file names: the first is a_fail.js and the next b_ok.js. The
  // command returns 1 even though the script throws, as the error is reported in the panel.
  ASSERT_EQ(HandleMenuCommand(s, Cmd_FirstScript, 0, nullptr), 1);
  Pump();
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0][0].find(" ms | ERROR | Output / Details"), std::string::npos) << rows[0][0];
  EXPECT_EQ(rows[1][3], "RangeError: bad value");
  ASSERT_EQ(HandleMenuCommand(s, Cmd_FirstScript + 1, 0, nullptr), 1);
  Pump();
  EXPECT_EQ(Utf16ToUtf8(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text))), "B");
  // The empty result also replaces the error rows of the previous run; the set's title still tells
  // which script ran.
  EXPECT_TRUE(Rows().empty()) << "an empty result lists no rows";
  EXPECT_NE(Utf16ToUtf8(SearchPanel_GetSetTitle(-1)).find("[Script] b_ok.js | "), std::string::npos);
}

TEST_F(ScriptRunWindow, EscStopsAScriptThatHasNoTimeLimit) {
  EditorSession* s = Session(u"", 0);
  // The script's first status text is when the user presses Esc.
  const auto saved = Document_Core::G_SearchResultHooks.showTimedStatus;
  // Refers to a local variable of this test, so the saved hook is put back as soon as the script
  // ends.
  Document_Core::G_SearchResultHooks.showTimedStatus = [&](const std::u16string& text, int64_t ms) {
    if (saved) saved(text, ms);
    // Esc is sent from inside the script's own status call, so the script is certain to be running
    // by then. The endless loop that follows can end only by being interrupted.
    if (text == u"looping") Ui::SimulateKey(1, -1, Ui::VK_Escape);
  };
  EXPECT_EQ(RunScriptOnSession(s, "app.setStatus('looping'); for (;;) {}", "loop.js", 0), 0);
  Document_Core::G_SearchResultHooks.showTimedStatus = saved;
  const auto rows = Rows();
  // The header and one row with the error: an interrupted script is listed like one that threw.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][3], "InternalError: interrupted");
}

}  // namespace
