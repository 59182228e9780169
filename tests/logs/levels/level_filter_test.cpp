// The log level filter and the level navigation over the published index and over the text:
// the lists they build, their answers at the ends, the background scan of a large mapped log,
// and what an edit or a publication does to a filter that is on.
#include "logs/levels/level_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/background/progress_records.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_index_publish.h"
#include "logs/levels/level_lines.h"
#include "logs/levels/level_navigation.h"
#include "logs/levels/level_text_scan.h"
#include "logs/index/log_level_index.h"
#include "tests/logs/log_session_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "logs/levels/session_log_levels.h"
#include "view/state/caret_state.h"

namespace {

// Fixture that gives every test one empty session, active on its own tab. Text goes in through
// Text, an index through Publish, and status texts collect in status_, so a test can check both
// what was said and that nothing was said.
class LevelFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ActiveTab = &tab_;
    RegisterLogIndexJobs();
    // The lambda holds a pointer to this fixture, so the hook must not be called once the test
    // object is gone.
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) { status_.push_back(text); };
    session_ = CreateEditorSession(&tab_);
    tab_.activeSession = session_;
  }
  // A failed ASSERT can end a test with a scan still running, so the scan is dropped before the
  // session globals are reset. The progress record is global too and goes back to its defaults for
  // the next test.
  void TearDown() override {
    DropLevelTextScan(nullptr);
    ClearBackgroundOpState();
    LogTest::ResetLogSessionGlobals();
    G_LevelFilterProgress = LevelFilterProgress{};
  }
  static void Text(EditorSession* s, const std::string& ascii) { LogTest::AppendText(s, ascii); }
  // A published index with the given ERROR, FATAL and WARN lists.
  void Publish(std::vector<int64_t> errors, std::vector<int64_t> fatals = {}, std::vector<int64_t> warns = {}) {
    auto index = std::make_shared<LogLevelIndex>();
    // The generation has to match the session's content: MergeLevelIndex returns 0 for an older
    // one, and the ASSERT below would then fail.
    index->Generation = SessionContentGeneration(session_);
    // The slot number is the bit number of the level in a filter mask: slot 3 is WARN (8), 4 is
    // ERROR (16) and 5 is FATAL (32), so mask 48 reads slots 4 and 5. Callers pass ascending line
    // numbers.
    index->LevelLines[4] = MakeLevelLineList(std::move(errors));
    index->LevelLines[5] = MakeLevelLineList(std::move(fatals));
    index->LevelLines[3] = MakeLevelLineList(std::move(warns));
    ASSERT_EQ(MergeLevelIndex(session_, index), 1);
  }
  // Returns a reference to the live list, which follows every later filter change. Copy it to keep
  // a result for comparison.
  const std::vector<int64_t>& Shown() const { return SessionLogLevelsOf(session_).levelFilterLines; }
  std::u16string LastStatus() const { return status_.empty() ? u"" : status_.back(); }

  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::vector<std::u16string> status_;
};

constexpr char kMixed[] =
    "TRACE t\nDEBUG d\nINFO i\n[WARN] w\nERROR e\nFATAL f\nCRITICAL c\nplain\nTerrible err\nWARNING again";

TEST_F(LevelFilter, EachPresetShowsTheLinesOfItsMaskFromTheText) {
  Text(session_, kMixed);
  struct Case {
    int64_t command, mask;
    std::vector<int64_t> lines;
  };
  const Case cases[] = {
      {Cmd_LogFilterErrorsOnly, 48, {4, 5, 6, 8}},
      {Cmd_LogFilterIncidents, 56, {3, 4, 5, 6, 8, 9}},
      {Cmd_LogFilterProduction, 60, {2, 3, 4, 5, 6, 8, 9}},
      {Cmd_LogFilterAllLevels, 63, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ApplyLogLevelFilter(session_, c.command), 1);
    EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 1) << c.command;
    EXPECT_EQ(SessionLogLevelsOf(session_).levelInts[0], c.mask) << c.command;
    EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterCommand, c.command);
    EXPECT_EQ(Shown(), c.lines) << c.command;
    // Disable Log Filter after any preset gives back every line.
    ASSERT_EQ(ApplyLogLevelFilter(session_, Cmd_LogFilterOff), 1);
    EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 0);
    EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterCommand, Cmd_LogFilterOff);
    EXPECT_TRUE(Shown().empty());
  }
  // The commands just below and just above the accepted range are refused with 0, and so is a null
  // session.
  EXPECT_EQ(ApplyLogLevelFilter(session_, Cmd_LogFilterOff - 1), 0);
  EXPECT_EQ(ApplyLogLevelFilter(session_, Cmd_LogFilterAllLevels + 1), 0);
  EXPECT_EQ(ApplyLogLevelFilter(nullptr, Cmd_LogFilterErrorsOnly), 0);
}

