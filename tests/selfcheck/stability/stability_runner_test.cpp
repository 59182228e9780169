// The stability suite's runner over planted group entries, before any main window: the report
// lines read off planted failure texts, the cancel percentile, the skip and bootstrap paths, an
// early end, and every saved item equal after the restore.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_slots.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/document/recent_files.h"
#include "core/document/settings_record.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "core/work/worker_registry.h"
#include "search/editor/files/find_in_files.h"
#include "search/editor/find/find_options.h"
#include "search/editor/results/search_results.h"
#include "selfcheck/frame/startup_modes.h"
#include "selfcheck/stability/runner/stability_debug_log.h"
#include "selfcheck/stability/runner/stability_suite.h"
#include "selfcheck/stability/runner/suite_pump.h"
#include "selfcheck/stability/runner/suite_report.h"
#include "shell/startup/session_registry.h"
#include "shell/window/panel_visibility.h"
#include "tests/support/test_env.h"
#include "view/find/find_scope.h"
#include "view/wiring/view_settings.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

namespace fs = std::filesystem;

// Feeds the suite runner small planted group tables in place of the real checks and reads the
// outcome from its return value and its details text. Lines cuts that text at each CRLF; a closing
// break adds no empty entry, so the tests can count lines exactly. The Planted functions note
// their calls in static members that outlast the run, and StabilityRunner resets these before each
// test and cleans the shared editor state after it. The report and fixture-file tests need no run
// and call their functions directly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    // A last line without a break runs to the end of the text. For "ab", end is 2 and start
    // becomes 4, which ends the loop.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(StabilityReport, TextContainsAnyTakesTokensInOrderAndCaseSensitive) {
  struct Case {
    const char* text;
    const char* list;
    int expected;
  };
  // Empty tokens must be skipped: an empty string is found in every text, so the lists "" and "|"
  // would otherwise give 1. The blank in "CSV " belongs to the token and is not trimmed.
  const Case cases[] = {
      {"abc", "x||b", 1}, {"abc", "", 0},          {"abc", "|", 0},         {"csv sorted", "CSV ", 0},
      {"CSV x", "CSV ", 1}, {"a MainWindow handler", "x|MainWindow handler", 1}, {"", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextContainsAny(c.text, c.list), c.expected) << c.text << " / " << c.list;
}

TEST(StabilityReport, CancelPercentileIsTheSortedSampleAtNinetyFivePercent) {
  auto range = [](int n) {
    std::vector<int64_t> v;
    for (int i = n; i >= 1; --i) v.push_back(i);  // descending: the rule sorts first
    return v;
  };
  // With no samples the answer is -1. The other values fit a zero-based index of n * 95 / 100,
  // rounded down: 10 samples give index 9 and value 10, 20 give index 19 and value 20, 100 give
  // index 95 and value 96. Counting ranks from one would give 95 for the last case.
  EXPECT_EQ(CancelSampleP95Of({}), -1);
  EXPECT_EQ(CancelSampleP95Of({12}), 12);
  EXPECT_EQ(CancelSampleP95Of(range(10)), 10);
  EXPECT_EQ(CancelSampleP95Of(range(20)), 20);
  EXPECT_EQ(CancelSampleP95Of(range(100)), 96);
}

