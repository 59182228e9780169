// The column filter end to end: the inline run and the worker (staging, publication, progress),
// the order of a sort kept, refusals, and runs that a find, an edit, Esc or a limit end.
#include "tabular/editor/filter/csv_column_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "tabular/state/filter_run_stop.h"
#include "core/work/worker_registry.h"
#include "core/text/regex/regex.h"
#include "tabular/editor/filter/csv_filter_events.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "core/document/background/progress_records.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::EditorGridFixture;

// Expected for FixtureA(12000) filtered on its state column: every third of 12,000 rows is an
// Error row, so 4,000 match.
const std::u16string kMatched4000 =
    u"CSV filter: matched 4000 rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']";

// Launches filters on a session that the global active tab points to, and records status texts. A
// worker's outcome reaches the session only when a test pumps events, so a test can act between
// the launch and the result.
class CsvColumnFilter : public EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    G_ActiveTab = &tab_;
    // The hook keeps the last text and the whole history, because a progress text is overwritten
    // as soon as the next status arrives.
    Document_Core::G_DocumentHooks.setStatusText = [this](const std::u16string& text) {
      status_ = text;
      statuses_.push_back(text);
    };
    ResetAsyncCsvSort(0);
  }
  // Order matters: workers are shut down before the queue is discarded, so none can post a result
  // afterwards that the next test would receive. The active tab pointer is cleared because tab_
  // goes away with the fixture.
  void TearDown() override {
    ShutdownWorkers();
    DiscardHeadlessWorkerEvents();
    G_WorkerEventHooks = WorkerEventHooks{};
    ResetAsyncCsvSort(0);
    ClearBackgroundOpState();
    G_RunningBackgroundKind = kOpNone;
    G_ActiveTab = nullptr;
    EditorGridFixture::TearDown();
  }
  EditorSession* Active(const std::u16string& text) {
    EditorSession* s = Table(text);
    tab_.activeSession = s;
    return s;
  }
  // "id,state,value", then rows whose state is Error for every third row; the last line break
  // leaves one empty line.
  static std::u16string FixtureA(int rows) {
    std::u16string text = u"id,state,value\n";
    for (int i = 1; i <= rows; ++i) {
      // Row i is also document row i, since the header takes row 0: row 3 reads "3,Error,30". The
      // capital E makes a search for "error" depend on Regex_NoCase.
      const std::string line = std::to_string(i) + (i % 3 == 0 ? ",Error," : ",ok,") + std::to_string(i * 10) + "\n";
      // Appending by iterators widens each char to one char16_t, which is correct here because the
      // text is plain ASCII.
      text.append(line.begin(), line.end());
    }
    return text;
  }
  // Pumps worker events until the session's run is over (bounded: a lost event fails).
  static void WaitForFilter(EditorSession* s) {
    for (int i = 0; i < 20000 && TableModeOf(s).CsvFilterRunning; ++i) {
      DispatchPendingEvents();
      if (TableModeOf(s).CsvFilterRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more pump after the loop delivers events still queued behind the one that ended the run,
    // so that later checks see the final status.
    DispatchPendingEvents();
    EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  }
  // Maps only the first count view rows back to document rows. It does not check how long the view
  // is, so tests that care about the length compare CsvFilterRowCount as well.
  static std::vector<int64_t> ViewRows(EditorSession* s, int64_t count) {
    std::vector<int64_t> rows;
    for (int64_t v = 0; v < count; ++v) rows.push_back(Tabular::CsvViewRowToDocRow(s, v));
    return rows;
  }
  bool Saw(const std::u16string& text) const {
    return std::find(statuses_.begin(), statuses_.end(), text) != statuses_.end();
  }
  std::vector<std::u16string> statuses_;
};

TEST_F(CsvColumnFilter, StagingBuildsBothMaps) {
  EditorSession* s = Active(u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  TableModeOf(s).CsvFilterPatterns[0] = u"x";
  // The ten lines are document rows 0 to 9, so 12 has no slot in the inverse map. The forward map
  // still keeps it, and the other rows keep their given order instead of being sorted.
  std::vector<int32_t> rows = {5, 2, 9, 12};
  ASSERT_EQ(ApplyCsvFilterResult(s, rows, 4, 0, 0), 1);
  const TableState& t = TableModeOf(s);
  EXPECT_EQ(t.PendingFilterViewToDoc, (std::vector<int32_t>{5, 2, 9, 12}));  // 12 is past the lines
  std::vector<int32_t> inverse(10, -1);
  // The inverse map holds the view position at each document row: 5 is shown first, 2 second and 9
  // third. Rows left at -1 are not shown.
  inverse[5] = 0, inverse[2] = 1, inverse[9] = 2;
  EXPECT_EQ(t.PendingFilterDocToView, inverse);
  // The staged maps carry the generation of the request they were made for, which ties them to the
  // session's state at that moment.
  EXPECT_EQ(t.PendingResultsGeneration, s->language.requestGeneration);
  EXPECT_EQ(rows.size(), 4u);  // copied, not taken
  EXPECT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_TRUE(IsCsvFilterProjectionActive(s));
  EXPECT_EQ(ViewRows(s, 3), (std::vector<int64_t>{5, 2, 9}));

  TableModeOf(s).CsvTableMode = 0;
  EXPECT_EQ(ApplyCsvFilterResult(s, rows, 4, 1, 0), 0);  // refused out of table mode
  EXPECT_EQ(rows.size(), 4u);
}

TEST_F(CsvColumnFilter, BelowTwelveThousandRowsItFiltersAtOnce) {
  // 11,997 data rows, a header and the empty last line make 11,999 lines, just under the limit.
  // The result must then be in place when the launch returns, with no event pumped and nothing
  // published by the test.
  EditorSession* s = Active(FixtureA(11997));
  ASSERT_EQ(GetSessionLineCount(s), 11999);
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", Regex_NoCase), 1);
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  EXPECT_TRUE(IsCsvFilterProjectionActive(s));
  EXPECT_EQ(TableModeOf(s).CsvFilterRowCount, 3999);
  EXPECT_EQ(ViewRows(s, 2), (std::vector<int64_t>{3, 6}));
  EXPECT_EQ(status_.rfind(u"CSV filter: matched 3999 rows.", 0), 0u);
}

TEST_F(CsvColumnFilter, FromTwelveThousandRowsAWorkerStagesTheResult) {
  EditorSession* s = Active(FixtureA(12000));
  const int64_t generation = s->language.requestGeneration;
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", Regex_NoCase), 1);
  // Columns are counted from 0 in the call and from 1 in the status text, so column 1 is reported
  // as column 2.
  EXPECT_EQ(status_, u"CSV filter: running for column 2.");
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 1);
  EXPECT_GT(s->language.requestGeneration, generation);
  EXPECT_FALSE(IsCsvFilterProjectionActive(s));  // the rows show as before meanwhile
  WaitForFilter(s);
  EXPECT_TRUE(Saw(u"CSV filter: 100%"));
  EXPECT_EQ(status_, kMatched4000);
  // The end of the run only stages the rows. The view changes at the publish step below, although
  // the status already reports the matches.
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 1);
  EXPECT_EQ(PublishStagedSessionResults(s), 1);
  EXPECT_TRUE(IsCsvFilterProjectionActive(s));
  EXPECT_EQ(TableModeOf(s).CsvFilterRowCount, 4000);
  EXPECT_EQ(ViewRows(s, 2), (std::vector<int64_t>{3, 6}));
  // Document row 3 is view row 0 and row 6 is view row 1, so the published inverse map agrees with
  // the forward one.
  EXPECT_EQ(CsvFilterDocRowToViewRow(s, 6), 1);
}