TEST_F(LevelFilter, TheIndexAndTheTextGiveTheSameLists) {
  Text(session_, kMixed);
  std::vector<std::vector<int64_t>> fromText;
  for (int64_t command = 91; command <= 94; ++command) {
    ApplyLogLevelFilter(session_, command);
    // push_back copies the list, which the next command in the loop replaces.
    fromText.push_back(Shown());
  }
  // The index is built only after the text lists are taken, because a published index answers
  // ahead of the text.
  EnqueueDeferredJob(session_, kJobLogLevelIndex, 1);
  while (DeferredJobCount() > 0) PumpDeferredJobs();
  // Without this check the second loop could read the text again and compare it with itself.
  ASSERT_TRUE(HasLevelIndex(session_));
  for (int64_t command = 91; command <= 94; ++command) {
    ApplyLogLevelFilter(session_, command);
    EXPECT_EQ(Shown(), fromText[size_t(command - 91)]) << command;
  }
}

TEST_F(LevelFilter, EdgeCasesOfTheList) {
  // The only ERROR line is line 0.
  Text(session_, "ERROR first\nINFO a\nINFO b");
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{0}));
  // An index of level bytes only still gives its ERROR line.
  auto index = std::make_shared<LogLevelIndex>();
  index->Generation = SessionContentGeneration(session_);
  index->LevelMap = MakeIndexBlock(std::vector<uint8_t>{4, 16, 4});
  ASSERT_EQ(MergeLevelIndex(session_, index), 1);
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1}));  // the index wins over the text
  // All Levels on a text without level words: no rows, and the filter stays on.
  FreeSessionLogLevelIndex(session_);
  ResetSessionToNewDocument(session_);
  Text(session_, "alpha\nbeta\ngamma");
  ApplyLogLevelFilter(session_, Cmd_LogFilterAllLevels);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 1);
  EXPECT_TRUE(Shown().empty());
  // An active filter and a filter with rows to show are separate states: here the first is 1 and
  // the second is 0.
  EXPECT_EQ(LevelFilterShowsLines(session_), 0);
}

TEST_F(LevelFilter, SeveralListsAreMergedInLineOrder) {
  Text(session_, std::string(20, '\n'));
  Publish({2, 9, 15}, {0, 7, 19}, {1, 8});
  ApplyLogLevelFilter(session_, Cmd_LogFilterIncidents);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{0, 1, 2, 7, 8, 9, 15, 19}));
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{0, 2, 7, 9, 15, 19}));
}

TEST_F(LevelFilter, AppendedLinesAddOnlyTheMatchingOnes) {
  Text(session_, "[ERROR] err 1\n[INFO] ok 1\n");
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  ASSERT_EQ(Shown(), (std::vector<int64_t>{0}));
  const int64_t first = GetSessionLineCount(session_) - 1;
  Text(session_, "[INFO] ok 2\n[FATAL] err 2\n");
  AppendFilteredLevelLines(session_, first, GetSessionLineCount(session_));
  EXPECT_EQ(Shown(), (std::vector<int64_t>{0, 3}));
}

TEST_F(LevelFilter, AnEditThatMovesLinesRebuildsTheList) {
  Text(session_, "INFO a\nERROR b\nINFO c\nFATAL d");
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  ASSERT_EQ(Shown(), (std::vector<int64_t>{1, 3}));
  // Two lines in front: the old numbers would now point at INFO lines.
  Document_Core::InsertText(session_->text, 0, u"WARN x\nINFO y\n");
  OnLevelFilterTextChanged(session_);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{3, 5}));
  // An edit inside a line leaves the list alone.
  Document_Core::InsertText(session_->text, 0, u"more ");
  OnLevelFilterTextChanged(session_);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{3, 5}));
}

TEST_F(LevelFilter, APublicationWhileTheFilterIsOnRebuildsItFromTheIndex) {
  Text(session_, "INFO a\n[WARN] b\nfatal c");
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  ASSERT_EQ(Shown(), (std::vector<int64_t>{2}));
  Publish({1});  // the index says line 1, and the index wins
  EXPECT_EQ(Shown(), (std::vector<int64_t>{1}));
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 1);
}

