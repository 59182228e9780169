// The core editing suite's frame without the window: its document, file, find, go-to-line, line,
// preference and tab sections with planted faults, the grid-cell markers and the fixture writer.
#include "selfcheck/core/suite/core_suite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/buffer/piece_table.h"
#include "core/document/crash_recovery.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/settings_record.h"
#include "platform/os/folders.h"
#include "search/editor/lines/line_operations.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/core/suite/grid_cell_text.h"
#include "selfcheck/core/suite/run_folder.h"
#include "selfcheck/frame/mode_table.h"
#include "shell/settings/settings_file.h"
#include "tabular/fields/csv_cells.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/state/caret_state.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and UTF-8 bytes as they are on disk, so callers compare exact bytes.
// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The error_code form of the iterator turns a missing folder into an empty set where the plain
// form would throw. Only the names directly inside the folder are taken, so a change within a
// subfolder or to a file's bytes does not show.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

class CoreSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    run.folder = MakeRunFolder();
    ASSERT_FALSE(run.folder.empty());
    // Both subfolders must be there before the suite runs: WriteBuildTestFile gives an empty path
    // when build/ is missing, and the trim-on-save case saves into scratch/.
    for (const char* sub : {"/build", "/scratch"}) fs::create_directory(run.folder + sub);
    SetRecoveryFolderOverride(run.folder);
    settingsBefore = G_SettingsPath;
    config = AppConfig;
    hooks = Document_Core::G_DocumentHooks;
    // The copy on the line before must be taken first, or TearDown would put this lambda back as
    // if it had been there from the start.
    Document_Core::G_DocumentHooks.trimTrailingWhitespace = [](EditorSession* s) { TrimTrailingWhitespace(s, 0); };
  }
  void TearDown() override {
    SetRecoveryFolderOverride("");
    RemoveRunFolder(run.folder);
    G_SettingsPath = settingsBefore;
    AppConfig = config;
    Document_Core::G_DocumentHooks = hooks;
  }
  // The failure text of a run of the sections that need no window.
  std::string Run() {
    // The result is dropped because the callers judge by the failure text; false leaves out the
    // sections that need a window.
    RunCoreSuite(run, false);
    return run.failures;
  }
  // GoogleTest builds a new fixture object for each test, so procedures planted in this run do not
  // reach the next test.
  CoreSuiteRun run;
  std::string settingsBefore;
  ConfigState config;
  Document_Core::DocumentHooks hooks;
};

TEST_F(CoreSuite, EveryWindowlessSectionHolds) {
  // TearDown restores AppConfig but not these four globals, so the comparisons at the end prove
  // that the suite itself puts them back.
  const int64_t tabSize = G_TabSize, spaces = G_UseSpacesForTabs, guides = G_ShowIndentGuides, wrap = G_WordWrapMode;
  EXPECT_EQ(RunCoreSuite(run, false), 1);
  EXPECT_EQ(run.failures, "");
  // Fixtures are gone; the preferences case wrote the run folder's settings file, not the user's.
  EXPECT_EQ(Entries(run.folder), (std::set<std::string>{"build", "scratch", "settings.json"}));
  EXPECT_EQ(G_SettingsPath, settingsBefore);
  EXPECT_EQ(AppConfig.Editor.TrimTrailingWhitespaceOnSave, config.Editor.TrimTrailingWhitespaceOnSave);
  EXPECT_EQ(G_TabSize, tabSize);
  EXPECT_EQ(G_UseSpacesForTabs, spaces);
  EXPECT_EQ(G_ShowIndentGuides, guides);
  EXPECT_EQ(G_WordWrapMode, wrap);
}