TEST_F(CsvColumnFilter, OverASortTheMatchesKeepItsOrder) {
  EditorSession* s = Active(u"id,state,score\nr1,ok,9\nr2,error,8\nr3,error,5\nr4,ok,3\nr5,error,1");
  // Scores ascending give document rows 5, 4, 3, 2, 1 below the header. Keeping only the error
  // rows leaves 5, 3, 2, whereas document order would give 2, 3, 5.
  ASSERT_EQ(BeginAsyncCsvSort(s, 2, 1, 0), 1);
  for (int i = 0; i < 20000 && G_CsvSortProgress.active; ++i) {
    DispatchPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The sort is staged like a filter result, so it has to be published before the launch for the
  // filter to start from the sorted order.
  ASSERT_EQ(PublishStagedSessionResults(s), 1);
  ASSERT_EQ(ViewRows(s, 3), (std::vector<int64_t>{0, 5, 4}));
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", 0), 1);
  EXPECT_EQ(ViewRows(s, 3), (std::vector<int64_t>{5, 3, 2}));
  ResetCsvColumnFilter(s, 1);
  EXPECT_FALSE(IsCsvFilterProjectionActive(s));
  EXPECT_EQ(ViewRows(s, 3), (std::vector<int64_t>{0, 5, 4}));
}

TEST_F(CsvColumnFilter, RefusalsSayWhy) {
  EditorSession* s = Active(u"a,b,c\n1,2,3");
  TableModeOf(s).CsvGridColumnCount = 3;
  int boxes = 0;
  Document_Core::G_DocumentHooks.messageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    // Counts a box only when both its title and its text match, so a different message leaves the
    // count at 0 and fails the check.
    boxes += title == kCsvFilterBoxTitle && text == kCsvFilterInvalidPattern;
    return 1;
  };
  EXPECT_EQ(LaunchCsvColumnFilter(s, 1, u"[x", 0), 0);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(LaunchCsvColumnFilter(s, 1, u"", 0), 0);
  // With three columns the valid indexes are 0 to 2, so index 3 is the first one refused.
  EXPECT_EQ(LaunchCsvColumnFilter(s, 3, u"x", 0), 0);
  EXPECT_EQ(status_, u"CSV filter: column out of range (1-3).");
  EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0);
  s->largeFile.largeFileMode = 1;
  s->largeIndex.open.store(1);
  EXPECT_EQ(LaunchCsvColumnFilter(s, 1, u"x", 0), 0);
  // The mapped-file flags are put back before the check, so teardown meets an ordinary session
  // even if the check fails.
  s->largeFile.largeFileMode = 0;
  s->largeIndex.open.store(0);
  EXPECT_EQ(status_, u"CSV filter: unavailable in read-only mapped mode.");
}