TEST(StabilityReport, StatusLinesFollowTheFailureTextAndTheFlags) {
  struct Case {
    const char* failure;
    int64_t scrollbar, split, vscroll, handler, dpi;
    const char* expected;  // the fifteen values in order
  };
  // Ten statuses come from words in the failure text, the last five from flags: 1 is PASS, 0 is
  // FAIL, and -1 is a skip, with its own word for the dpi line. The text can also decide a flag's
  // line: "MainWindow handler missing" gives FAIL although that flag is -1. Matching is
  // case-sensitive, so "macro lower case" fails nothing.
  const Case cases[] = {
      {"", 1, -1, -1, -1, -1, "PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS SKIP_NO_UI SKIP_NO_UI SKIP_NO_UI SKIP_SCALE_1X"},
      {"UTF-8 roundtrip failed (enc=1).\r\n", 1, 1, 1, 1, 1,
       "FAIL PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS"},
      {"Find in files x\r\nFilter-as-you-type y\r\nthe CSV block\r\n", 0, 0, 0, 0, 0,
       "PASS FAIL FAIL FAIL PASS PASS PASS PASS PASS PASS FAIL FAIL FAIL FAIL FAIL"},
      {"Live Tail a\r\nJSON formatter b\r\nSide-by-side diff c\r\nMacro d\r\nMenu dispatch e\r\nSyntax f\r\n", 1, -1,
       -1, -1, -1, "PASS PASS PASS PASS FAIL FAIL FAIL FAIL FAIL FAIL PASS SKIP_NO_UI SKIP_NO_UI SKIP_NO_UI SKIP_SCALE_1X"},
      {"MainWindow handler missing\r\n", 1, -1, -1, -1, -1,
       "PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS SKIP_NO_UI SKIP_NO_UI FAIL SKIP_SCALE_1X"},
      {"macro lower case\r\n", 1, -1, -1, -1, -1,
       "PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS PASS SKIP_NO_UI SKIP_NO_UI SKIP_NO_UI SKIP_SCALE_1X"},
  };
  const char* names[] = {"encoding_io_status", "find_replace_status", "filter_status", "csv_status",
                         "live_tail_status", "json_status", "diff_status", "macro_status", "menu_dispatch_status",
                         "syntax_status", "scrollbar_overview_status", "split_scroll_layout_status",
                         "vscroll_behavior_status", "main_window_handler_status", "dpi_layout_status"};
  for (const Case& c : cases) {
    StabilitySuiteRun run;
    run.failureText = c.failure;
    run.scrollbarOverviewFlag = c.scrollbar;
    run.splitScrollLayoutFlag = c.split;
    run.vscrollBehaviorFlag = c.vscroll;
    run.mainWindowHandlerFlag = c.handler;
    run.dpiLayoutFlag = c.dpi;
    std::istringstream values(c.expected);
    std::string expected;
    // Takes one word of the expected values per name, so both lists must keep the same order.
    // Comparing the joined text also checks the order of the lines and their CRLF endings.
    for (const char* name : names) {
      std::string value;
      values >> value;
      expected += std::string(name) + "=" + value + "\r\n";
    }
    EXPECT_EQ(StabilityStatusLines(run), expected) << c.failure;
  }
}