// Each planted fault gives its own texts in run order, and a case that ends leaves out its rest.
TEST_F(CoreSuite, PlantedFaultsGiveTheirTextsInRunOrder) {
  // The planted lambdas hold this table by reference and call through it, so it has to outlive the
  // case list and every run below.
  const CoreSuiteProcs real = DefaultCoreSuiteProcs();
  struct Case {
    const char* name;
    std::function<void(CoreSuiteProcs&)> plant;
    // These texts must each end a line and follow one another; the texts in absent may not occur
    // anywhere, not even as part of a longer line.
    std::vector<std::string> want;    // in this order
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"overlapping replace counted 3",
       [&](CoreSuiteProcs& p) {
         // The real replacement still runs, so the text is right and only the count is wrong. The
         // test on the search text "aa" confines the fault to searches for it, which is why no
         // "Core ReplaceAll" failure may appear.
         p.replaceAll = [&](Document_Core::PieceTable* d, std::u16string_view f, std::u16string_view t, int m, int w,
                            int64_t* count) {
           const int result = real.replaceAll(d, f, t, m, w, count);
           if (f == u"aa") *count = 3;
           return result;
         };
       },
       {"Streaming ReplaceAll overlap failed (count)"},
       {"Streaming ReplaceAll overlap failed (text)", "Core ReplaceAll"}},
      {"replace all answering nothing ends its case",
       [&](CoreSuiteProcs& p) { p.replaceAll = [](auto*, auto, auto, int, int, int64_t*) { return 0; }; },
       {"Core ReplaceAll failed (no result)", "Streaming ReplaceAll overlap failed (no result)"},
       {"Core ReplaceAll failed (count)", "Core ReplaceAll failed (text)", "overlap failed (count)"}},
      {"save in place keeping the old text",
       [&](CoreSuiteProcs& p) {
         // For the mapped_edit file this claims success without writing anything, so the reload
         // finds the old text. Other paths are really saved, which keeps the later mapped and save
         // cycle cases passing.
         p.saveToFile = [&](Document_Core::PieceTable& d, const std::string& path) {
           return path.find("mapped_edit") != std::string::npos ? 1 : real.saveToFile(d, path);
         };
       },
       {"Mapped save/reload mismatch"},
       {"Mapped CRLF", "Mapped UTF8", "Save cycle"}},
      {"go-to-line without clamping",
       [&](CoreSuiteProcs& p) {
         // The real jump runs first, then the caret is pushed past the end: in a text of 10 lines,
         // a jump to 1000 leaves caretLine at 999. Lines within the text are untouched, so the row
         // and lower-bound checks still hold.
         p.gotoLine = [&](EditorSession* s, int64_t line) {
           const int result = real.gotoLine(s, line);
           if (line > Document_Core::GetLineCount(s->text)) CaretOf(s).caretLine = line - 1;
           return result;
         };
       },
       {"GotoLine test: clamping max failed"},
       {"GotoLine test: row mismatch", "GotoLine test: clamping min failed"}},
      {"duplicates kept last-first",
       [&](CoreSuiteProcs& p) {
         // The whole text becomes four lines whatever it held, which is where the "lines=4" of the
         // expected message comes from.
         p.removeDuplicateLines = [](EditorSession* s) {
           Document_Core::ReplaceRange(s->text, 0, Document_Core::GetLength(s->text), u"Alpha\nGamma\nBeta\nDelta");
           return 1;
         };
       },
       {"RemoveDuplicateLines test: dedup failed (lines=4)"},
       {}},
      {"undo that never works: an earlier failure does not hide the mapped cases",
       [&](CoreSuiteProcs& p) { p.undo = [](Document_Core::PieceTable&) { return 0; }; },
       {"Undo typing group failed (no undo)", "Redo typing group failed (no redo)",
        "Backspace-like grouped delete failed (no undo)", "Delete-key grouped delete failed (no undo)",
        "Undo after newline failed (no undo)", "Undo ReplaceRange failed (no undo)", "Batch undo failed (no undo)",
        "Mapped undo missing"},
       {"(skips row 11 only)", "Undo typing group failed (wrong text)", "Redo typing group failed (wrong text)",
        "Mapped undo text mismatch", "Mapped save/reload mismatch", "Mapped CRLF", "Mapped UTF8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreSuiteRun planted;
    // Each fault gets a folder of its own, so files left by a case that ended early cannot disturb
    // the next one.
    planted.folder = MakeRunFolder();
    for (const char* sub : {"/build", "/scratch"}) fs::create_directory(planted.folder + sub);
    c.plant(planted.procs);
    EXPECT_EQ(RunCoreSuite(planted, false), 0);
    const std::string& failures = planted.failures;
    size_t at = 0;
    for (const std::string& text : c.want) {
      // Searching from the end of the previous match is what checks the order. The added line end
      // stops a text from matching the beginning of a longer message.
      const size_t found = failures.find(text + "\r\n", at);
      EXPECT_NE(found, std::string::npos) << text << " after " << at << " in\n" << failures;
      // The 34 characters of "Undo typing group failed (no undo)" found at 0 move the search on to
      // 34. After a miss the position stays, so one missing text does not spoil the search for
      // those after it.
      if (found != std::string::npos) at = found + text.size();
    }
    // This searches the whole report without a line end, so a short entry such as "Mapped CRLF"
    // rules out each message containing it.
    for (const std::string& text : c.absent) EXPECT_EQ(failures.find(text), std::string::npos) << text << "\n" << failures;
    RemoveRunFolder(planted.folder);
  }
}

// A failed typing-group undo adds only its own line; the redo rows after it still run.
TEST_F(CoreSuite, FailedTypingUndoSkipsOnlyItsTextCheck) {
  int calls = 0;
  const CoreSuiteProcs real = DefaultCoreSuiteProcs();
  // Only the first undo of the run answers 0; from the second call on the real one works, so the
  // later undo cases must pass.
  run.procs.undo = [&](Document_Core::PieceTable& d) { return ++calls == 1 ? 0 : real.undo(d); };
  const std::string failures = Run();
  // The text stayed "abc": the redo has nothing to take, and its own text follows at once.
  EXPECT_EQ(failures.rfind("Undo typing group failed (no undo)\r\nRedo typing group failed (no redo)\r\n", 0), 0u)
      << failures;
  EXPECT_EQ(failures.find("(wrong text)"), std::string::npos) << failures;
}

// A trim-on-save whose save cannot happen fails with the path, never passes silently.
TEST_F(CoreSuite, TrimOnSaveFailsWhenTheSaveFails) {
  // fs::remove takes away only an empty folder, as scratch/ is here. build/ stays, so the failed
  // save is the single line in the report.
  fs::remove(run.folder + "/scratch");
  const std::string failures = Run();
  EXPECT_EQ(failures, "Preferences test: SaveDocumentToPath failed: " + run.folder + "/scratch/test_trim_save.txt\r\n");
}

TEST(CoreSuiteGridCell, MarkersSayWhatIsMissing) {
  EXPECT_EQ(JsonGridCellText(nullptr, 0, 0), "<no ctx>");
  EditorSession s;
  ResetEditorSession(&s);
  EXPECT_EQ(JsonGridCellText(&s, 1, 0), "<no ctx>");  // no grid model
  // The int only supplies a non-null address for the model; the cell text comes from the row slot
  // set below.
  int model = 0;
  TableModeOf(&s).jsonGridModel = &model;
  const auto saved = G_CsvGridModelRowTextSlot;
  // Row 1 is a CSV record of three fields: x, then say "hi" with its doubled quotes undone, then
  // an empty one after the last comma. Column 2 is therefore an empty cell, while -1 and 3 lie
  // outside the record.
  G_CsvGridModelRowTextSlot = [](EditorSession*, int64_t row) -> std::u16string {
    return row == 1 ? u"x,\"say \"\"hi\"\"\"," : u"";
  };
  EXPECT_EQ(JsonGridCellText(&s, 1, 1), "say \"hi\"");
  EXPECT_EQ(JsonGridCellText(&s, 1, 2), "");  // a key the record lacks: empty, no marker
  EXPECT_EQ(JsonGridCellText(&s, 1, -1), "<no cell>");
  EXPECT_EQ(JsonGridCellText(&s, 1, 3), "<no cell>");
  G_CsvGridModelRowTextSlot = saved;
  // The pointer names a local variable, so it is taken out before the session is reset.
  TableModeOf(&s).jsonGridModel = nullptr;
  ResetEditorSession(&s);
}

TEST(CoreSuiteFixtures, BuildTestFileReplacesALongerFileAndPointsTheSession) {
  const std::string folder = MakeRunFolder();
  ASSERT_FALSE(folder.empty());
  EditorSession s;
  ResetEditorSession(&s);
  EXPECT_EQ(WriteBuildTestFile(&s, folder, "f.json", u"[]"), "");  // no build/ folder yet
  EXPECT_EQ(s.path, "");
  fs::create_directory(folder + "/build");
  const std::string path = folder + "/build/f.json";
  // This first text is 25 bytes and the next one 4, so a write that did not cut the file would
  // leave a tail for ReadAll to find. A null session is accepted: only the file is written.
  ASSERT_EQ(WriteBuildTestFile(nullptr, folder, "f.json", u"[{\"a\":1},{\"a\":2},{\"a\":3}]"), path);
  // The hint fields get values that differ from their reset state, so the checks below can tell a
  // real reset (99 to -1, 5 to 0) from fields that were never touched.
  TableModeOf(&s).jsonHintChecked = 1;
  TableModeOf(&s).jsonHintIsArrayOfObjects = 1;
  TableModeOf(&s).jsonHintFileSize = 99;
  TableModeOf(&s).jsonHintFileDate = 5;
  EXPECT_EQ(WriteBuildTestFile(&s, folder, "f.json", u"[\u00e9]"), path);
  EXPECT_EQ(ReadAll(path), "[\xC3\xA9]");
  EXPECT_EQ(s.path, path);
  EXPECT_EQ(TableModeOf(&s).jsonHintChecked, 0);
  EXPECT_EQ(TableModeOf(&s).jsonHintIsArrayOfObjects, 0);
  EXPECT_EQ(TableModeOf(&s).jsonHintFileSize, -1);
  EXPECT_EQ(TableModeOf(&s).jsonHintFileDate, 0);
  RemoveRunFolder(folder);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(CoreSuiteFixtures, NewFixturesNeverReplaceAFile) {
  const std::string folder = MakeRunFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(WriteNewFixture(folder + "/a", "one"), FixtureWrite::Written);
  EXPECT_EQ(WriteNewFixture(folder + "/a", "two"), FixtureWrite::CreateFailed);
  EXPECT_EQ(ReadAll(folder + "/a"), "one");
  RemoveRunFolder(folder);
}

// The mode run without a window: the window sections say so, and nothing of the user's changes.
TEST(CoreSuiteMode, LeavesTheUsersFilesAlone) {
  const std::string settings = GetSettingsPath();
  Platform_Folders::MakeDirectories(fs::path(settings).parent_path().string());
  { std::ofstream(settings, std::ios::binary) << "{\n  \"ConfigVersion\": 1\n}\n"; }
  const std::string settingsBytes = ReadAll(settings);
  ForgetRecoveryFolder();
  const std::string recovery = GetRecoveryFolder();
  // The listings are taken after the calls above that may create folders, so such a folder is not
  // mistaken for a trace of the run.
  const std::set<std::string> recoveryBefore = Entries(recovery);
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  const std::set<std::string> tempBefore = Entries(temp);
  const std::set<std::string> cwdBefore = Entries(".");
  const std::set<std::string> sharedTempBefore = Entries(Platform_Folders::SystemTempDir());
  const ConfigState config = AppConfig;

  // Emptied so that the message looked for below can come only from this run.
  G_CoreSelfTestReport.clear();
  // The run counts as failed because its window sections have no active session to work on.
  EXPECT_EQ(RunCoreSelfTests(), 0);
  EXPECT_NE(G_CoreSelfTestReport.find("JSON grid cases: there is no active editor session.\r\n"), std::string::npos)
      << G_CoreSelfTestReport;

  EXPECT_EQ(ReadAll(settings), settingsBytes);
  EXPECT_EQ(GetSettingsPath(), settings);
  EXPECT_EQ(GetRecoveryFolder(), recovery);
  EXPECT_EQ(Entries(recovery), recoveryBefore);
  EXPECT_EQ(Entries(temp), tempBefore);
  EXPECT_EQ(Entries("."), cwdBefore);
  EXPECT_EQ(Entries(Platform_Folders::SystemTempDir()), sharedTempBefore);
  // The settings file was written by this test, so it is removed and the settings state reset
  // before other tests run.
  unlink(settings.c_str());
  AppConfig = config;
  G_CoreSelfTestReport.clear();
  ResetSettingsFileState();
}

}  // namespace