TEST_F(CsvColumnFilter, AColumnPastTheGridIsLookedForInTheFirstLines) {
  std::u16string text = u"a\n";
  // With the header these make 99,999 lines, so "p,q" is the 100,000th line (row 99,999 counted
  // from 0) and "r,s,t" comes right after it. The two rows sit on either side of the reading
  // limit.
  for (int i = 0; i < 99998; ++i) text += u"x\n";
  EditorSession* s = Active(text + u"p,q\nr,s,t\n");
  TableModeOf(s).CsvGridColumnCount = 1;
  EXPECT_EQ(LaunchCsvColumnFilter(s, 1, u"q", 0), 1);  // line 99,999 has it
  // The launch widens the grid to the column it found, which is why the next refusal names the
  // range 1-2.
  EXPECT_EQ(TableModeOf(s).CsvGridColumnCount, 2);
  ResetCsvColumnFilter(s, 1);
  EXPECT_EQ(LaunchCsvColumnFilter(s, 2, u"t", 0), 0);  // only line 100,001 has it: not read
  EXPECT_EQ(status_, u"CSV filter: column out of range (1-2).");
}

TEST_F(CsvColumnFilter, APatternTooComplexInstallsNothing) {
  std::u16string text;
  // Thirty a's can be split among the nested repeats in about half a billion ways, and the b
  // before the line end makes each of them fail. A backtracking matcher therefore reaches its
  // limit on such a cell.
  for (int i = 0; i < 11998; ++i) text += u"x," + std::u16string(30, u'a') + u"b\n";
  EditorSession* s = Active(text);
  EXPECT_EQ(LaunchCsvColumnFilter(s, 1, u"(a+)+$", 0), 0);
  EXPECT_EQ(status_, u"CSV filter: pattern too complex.");
  EXPECT_FALSE(IsCsvFilterProjectionActive(s));
  EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0);
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  EXPECT_FALSE(TableModeOf(s).CsvFilterPatterns.empty());  // kept for the dialog

  text += u"x,y\nx,y\n";  // 12,000 rows (the end after the last line break is none): the worker meets the same limit
  EditorSession* big = Active(text);
  // The launch succeeds here because the limit is met later on the worker. The failure arrives as
  // an event, while the inline run above could return 0 itself.
  ASSERT_EQ(LaunchCsvColumnFilter(big, 1, u"(a+)+$", 0), 1);
  WaitForFilter(big);
  EXPECT_EQ(status_, u"CSV filter: pattern too complex.");
  EXPECT_EQ(TableModeOf(big).CsvFilterActive, 0);
  EXPECT_EQ(TableModeOf(big).PendingFilterReady, 0);
}

