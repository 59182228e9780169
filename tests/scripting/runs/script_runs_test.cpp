// Script runs on sessions: results and errors, the one undo step, the lock against a second
// run, the output rows, script files and the Scripts folder, the menu ids and the cut of long
// texts.
#include "scripting/runs/script_runs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "scripting/callback_table.h"
#include "scripting/runs/script_files.h"
#include "scripting/script_run_state.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace DC = Document_Core;

namespace {

// Runs real scripts against an EditorSession and checks what comes back through two levels.
// BeginScriptRun hands result and error text to its caller, while RunScriptOnSession also prints
// status lines and passes a ScriptOutput to the showResults slot; RunScriptFile and
// RunScriptMenuItem reach a run from a path or a menu id. The fixture gathers shown outputs in
// shown_ and reads the document back with Text(). The script folders, active tab and output slots
// are process globals, so SetUp points them at this test's own objects and TearDown resets them
// before those objects go.
class ScriptRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterJsHostCallbacks();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the path, so tests do not share files. What an earlier execution
    // left there is removed first, because a leftover script would change the listings. Scripts
    // itself is not created here, only bundled.
    dir_ = QuorvexTest::TempDir() + "/ScriptRuns." + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/bundled");
    SetScriptFolders(dir_ + "/Scripts", dir_ + "/bundled");
    session_ = new EditorSession;
    ResetEditorSession(session_);
    tab_.activeSession = session_;
    G_ActiveTab = &tab_;
    G_UserScripts.clear();
    // The lambda holds this, so the slot must be emptied in TearDown; a call after the fixture is
    // destroyed would write into a dead vector.
    G_ScriptOutputSlots.showResults = [this](const ScriptOutput& out) { shown_.push_back(out); };
  }
  void TearDown() override {
    G_ScriptOutputSlots = {};
    G_UserScripts.clear();
    // The tab is a member and the session is freed below, so the global pointer to them is cleared
    // first.
    G_ActiveTab = nullptr;
    SetScriptFolders("", "");
    FreeEditorSession(session_);
  }
  std::string Text() { return Utf16ToUtf8(DC::GetText(session_->text, 0, DC::GetLength(session_->text))); }
  // Runs fn and answers what it printed.
  template <class Fn>
  std::string Printed(Fn fn) {
    // Google Test allows one stdout capture at a time, so calls of Printed must not nest, and fn
    // has to return normally for the capture to be closed.
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
  }
  std::string dir_;
  EditorSession* session_ = nullptr;
  TabContext tab_;
  std::vector<ScriptOutput> shown_;
};

TEST_F(ScriptRuns, ACompletionValueIsTheResultAndShowsOneRow) {
  // The preset error text shows that a successful run leaves the caller's error string untouched
  // rather than clearing it.
  std::string result, error = "kept";
  EXPECT_EQ(BeginScriptRun(session_, "40 + 2", 5000, &result, &error), 1);
  EXPECT_EQ(result, "42");
  EXPECT_EQ(error, "kept");

  // The session is null here and the script never touches the document; the run still succeeds and
  // its value is shown.
  const std::string printed = Printed([&] { EXPECT_EQ(RunScriptOnSession(nullptr, "6 * 7", "answer.js", 5000), 1); });
  EXPECT_NE(printed.find("[Status]: Running answer.js...\n"), std::string::npos) << printed;
  // The duration differs from run to run, so the text before and after the number is searched for
  // separately.
  EXPECT_NE(printed.find("[Status]: answer.js completed in "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" ms.\n"), std::string::npos) << printed;
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_FALSE(shown_[0].error);
  EXPECT_EQ(shown_[0].name, "answer.js");
  ASSERT_EQ(shown_[0].rows.size(), 1u);
  EXPECT_EQ(shown_[0].rows[0].lineNumber, 1);
  EXPECT_EQ(shown_[0].rows[0].text, "42");
}