TEST_F(LevelFilter, LevelLineQueriesAtTheEnds) {
  Text(session_, std::string(30, '\n'));
  Publish({3, 10, 20}, {5});
  struct Case {
    int64_t level, line, next, prev;
  };
  const Case cases[] = {
      {4, -1, 3, -1}, {4, 3, 10, -1}, {4, 20, -1, 10}, {4, 25, -1, 20}, {5, -1, 5, -1}, {5, 5, -1, -1}, {3, 0, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextLevelLine(session_, c.level, c.line), c.next) << c.level << " " << c.line;
    EXPECT_EQ(FindLevelLineBefore(session_, c.level, c.line), c.prev) << c.level << " " << c.line;
  }
  // These take a mask, not a slot number, and give the nearest line of all its levels: after 3
  // come ERROR 10 and FATAL 5, so the answer is 5.
  EXPECT_EQ(FindNextLineWithLevels(session_, 48, 3), 5);
  EXPECT_EQ(FindPrevLineWithLevels(session_, 48, 10), 5);
  EXPECT_EQ(FindPrevLineWithLevels(session_, 48, 3), -1);
  EXPECT_EQ(IndexedErrorLineCount(session_), 4);
  // The bound is inclusive and both error levels count: 3, 5 and 10 make three.
  EXPECT_EQ(IndexedErrorLinesUpTo(session_, 10), 3);
  EXPECT_EQ(NextLevelLine(nullptr, 4, 0), -1);
}

TEST_F(LevelFilter, ScansWithoutAnIndex) {
  Text(session_, "ERROR a\nINFO b\nwarn c\nINFO d\nFATAL e");
  struct Case {
    int64_t mask, line, next, prev;
  };
  // The lines with levels are ERROR 0, WARN 2 and FATAL 4. A start of 99 lies past the end, so the
  // search back begins at the last line and finds 4.
  const Case cases[] = {{48, -1, 0, -1}, {48, 0, 4, -1}, {48, 4, -1, 0}, {48, 99, -1, 4}, {8, 0, 2, -1}, {8, 2, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindNextMatchingLineByScan(session_, c.mask, c.line), c.next) << c.mask << " " << c.line;
    EXPECT_EQ(FindPrevMatchingLineByScan(session_, c.mask, c.line), c.prev) << c.mask << " " << c.line;
  }
  EXPECT_EQ(FindNextMatchingLineByScan(nullptr, 48, -1), -1);
}

TEST_F(LevelFilter, NavigationWrapsAndSaysWhereItIs) {
  // 3 ERROR and 2 FATAL lines: 2, 4 (FATAL), 6, 8 (FATAL), 10.
  Text(session_, std::string(12, '\n'));
  Publish({2, 6, 10}, {4, 8}, {5});
  CaretOf(session_).caretLine = 2;
  NavigateLogLevel(session_, Cmd_NextError);
  EXPECT_EQ(CaretOf(session_).caretLine, 4);
  EXPECT_EQ(LastStatus(), u"Error 2 of 5");
  CaretOf(session_).caretLine = 10;  // the last error: Next Error wraps to the first
  NavigateLogLevel(session_, Cmd_NextError);
  EXPECT_EQ(CaretOf(session_).caretLine, 2);
  EXPECT_EQ(LastStatus(), u"Error 1 of 5");
  NavigateLogLevel(session_, Cmd_PreviousError);  // and back around the start
  EXPECT_EQ(CaretOf(session_).caretLine, 10);
  EXPECT_EQ(LastStatus(), u"Error 5 of 5");
  // Cleared so that the check below sees only what the warning command says, not the earlier error
  // texts.
  status_.clear();
  NavigateLogLevel(session_, Cmd_NextWarning);
  EXPECT_EQ(CaretOf(session_).caretLine, 5);
  EXPECT_TRUE(status_.empty());  // warnings move without a text
  NavigateLogLevel(session_, Cmd_PreviousWarning);
  EXPECT_EQ(CaretOf(session_).caretLine, 5);  // the only one: around to itself
  EXPECT_EQ(CaretOf(session_).caretColumn, 0);
  EXPECT_EQ(CaretOf(session_).hasStreamSelection, 0);
}

TEST_F(LevelFilter, NavigationWithoutAnIndexReadsTheText) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += i == 41 ? "ERROR here\n" : "INFO line\n";
  Text(session_, text);
  NavigateLogLevel(session_, Cmd_NextError);
  EXPECT_EQ(CaretOf(session_).caretLine, 41);
  // The text shows the line counted from 1, and without an index it gives no total. This short
  // text is read within the call, so no scan has to be stepped.
  EXPECT_EQ(LastStatus(), u"Error line 42");
  NavigateLogLevel(session_, Cmd_NextWarning);  // no warning anywhere
  EXPECT_EQ(LastStatus(), u"No more matches");
  EXPECT_EQ(CaretOf(session_).caretLine, 41);
}

TEST_F(LevelFilter, VisibleLineNavigationNeedsTheFilter) {
  Text(session_, "ERROR a\nINFO b\nERROR c\nINFO d");
  CaretOf(session_).caretLine = 1;
  status_.clear();
  NavigateLogLevel(session_, Cmd_NextVisibleLine);  // filter off: nothing moves, nothing is said
  EXPECT_EQ(CaretOf(session_).caretLine, 1);
  EXPECT_TRUE(status_.empty());
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  NavigateLogLevel(session_, Cmd_NextVisibleLine);
  EXPECT_EQ(CaretOf(session_).caretLine, 2);
  NavigateLogLevel(session_, Cmd_NextVisibleLine);
  EXPECT_EQ(CaretOf(session_).caretLine, 0);  // wrapped
  NavigateLogLevel(session_, Cmd_PreviousVisibleLine);
  EXPECT_EQ(CaretOf(session_).caretLine, 2);
}

