// The column filter's own worker events: a result for the session's current request is staged and
// ends the run, a result of an older request ends its run as canceled, and progress is shown.
#include "tabular/editor/filter/csv_filter_events.h"

#include <gtest/gtest.h>

#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tests/tabular/editor/grid/editor_grid_fixture.h"
#include "tabular/state/table_state.h"

namespace {

using GridTest::EditorGridFixture;

// Twelve lines give document rows 0 to 11, so the rows 4 and 9 used in the results exist.
const std::u16string kTwelveRows = u"id\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11";

// Feeds hand-made results and progress to the event handlers without starting a worker. Each test
// sets the session's run fields itself, as they would stand during a run.
class CsvFilterEvents : public EditorGridFixture {
 protected:
  void SetUp() override {
    EditorGridFixture::SetUp();
    G_ActiveTab = &tab_;
    G_StatusMessage.clear();
    // The handlers have to be registered before a test posts anything, or the dispatch would have
    // nothing to pass the filter's events to.
    RegisterCsvFilterEvents();
  }
  void TearDown() override {
    // Drops events a failed test may have left queued, so they cannot reach the next test's
    // session.
    DiscardHeadlessWorkerEvents();
    G_StatusMessage.clear();
    G_ActiveTab = nullptr;
    EditorGridFixture::TearDown();
  }
  EditorSession* Active(const std::u16string& text) {
    EditorSession* s = Table(text);
    tab_.activeSession = s;
    return s;
  }
  // A finished run's result for the session's request `stamp`, matching document rows 4 and 9.
  static std::unique_ptr<CsvFilterResult> Matched(const SessionRequestStamp& stamp, int status) {
    auto r = std::make_unique<CsvFilterResult>();
    r->stamp = stamp;
    r->status = status;
    r->matchedRows = 2;
    r->rowMap = {4, 9};
    return r;
  }
};

TEST_F(CsvFilterEvents, AResultForTheCurrentRequestIsStagedAndEndsTheRun) {
  EditorSession* s = Active(kTwelveRows);
  const SessionRequestStamp stamp = StampSessionRequest(s);
  TableModeOf(s).CsvFilterRunning = 1;
  // The run's generation equals both the result's stamp and the session's current request, which
  // is the case where rows may be staged.
  TableModeOf(s).CsvFilterRunGeneration = stamp.generation;
  PostWorkerResult(Event_CsvFilterDone, Matched(stamp, kCsvFilterCompleted));
  DispatchPendingEvents();
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 1);
  EXPECT_EQ(TableModeOf(s).PendingFilterRowCount, 2);
  EXPECT_EQ(G_StatusMessage,
            u"CSV filter: matched 2 rows. [Ctrl+Shift+P \u2192 'CSV: Copy Active Column Filter as CLI Command']");
}

TEST_F(CsvFilterEvents, EachEndOfARunHasItsText) {
  struct Case {
    int status;
    std::u16string text;
  } cases[] = {{kCsvFilterTooComplex, u"CSV filter: pattern too complex."},
               {kCsvFilterFailed, u"CSV filter: failed to apply."},
               {0, u"CSV filter: canceled."}};
  for (const Case& c : cases) {
    EditorSession* s = Active(kTwelveRows);
    const SessionRequestStamp stamp = StampSessionRequest(s);
    TableModeOf(s).CsvFilterRunning = 1;
    // Set beforehand so that the check below proves the handler cleared it.
    TableModeOf(s).CsvFilterActive = 1;
    PostWorkerResult(Event_CsvFilterDone, Matched(stamp, c.status));
    DispatchPendingEvents();
    EXPECT_EQ(G_StatusMessage, c.text) << c.status;
    EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0) << c.status;
    EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0) << c.status;  // no rows shown: the sort may run
    EXPECT_EQ(TableModeOf(s).PendingFilterReady, 0) << c.status;
  }
}

// A result of an older request ends the run it belongs to, as a canceled run does; it ends no newer run.
TEST_F(CsvFilterEvents, AResultOfAnOlderRequestEndsOnlyItsOwnRun) {
  EditorSession* s = Active(kTwelveRows);
  const SessionRequestStamp older = StampSessionRequest(s);
  TableModeOf(s).CsvFilterRunning = 1;
  TableModeOf(s).CsvFilterActive = 1;
  TableModeOf(s).CsvFilterRunGeneration = older.generation;
  // The session's request is now newer than the result, but the run's generation still equals the
  // result's stamp. The result thus ends this run, yet its rows are not staged.
  StampSessionRequest(s);  // e.g. a find moved the session on
  PostWorkerResult(Event_CsvFilterDone, Matched(older, kCsvFilterCompleted));
  DispatchPendingEvents();
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 0);
  EXPECT_EQ(TableModeOf(s).CsvFilterActive, 0);
  EXPECT_EQ(TableModeOf(s).PendingFilterReady, 0);
  EXPECT_EQ(G_StatusMessage, u"CSV filter: canceled.");

  const SessionRequestStamp oldest = older;
  const SessionRequestStamp running = StampSessionRequest(s);
  TableModeOf(s).CsvFilterRunning = 1;
  // Now the run belongs to a newer request than the result that arrives, so the run must go on.
  TableModeOf(s).CsvFilterRunGeneration = running.generation;
  // A marker text: any status written for the late result would replace it.
  G_StatusMessage = u"kept";
  PostWorkerResult(Event_CsvFilterDone, Matched(oldest, kCsvFilterCompleted));
  DispatchPendingEvents();
  EXPECT_EQ(TableModeOf(s).CsvFilterRunning, 1);
  EXPECT_EQ(G_StatusMessage, u"kept");
}

TEST_F(CsvFilterEvents, ProgressIsShownClampedAndStopsRunsWhoseSessionMovedOn) {
  EditorSession* s = Active(kTwelveRows);
  TableModeOf(s).CsvFilterRunning = 1;
  TableModeOf(s).CsvFilterRunGeneration = StampSessionRequest(s).generation;
  TableModeOf(s).CsvFilterStop = std::make_shared<std::atomic<int>>(0);
  // The event carries a percentage and no request stamp. Whether a run is stale is seen from the
  // session, by its run generation differing from its current request.
  EXPECT_EQ(HandleWorkerEvent({Event_CsvFilterProgress, 0, 42}), 1);
  EXPECT_EQ(G_StatusMessage, u"CSV filter: 42%");
  EXPECT_EQ(TableModeOf(s).CsvFilterStop->load(), 0);
  StampSessionRequest(s);
  // 250 is shown as 100%. The same event also raises the stop flag, because the stamp above moved
  // the session past the run; the first event left the flag at 0 while the two generations were
  // equal.
  HandleWorkerEvent({Event_CsvFilterProgress, 0, 250});
  EXPECT_EQ(G_StatusMessage, u"CSV filter: 100%");
  EXPECT_EQ(TableModeOf(s).CsvFilterStop->load(), 1);
}

}  // namespace