// Fixtures replace what is there without writing through a link planted in their place.
TEST(StabilityFixtures, AFixtureReplacesAFileAndNeverFollowsALink) {
  const std::string dir = QuorvexTest::TestDir();
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Longer than the new text on purpose: a write that did not cut the file would leave "new
  // contents, longer".
  std::ofstream(dir + "/old.txt") << "old contents, longer";
  EXPECT_EQ(WriteFixtureFile(dir + "/old.txt", "new"), FixtureWrite::kOk);
  EXPECT_EQ(read(dir + "/old.txt"), "new");
  std::ofstream(dir + "/target.txt") << "keep";
  fs::create_symlink(dir + "/target.txt", dir + "/link.txt");
  EXPECT_EQ(WriteFixtureFile(dir + "/link.txt", "fixture"), FixtureWrite::kOk);
  // Writing through the link would have changed this file. The link itself must be gone, with a
  // plain file holding the fixture in its place.
  EXPECT_EQ(read(dir + "/target.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(dir + "/link.txt"));
  EXPECT_EQ(read(dir + "/link.txt"), "fixture");
  // A missing parent folder is reported as a failed create; the write does not make the folder.
  EXPECT_EQ(WriteFixtureFile(dir + "/missing/a.txt", "x"), FixtureWrite::kCreateFailed);
  EXPECT_TRUE(MakeFixtureFolder(dir + "/sub"));
  // Making a folder that already exists counts as success, but a plain file of that name is a
  // failure.
  EXPECT_TRUE(MakeFixtureFolder(dir + "/sub"));
  EXPECT_FALSE(MakeFixtureFolder(dir + "/old.txt"));
}

// The planted entries of the runner tests, and what they saw.
struct Planted {
  // Static because the entries are plain functions with no object to write to. Values would carry
  // over from one test to the next, so SetUp clears them.
  static inline std::vector<std::string> calls;
  // Copied out of the run record, which the tests cannot reach once the runner has returned.
  static inline std::string scratch;
  static void Record(StabilitySuiteRun& run, const char* name) {
    calls.push_back(name);
    scratch = run.scratchFolder;
  }
  static void Passes(StabilitySuiteRun& run) { Record(run, "passes"); }
  static void FailsCsv(StabilitySuiteRun& run) {
    Record(run, "csv");
    // The sentence starts with "CSV ", the word the report looks for, so this one failure turns
    // csv_status to FAIL.
    run.Fail("CSV planted failure.");
  }
  static void Ends(StabilitySuiteRun& run) {
    Record(run, "ends");
    // Holds none of the words the report looks for, so the status lines stay as they were after an
    // early end.
    run.EndRun("Planted end of the run.");
  }
  // Changes every saved item.
  static void Scrambles(StabilitySuiteRun& run) {
    Record(run, "scrambles");
    SessionFindTexts& f = FindTextsOf(run.session);
    f.SearchText = u"scrambled";
    f.ReplaceText = u"scrambled";
    f.matchCase = f.wholeWord = f.regex = 1;
    G_FindScope = kFindInLineRange;
    G_FindLineRangeFirst = G_FindLineRangeLast = 99;
    G_FindFilesFolder = u"/elsewhere";
    G_FindFilesMask = u"*.zzz";
    G_FindFilesRecursive = 0;
    G_ReplacePreview = ReplacePreviewState{1, u"x", 7, u"/y", u"*.q", 1, 5, 9, 1};
    Document_Core::G_OpenEncoding = 3;
    G_MarkdownPreviewWrap = 0;
    AppConfig.Editor.MarkdownPreviewWrap = 0;
    Document_Core::SetRecentFilesText("/scrambled.txt");
    G_SearchResults.clear();
    SearchResultEntry e;
    e.path = u"/scrambled";
    G_SearchResults.push_back(e);
  }
};

// Gives each runner test its own parent folder for scratch folders and a clear background
// operation state. The tests change global editor state, so tear-down has to undo it even when an
// assertion stopped the test halfway.
class StabilityRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    FillProgramSlots();
    G_StabilitySuiteParentFolder = QuorvexTest::TestDir();
    ClearBackgroundOpState();
    Planted::calls.clear();
    Planted::scratch.clear();
    G_StabilitySuiteLastError.clear();
  }
  void TearDown() override {
    // Workers stop before their events are discarded and the sessions destroyed, so that no worker
    // is still posting events or using a session at that point.
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    // The tab is global and would keep a pointer to a destroyed session. The active tab is cleared
    // as well, because one test points it at a local variable that no longer exists here.
    G_MainTab.activeSession = nullptr;
    G_ActiveTab = nullptr;
    G_StabilitySuiteParentFolder.clear();
    G_StabilitySuiteLastError.clear();
    G_SessionManagerHooks = saved_;
    G_SearchResults.clear();
    G_FindFilesFolder.clear();
    G_FindFilesMask = u"*.*";
    G_FindFilesRecursive = 1;
    G_ReplacePreview = ReplacePreviewState{};
    Document_Core::SetRecentFilesText("");
    ClearBackgroundOpState();
  }
  // Looks in the parent folder for names that begin with the runner's scratch prefix. An empty
  // result after a run means that the runner removed what it made.
  std::vector<std::string> LeftScratchFolders() const {
    std::vector<std::string> left;
    for (const std::string& name : QuorvexTest::FolderEntries(G_StabilitySuiteParentFolder))
      if (name.rfind("quorvex_stability_suite_", 0) == 0) left.push_back(name);
    return left;
  }
  // Copied when the fixture is constructed, before SetUp and the test body, so a hook planted by a
  // test does not outlast it.
  SessionManagerHooks saved_ = G_SessionManagerHooks;
};