// The next run's context is made once a run's outcome is shown; the run that takes it works on
// its own session and sees nothing an earlier run left in its globals.
TEST_F(ScriptRuns, TheContextMadeAheadIsFreshAndWorksOnTheRunsSession) {
  DC::InsertText(session_->text, 0, u"first");
  // Two kinds of global are left behind, a top-level var and a property of globalThis, since a
  // context used twice would keep both.
  EXPECT_EQ(RunScriptOnSession(session_, "var left = 'behind'; globalThis.also = 1; document.getLine(0)", "a.js", 5000), 1);
  EditorSession* other = new EditorSession;
  ResetEditorSession(other);
  DC::InsertText(other->text, 0, u"second");
  std::string result, error;
  // typeof gives "undefined" for a name that was never declared instead of throwing, so leaked
  // globals show up in the result, while getLine(0) tells which session the run is bound to.
  ASSERT_EQ(BeginScriptRun(other, "typeof left + ' ' + typeof also + ' ' + document.getLine(0)", 5000, &result, &error),
            1)
      << error;
  EXPECT_EQ(result, "undefined undefined second");
  // A failed run makes the next one ready too; a second preparation makes no other.
  EXPECT_EQ(RunScriptOnSession(session_, "throw new Error('x')", "b.js", 5000), 0);
  PrepareNextScriptRun();
  ASSERT_EQ(BeginScriptRun(session_, "typeof left + ' ' + document.getLine(0)", 5000, &result, &error), 1) << error;
  EXPECT_EQ(result, "undefined first");
  ASSERT_EQ(BeginScriptRun(session_, "document.getLine(0)", 5000, &result, &error), 1) << error;  // its own context
  EXPECT_EQ(result, "first");
  FreeEditorSession(other);
}

TEST_F(ScriptRuns, ScriptsReadLinesOfEveryKindWhole) {
  // The text mixes \r\n and \n endings, has an empty line and ends without a line break, which
  // makes four lines. Neither kind of ending may appear in what getLine returns.
  DC::InsertText(session_->text, 0, u"plain\r\ncaf\u00e9 \U0001F600\n\nlast");
  std::string result, error;
  ASSERT_EQ(BeginScriptRun(session_,
                           "let out = []; for (let i = 0; i < document.getLineCount(); i++) {"
                           " const l = document.getLine(i); out.push(l.length + ':' + l); } out.join('|')",
                           5000, &result, &error),
            1)
      << error;
  // Lengths are JavaScript's UTF-16 units: the second line has four letters, a space and an emoji
  // that takes a surrogate pair, 4 + 1 + 2 = 7, though it is 10 bytes in UTF-8.
  EXPECT_EQ(result, "5:plain|7:caf\xc3\xa9 \xf0\x9f\x98\x80|0:|4:last");
}

TEST_F(ScriptRuns, OutputRowsSkipEmptyLinesButKeepTheirNumbers) {
  const struct {
    const char* text;
    std::vector<std::pair<int64_t, std::string>> rows;
  } cases[] = {
      {"first\n\nthird", {{1, "first"}, {3, "third"}}},
      {"  a\r\nb\r\n\r\n", {{1, "a"}, {2, "b"}}},
      {" \n\t ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const ScriptOutput out = BuildScriptOutput("n", c.text, false, 5);
    // The size is asserted, not just expected, because the loop below indexes out.rows by the
    // expected count.
    ASSERT_EQ(out.rows.size(), c.rows.size()) << c.text;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(out.rows[i].lineNumber, c.rows[i].first) << c.text;
      EXPECT_EQ(out.rows[i].text, c.rows[i].second) << c.text;
    }
  }
}