TEST_F(LevelFilter, JumpToLineAtTheEnds) {
  Text(session_, "a\nb\nc");
  EXPECT_EQ(JumpToLine(session_, -1), 0);
  EXPECT_EQ(JumpToLine(session_, 3), 3);
  EXPECT_EQ(CaretOf(session_).caretLine, 0);
  EXPECT_EQ(JumpToLine(session_, 2), 2);
  EXPECT_EQ(CaretOf(session_).caretLine, 2);
  EXPECT_EQ(CaretOf(session_).selectionActive, 4);
  EXPECT_EQ(CaretOf(session_).selectionAnchor, 4);
}

// A mapped log above the inline limit: the filter and the navigation read it in the background.
class LevelScan : public LevelFilter {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the session that the file is opened in.
    LevelFilter::SetUp();
    path_ = QuorvexTest::TestDir() + "/big.log";
    std::string text;
    for (int i = 0; i < 30000; ++i) {
      if (i % 97 == 5) text += "2026-01-01 ERROR boom " + std::to_string(i) + "\r\n";
      else if (i % 1000 == 999) text += "fatal crash\r\n";
      else text += "2026-01-01 INFO fine " + std::to_string(i) + "\r\n";
      // The conditions mirror those that choose the text above, and the else keeps a line that
      // meets both from being listed twice. The list comes out ascending, as the filter's own list
      // does.
      if (i % 97 == 5) errors_.push_back(i);
      else if (i % 1000 == 999) errors_.push_back(i);
    }
    QuorvexTest::WriteBytes(path_, text);
    ASSERT_EQ(OpenLargeFileInSession(session_, path_, 0), 1);
    ClearDeferredJobs();  // no index: the scan is what is tested
    LargeFile_Buffer::IndexTo(session_->largeIndex, session_->largeIndex.view.size);
  }
  // Steps the operation until it ends.
  void Steps() {
    // The loop is bounded, so a scan that never ends fails the ASSERT below instead of hanging the
    // test. The sleep gives the background work time between steps.
    for (int i = 0; i < 20000 && IsLevelTextScanRunning(session_); ++i) {
      StepLevelTextScan();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(IsLevelTextScanRunning(session_), 0);
  }
  std::string path_;
  std::vector<int64_t> errors_;
};

TEST_F(LevelScan, TheFilterWaitsForTheScanAndGetsTheTextsLines) {
  // Guards the premise of the test: a shorter text would be read at once and the filter would
  // never be pending.
  ASSERT_GE(GetSessionLineCount(session_), kLevelScanInlineLimit);
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterPending, 1);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 0);  // the full view meanwhile
  EXPECT_EQ(G_RunningBackgroundKind.load(), kOpLevelFilter);
  Steps();
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterPending, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 1);
  EXPECT_EQ(Shown(), errors_);
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
}

TEST_F(LevelScan, EscLeavesTheFilterOff) {
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  ASSERT_EQ(IsLevelTextScanRunning(session_), 1);
  // The cancel request is a flag on the tab, and the next step acts on it by ending the scan
  // without turning the filter on.
  tab_.cancelRequested.store(1);
  StepLevelTextScan();
  EXPECT_EQ(IsLevelTextScanRunning(session_), 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterPending, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterCommand, Cmd_LogFilterOff);
}

TEST_F(LevelScan, AnIndexPublishedDuringTheScanWins) {
  ApplyLogLevelFilter(session_, Cmd_LogFilterErrorsOnly);
  ASSERT_EQ(IsLevelTextScanRunning(session_), 1);
  Publish({7});
  EXPECT_EQ(IsLevelTextScanRunning(session_), 0);
  EXPECT_EQ(Shown(), (std::vector<int64_t>{7}));
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterActive, 1);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterPending, 0);
  EXPECT_EQ(SessionLogLevelsOf(session_).levelFilterCommand, Cmd_LogFilterErrorsOnly);  // still Errors only, not switched off by the dropped scan
}

TEST_F(LevelScan, NavigationMovesWhenTheScanEnds) {
  CaretOf(session_).caretLine = 6;
  NavigateLogLevel(session_, Cmd_NextError);
  Steps();
  EXPECT_EQ(CaretOf(session_).caretLine, 5 + 97);
  EXPECT_EQ(LastStatus(), u"Error line 103");
  NavigateLogLevel(session_, Cmd_PreviousError);
  Steps();
  EXPECT_EQ(CaretOf(session_).caretLine, 5);
}

}  // namespace