TEST_F(CsvColumnFilter, AFindDuringARunCancelsItAndASortMayStart) {
  EditorSession* s = Active(FixtureA(60000));
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", Regex_NoCase), 1);
  // Moving the request on makes the run stale without touching its stop flag. The next call finds
  // such runs and stops them.
  StampSessionRequest(s);  // what a find started in the tab does
  StopStaleCsvFilterRuns();
  WaitForFilter(s);
  EXPECT_EQ(status_, u"CSV filter: canceled.");
  EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0);
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 0);
  EXPECT_FALSE(IsCsvFilterProjectionActive(s));
  // Accepting the sort shows that the canceled run left nothing behind that blocks other work on
  // the table.
  EXPECT_EQ(BeginAsyncCsvSort(s, 0, 1, 0), 1);
}

TEST_F(CsvColumnFilter, EscStopsARun) {
  EditorSession* s = Active(FixtureA(60000));
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", Regex_NoCase), 1);
  // Here the test stamps no new request: the stop alone must end the run as canceled and leave no
  // rows staged.
  StopCsvFilterRun(s);
  WaitForFilter(s);
  EXPECT_EQ(status_, u"CSV filter: canceled.");
  EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0);
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 0);
}

TEST_F(CsvColumnFilter, AfterAnEditDuringARunNoOldRowIsShown) {
  EditorSession* s = Active(FixtureA(60000));
  ASSERT_EQ(LaunchCsvColumnFilter(s, 1, u"error", Regex_NoCase), 1);
  // Holding a reference of its own lets the test read this run's flag after the reset, whatever
  // the session then does with its pointer.
  const std::shared_ptr<std::atomic<int>> stop = TableModeOf(s).CsvFilterStop;
  const int64_t generation = s->language.requestGeneration;
  // The new first line moves the old rows down by one, so row 3 of an old result would now show
  // "2,ok,20", which is no match.
  Document_Core::InsertText(s->text, 0, u"0,Error,0\n");
  ++s->serials.textRevision;
  ResetCsvColumnFilter(s, 0);  // what an edit does
  EXPECT_EQ(stop->load(), 1);
  EXPECT_GT(s->language.requestGeneration, generation);
  // Waits for the workers themselves and not for the session's running flag, so that a late result
  // has been posted and handled before the checks.
  for (int i = 0; i < 2000 && RunningWorkerCount(); ++i) {
    DispatchPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  DispatchPendingEvents();
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 0);
  EXPECT_EQ(PublishStagedSessionResults(s), 0);
  EXPECT_FALSE(IsCsvFilterProjectionActive(s));
  EXPECT_NE(status_, kMatched4000);
}

}  // namespace