TEST_F(ScriptRuns, AThrowFailsWithItsTextOnTheConsoleAndInTheOutput) {
  const std::string printed =
      Printed([&] { EXPECT_EQ(RunScriptOnSession(session_, "throw new Error('boom')", "bad.js", 5000), 0); });
  // One throw is reported twice on the console, by the engine line and by the status line, and
  // once more as an output flagged as an error.
  EXPECT_NE(printed.find("[ScriptEngine Error: bad.js]: Error: boom\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("[Status]: bad.js failed: Error: boom\n"), std::string::npos) << printed;
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(shown_[0].error);
  ASSERT_FALSE(shown_[0].rows.empty());
  EXPECT_NE(shown_[0].rows[0].text.find("boom"), std::string::npos);
  // The failure path has to clear the running flag as well, or later runs would be refused.
  EXPECT_EQ(IsScriptRunning(), 0);
}

TEST_F(ScriptRuns, ARunawayScriptStopsAtItsLimitAndTheHostIsIdleAgain) {
  std::string result, error;
  // The loop never returns to the host by itself, so the run can end only by being interrupted at
  // the 50 ms limit. The limit's number is repeated in the error text.
  EXPECT_EQ(BeginScriptRun(session_, "for(;;){}", 50, &result, &error), 0);
  EXPECT_EQ(error, "InternalError: interrupted. The script was stopped: it ran longer than the 50-millisecond limit.");
  EXPECT_EQ(IsScriptRunning(), 0);
  // The current context is read under the script lock, and the run above must have let go of that
  // lock, or this line would hang.
  std::lock_guard<std::mutex> lock(*G_ScriptLock);
  EXPECT_EQ(G_CurrentScriptContext, nullptr);
}

TEST_F(ScriptRuns, EditsOfOneRunGoWithOneUndo) {
  DC::InsertText(session_->text, 0, u"L1\nL2\nL3\n");
  // The setup insert is itself an undoable edit; clearing the history makes the count of 1 below
  // belong to the script alone.
  DC::ClearUndoHistory(session_->text);
  std::string result, error;
  // Arguments are line, column and text, all counted from 0, so the three inserts land at the
  // start of three different lines. Without grouping they would be separate edits to take back.
  ASSERT_EQ(BeginScriptRun(session_,
                           "document.insert(0,0,'A'); document.insert(1,0,'B'); document.insert(2,0,'C'); 'ok'", 5000,
                           &result, &error),
            1)
      << error;
  EXPECT_EQ(Text(), "AL1\nBL2\nCL3\n");
  EXPECT_EQ(session_->text.undoList.size(), 1u);
  DC::Undo(session_->text);
  EXPECT_EQ(Text(), "L1\nL2\nL3\n");
  // A failed run keeps its edits, still in one step.
  EXPECT_EQ(BeginScriptRun(session_, "document.insert(0,0,'X'); document.insert(0,0,'Y'); throw 1", 5000, &result, &error), 0);
  EXPECT_EQ(Text(), "YXL1\nL2\nL3\n");
  DC::Undo(session_->text);
  EXPECT_EQ(Text(), "L1\nL2\nL3\n");
}

TEST_F(ScriptRuns, ASecondRunWhileOneRunsIsRefused) {
  // No run has happened yet in this test, so the lock is made sure of before it is dereferenced.
  EnsureScriptLock();
  {
    // A running script is imitated by setting the flag alone. The inner braces give the mutex back
    // before BeginScriptRun is called on this same thread, as a std::mutex cannot be taken twice
    // by one thread.
    std::lock_guard<std::mutex> lock(*G_ScriptLock);
    G_ScriptRunning = 1;
  }
  std::string result, error;
  EXPECT_EQ(BeginScriptRun(session_, "1", 5000, &result, &error), 0);
  EXPECT_EQ(error, "ScriptExecutionError: Another script is already running.");
  {
    std::lock_guard<std::mutex> lock(*G_ScriptLock);
    G_ScriptRunning = 0;
  }
  // The refused run has left nothing behind that blocks the next one: once the flag is 0, the same
  // call succeeds.
  EXPECT_EQ(BeginScriptRun(session_, "1", 5000, &result, &error), 1);
}

TEST_F(ScriptRuns, ScriptFilesThatAreMissingEmptyOrFoldersAreNotFound) {
  QuorvexTest::WriteBytes(dir_ + "/empty.js", "");
  std::filesystem::create_directories(dir_ + "/folder.js");
  // An empty file, a missing one and a folder named like a script share one message and print
  // nothing else, so no "Running" line appears and no output is shown for them.
  for (const std::string& path : {dir_ + "/empty.js", dir_ + "/missing.js", dir_ + "/folder.js"}) {
    const std::string printed = Printed([&] { EXPECT_EQ(RunScriptFile(session_, path, 5000), 0); });
    EXPECT_EQ(printed, "[Status]: Script not found: " + path + "\n");
  }
  EXPECT_TRUE(shown_.empty());
  QuorvexTest::WriteBytes(dir_ + "/ok.js", "document.insert(0,0,'F'); 'done'");
  Printed([&] { EXPECT_EQ(RunScriptFile(session_, dir_ + "/ok.js", 5000), 1); });
  EXPECT_EQ(Text(), "F");
  ASSERT_EQ(shown_.size(), 1u);
  // The shown name is the file name without its folder.
  EXPECT_EQ(shown_[0].name, "ok.js");
}

TEST_F(ScriptRuns, MenuIdsRunTheirListedScriptAndOthersNothing) {
  std::filesystem::create_directories(dir_ + "/Scripts");
  // b.js is written before a.js on purpose: the ids follow the names' order, not the order of
  // creation.
  QuorvexTest::WriteBytes(dir_ + "/Scripts/b.js", "document.insert(0,0,'B'); 1");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/a.js", "document.insert(0,0,'A'); 1");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/notes.txt", "document.insert(0,0,'N'); 1");
  // These two command ids lie outside the scripts' range and must not be turned into an index into
  // the list.
  Printed([] {
    RunScriptMenuItem(Cmd_FirstRecentFile);
    RunScriptMenuItem(Cmd_AssignScriptHotkey);
  });
  EXPECT_EQ(Text(), "");
  Printed([] { RunScriptMenuItem(Cmd_FirstScript); });
  EXPECT_EQ(Text(), "A");
  // Each script inserts at the very start, so the second one's letter stands before the first
  // one's: "A" becomes "BA".
  Printed([] { RunScriptMenuItem(Cmd_FirstScript + 1); });
  EXPECT_EQ(Text(), "BA");
  // Index 2 is past the end of the two listed scripts. Had notes.txt been listed, the text would
  // now be "NBA".
  Printed([] { RunScriptMenuItem(Cmd_FirstScript + 2); });
  EXPECT_EQ(Text(), "BA");
}

TEST_F(ScriptRuns, ShippedScriptsAreCopiedOnlyWhereTheUserHasNone) {
  QuorvexTest::WriteBytes(dir_ + "/bundled/one.js", "'shipped one'");
  QuorvexTest::WriteBytes(dir_ + "/bundled/two.js", "'shipped two'");
  QuorvexTest::WriteBytes(dir_ + "/bundled/readme.md", "not a script");
  std::vector<std::string> list;
  // Listing is what creates the Scripts folder and copies the shipped files into it; the paths
  // returned are those of the copies, not of the bundled originals.
  EXPECT_EQ(ListUserScripts(&list), 2u);
  EXPECT_EQ(list[0], dir_ + "/Scripts/one.js");
  QuorvexTest::WriteBytes(dir_ + "/Scripts/one.js", "'my edit'");
  // An edited copy and a deleted one are told apart by existence alone: the edit stays, while the
  // deleted script comes back with the next listing.
  std::filesystem::remove(dir_ + "/Scripts/two.js");
  EXPECT_EQ(ListUserScripts(&list), 2u);
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/Scripts/one.js"), "'my edit'");
  EXPECT_EQ(QuorvexTest::ReadBytes(dir_ + "/Scripts/two.js"), "'shipped two'");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/Scripts/readme.md"));
}

TEST_F(ScriptRuns, TheDefaultScriptsFolderIsAPrivateFolderInTheDataFolder) {
  SetScriptFolders("", dir_ + "/bundled");
  const std::string folder = GetScriptsFolder();
  // The answer ends with a slash, and the folder exists by the time it is returned, as the stat
  // below needs.
  EXPECT_EQ(folder, Platform_Folders::DataDir() + "/Scripts/");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the permission bits and drops the file type. 0700 leaves group and others
  // without access.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ScriptRuns, LongTextsAreCutAtACharacterBoundary) {
  // The maximum counts bytes, not characters. In "a\xe2\x82\xac" the last character fills bytes 2
  // to 4, so with 3 it would be split and goes completely, leaving "a", while 4 keeps it.
  const struct {
    std::string text;
    size_t max;
    std::string cut;
  } cases[] = {
      {"abc", 3, "abc"},
      {"ab\xc3\xa9", 3, "ab"},
      {"a\xe2\x82\xac", 3, "a"},
      {"a\xe2\x82\xac", 4, "a\xe2\x82\xac"},
      {"\xf0\x9f\x98\x80x", 2, ""},
      {"\xf0\x9f\x98\x80", 4, "\xf0\x9f\x98\x80"},
      {"ab\xc3", 3, "ab"},  // an incomplete tail that was cut before
  };
  for (const auto& c : cases) EXPECT_EQ(CutUtf8(c.text, c.max), c.cut) << c.text << " " << c.max;

  std::string result, error;
  ASSERT_EQ(BeginScriptRun(session_, "'\\u00e9'.repeat(9000)", 5000, &result, &error), 1);
  // Each character takes 2 bytes, 18000 in all, and results are held to 16383 bytes. 8191
  // characters make 16382, and one more would not fit.
  EXPECT_EQ(result.size(), 16382u);
  // Converting there and back gives the same bytes only if no half character is left at the end.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(result)), result);
  ASSERT_EQ(BeginScriptRun(session_, "'x' + '\\u00e9'.repeat(9000)", 5000, &result, &error), 1);
  // The leading one-byte x shifts the pairs by one, so 1 + 2 * 8191 = 16383 uses the limit fully.
  EXPECT_EQ(result.size(), 16383u);
}

}  // namespace