// The runner takes the toolbar entry apart from the group list. This one passes and adds no line
// to the report, but it does run, so a "passes" from it closes the list of calls.
const StabilityGroupEntry kNoToolbar = {"Toolbar theme and icon", Planted::Passes, {}};

TEST_F(StabilityRunner, PlantedFailuresAndEmptyEntriesGiveTheirLinesInOrder) {
  // An entry without a function yields "<name> checks: not built." and sets the flags it lists to
  // 0. The names matter too: "Find core route" and "Menu dispatch" in those sentences turn their
  // own status lines to FAIL.
  const std::vector<StabilityGroupEntry> groups = {
      {"First", Planted::Passes, {}},
      {"Find core route", nullptr, {}},
      {"Second", Planted::FailsCsv, {}},
      {"Split layout", nullptr, {&StabilitySuiteRun::splitScrollLayoutFlag, &StabilitySuiteRun::dpiLayoutFlag}},
      {"Scroll bar overview and Menu dispatch", nullptr, {&StabilitySuiteRun::scrollbarOverviewFlag}},
  };
  std::string details;
  EXPECT_EQ(RunStabilitySuiteWith(groups, kNoToolbar, 0, &details), 0);
  EXPECT_EQ(Planted::calls, (std::vector<std::string>{"passes", "csv", "passes"}));
  const std::vector<std::string> lines = Lines(details);
  // Four failure sentences, fifteen status lines, then the build and telemetry lines. The statuses
  // therefore start at index 4, which puts csv_status, the fourth of them, at index 7.
  ASSERT_EQ(lines.size(), 4u + 15u + 2u) << details;
  EXPECT_EQ(lines[0], "Find core route checks: not built.");
  EXPECT_EQ(lines[1], "CSV planted failure.");
  EXPECT_EQ(lines[2], "Split layout checks: not built.");
  EXPECT_EQ(lines[3], "Scroll bar overview and Menu dispatch checks: not built.");
  EXPECT_EQ(lines[5], "find_replace_status=FAIL");
  EXPECT_EQ(lines[7], "csv_status=FAIL");
  EXPECT_EQ(lines[12], "menu_dispatch_status=FAIL");
  EXPECT_EQ(lines[14], "scrollbar_overview_status=FAIL");
  EXPECT_EQ(lines[15], "split_scroll_layout_status=FAIL");
  // No entry lists this flag, so it keeps its unset value and reads as a skip, not a failure.
  EXPECT_EQ(lines[16], "vscroll_behavior_status=SKIP_NO_UI");
  EXPECT_EQ(lines[18], "dpi_layout_status=FAIL");
  EXPECT_EQ(lines[19], "Build: compiler_unicode=1, regex_supported=" + std::to_string(G_RegexAvailable));
  EXPECT_EQ(lines[20], "Telemetry: cancel_samples=0, cancel_p95_ms=-1, ui_stall_count=0, ui_stall_max_ms=0");
  EXPECT_EQ(G_StabilitySuiteLastError, details);
  // The scratch folder was private to the run and is gone; the bootstrap session too.
  EXPECT_EQ(Planted::scratch.rfind(G_StabilitySuiteParentFolder + "/quorvex_stability_suite_", 0), 0u);
  EXPECT_TRUE(LeftScratchFolders().empty());
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_EQ(G_ActiveTab, nullptr);
}

TEST_F(StabilityRunner, APassingRunStillReportsItsStatusLinesAndLogsItsCheckpoints) {
  std::string details;
  EXPECT_EQ(RunStabilitySuiteWith({{"Only", Planted::Passes, {}}}, kNoToolbar, 0, &details), 1);
  // Fifteen status lines and the two closing lines; a passing run adds no sentence before them.
  EXPECT_EQ(Lines(details).size(), 17u);
  EXPECT_EQ(details.rfind("encoding_io_status=PASS\r\n", 0), 0u);
  std::ifstream log(StabilityDebugLogPath(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("RunStabilityRegressionSuite: started\r\n", 0), 0u) << text;
  // Some of these texts stop at " = " because what follows is a value of that run.
  for (const char* point : {"Point 3: created bootstrapSession = ", "Point 10: testSession created = ",
                            "Point 13a: creating temp directory", "Point 20: reached suite_restore, ok=1"})
    EXPECT_NE(text.find(point), std::string::npos) << point;
  // A second run starts the log anew.
  RunStabilitySuiteWith({}, kNoToolbar, 0, &details);
  std::ifstream again(StabilityDebugLogPath(), std::ios::binary);
  const std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  // The search starts at 1 to pass over the heading at position 0. Another hit would mean that the
  // second run had appended to the old log.
  EXPECT_EQ(second.find("RunStabilityRegressionSuite: started", 1), std::string::npos);
}

TEST_F(StabilityRunner, AnEarlyEndSkipsTheLaterGroupsButReachesRestoreAndTheLines) {
  std::string details;
  const std::vector<StabilityGroupEntry> groups = {
      {"A", Planted::Passes, {}}, {"B", Planted::Ends, {}}, {"C", Planted::FailsCsv, {}}};
  // Left empty to show that the toolbar entry is still handled after an early end, unlike the
  // groups that follow the one that ended the run.
  const StabilityGroupEntry toolbar = {"Toolbar theme and icon", nullptr, {}};
  EXPECT_EQ(RunStabilitySuiteWith(groups, toolbar, 0, &details), 0);
  EXPECT_EQ(Planted::calls, (std::vector<std::string>{"passes", "ends"}));
  const std::vector<std::string> lines = Lines(details);
  ASSERT_EQ(lines.size(), 2u + 15u + 2u) << details;
  EXPECT_EQ(lines[0], "Planted end of the run.");
  EXPECT_EQ(lines[1], "Toolbar theme and icon checks: not built.");
  // Group C never ran, so its CSV sentence is absent and the status reads PASS. A PASS here means
  // that no failure was recorded, not that the check was run.
  EXPECT_EQ(lines[5], "csv_status=PASS");
  EXPECT_TRUE(LeftScratchFolders().empty());
  EXPECT_TRUE(G_SessionList.empty());
}

TEST_F(StabilityRunner, ARunningOperationSkipsTheRunAndMakesNoSession) {
  TabContext tab;
  G_ActiveTab = &tab;
  // Must be active before the run starts: the runner then returns 0 with a single sentence,
  // without status lines, a session or a scratch folder.
  const int64_t token = BeginBackgroundOp(kOpFindInFiles);
  std::string details;
  EXPECT_EQ(RunStabilitySuiteWith({{"A", Planted::Passes, {}}}, kNoToolbar, 0, &details), 0);
  EXPECT_EQ(details, "Stability suite skipped: async operation is active.");
  EXPECT_EQ(G_StabilitySuiteLastError, details);
  EXPECT_TRUE(Planted::calls.empty());
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_TRUE(LeftScratchFolders().empty());
  EndBackgroundOp(token);
}

TEST_F(StabilityRunner, ABootstrapSessionThatCannotBeMadeEndsTheRunWithItsSentence) {
  // Stands in for a session manager that cannot create a session. The run must stop before the
  // first group and leave no active tab behind.
  G_SessionManagerHooks.newSession = [](TabContext*) -> EditorSession* { return nullptr; };
  std::string details;
  EXPECT_EQ(RunStabilitySuiteWith({{"A", Planted::Passes, {}}}, kNoToolbar, 0, &details), 0);
  EXPECT_EQ(details, "Stability suite failed: bootstrap session creation returned 0.");
  EXPECT_TRUE(Planted::calls.empty());
  EXPECT_EQ(G_ActiveTab, nullptr);
}

TEST_F(StabilityRunner, EverySavedItemIsEqualAfterTheRestore) {
  // An open session with state of its own, as a user's editor has it.
  G_ActiveTab = &G_MainTab;
  EditorSession* mine = SessionManager::NewSession(&G_MainTab);
  ASSERT_NE(mine, nullptr);
  SessionManager::ActivateSession(&G_MainTab, mine);
  FindTextsOf(mine).SearchText = u"mine";
  FindTextsOf(mine).ReplaceText = u"yours";
  FindTextsOf(mine).wholeWord = 1;
  PaneStateOf(mine).TopLineValue = 0;
  CaretOf(mine).caretColumn = 0;
  G_FindScope = kFindInDocument;
  G_FindFilesFolder = u"/home/me/logs";
  G_FindFilesMask = u"*.log";
  G_FindFilesRecursive = 1;
  G_ReplacePreview = ReplacePreviewState{1, u"mine", 2, u"/home/me/logs", u"*.log", 1, 3, 4, 1};
  Document_Core::SetRecentFilesText("/home/me/a.txt\n/home/me/b.txt");
  SearchResultEntry e;
  e.path = u"/home/me/a.txt";
  e.line = 7;
  G_SearchResults = {e};
  // Copies taken before the run, so that the comparisons below do not depend on the globals the
  // planted entry overwrites.
  const std::u16string folder = G_FindFilesFolder;
  const ReplacePreviewState preview = G_ReplacePreview;
  // Read, not set, and later compared with both the global and the configuration value, so the two
  // must start out equal.
  const int64_t wrap = G_MarkdownPreviewWrap;

  std::string details;
  RunStabilitySuiteWith({{"Scrambles", Planted::Scrambles, {}}}, kNoToolbar, 0, &details);
  EXPECT_EQ(Planted::calls, (std::vector<std::string>{"scrambles", "passes"}));  // the toolbar entry last
  // An assertion that stops the test, because the lines below read through mine, which would
  // dangle if the run had destroyed that session. It also shows that the run's own sessions are
  // closed.
  ASSERT_EQ(G_SessionList, (std::vector<EditorSession*>{mine}));
  EXPECT_EQ(G_MainTab.activeSession, mine);
  EXPECT_EQ(FindTextsOf(mine).SearchText, u"mine");
  EXPECT_EQ(FindTextsOf(mine).ReplaceText, u"yours");
  EXPECT_EQ(FindTextsOf(mine).wholeWord, 1);
  // Never set by this test, so the 0 is a new session's value; the planted entry writes 1.
  EXPECT_EQ(FindTextsOf(mine).matchCase, 0);
  EXPECT_EQ(G_FindScope, kFindInDocument);
  EXPECT_EQ(G_FindFilesFolder, folder);
  EXPECT_EQ(G_FindFilesMask, u"*.log");
  EXPECT_EQ(G_FindFilesRecursive, 1);
  EXPECT_TRUE(G_ReplacePreview == preview);
  EXPECT_EQ(Document_Core::G_OpenEncoding, 0);
  EXPECT_EQ(G_MarkdownPreviewWrap, wrap);
  EXPECT_EQ(AppConfig.Editor.MarkdownPreviewWrap, wrap);
  EXPECT_EQ(Document_Core::GetRecentFilesText(), "/home/me/a.txt\n/home/me/b.txt");
  // Stops the test if the list is empty, since the next lines read its first entry.
  ASSERT_EQ(G_SearchResults.size(), 1u);
  EXPECT_EQ(G_SearchResults[0].path, u"/home/me/a.txt");
  EXPECT_EQ(G_SearchResults[0].line, 7);
}

}  // namespace
