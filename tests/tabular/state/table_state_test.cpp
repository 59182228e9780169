// The table mode's per-tab record: made on first use, answering the core's questions about a
// tab (a tab without one answers as a new record would, and gets none made), reset in place with
// its session, and freeing what it owns when its session goes.
#include "tabular/state/filter_run_stop.h"
#include "tabular/state/table_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/document/background/worker_results.h"
#include "core/document/session/command_available.h"
#include "core/document/session/table_mode_slots.h"
#include "core/work/background_op.h"
#include "tests/support/session_fixture.h"

namespace {

// Gives each test a session from the base fixture and takes the program-wide hooks down after it.
// The base tears down first, while the test's hooks are still set. Several hooks capture locals of
// their test by reference, so they must not stay behind for the next one.
class TableStateTest : public QuorvexTest::SessionFixture {
 protected:
  void TearDown() override {
    SessionFixture::TearDown();
    G_TableStateHooks = TableStateHooks{};
  }
  // Find looks without creating, whereas TableModeOf(session_) makes the record on first use and
  // would falsify this very check.
  bool HasRecord() const { return TableModeOf.Find(session_) != nullptr; }
};

// The order matters: the record is looked for last, so any call above that made one while
// answering shows up here.
TEST_F(TableStateTest, ATabWithoutARecordAnswersAsATableLessTabAndGetsNoneMade) {
  EXPECT_EQ(CommandUnavailableReason(u"Sort Lines", session_, 0), u"");
  EXPECT_EQ(CanScriptEditSession(session_), 1);
  ASSERT_NE(G_TableModeSlots.hasHiddenColumns, nullptr);  // filled when the library loaded
  EXPECT_EQ(G_TableModeSlots.hasHiddenColumns(session_), 0);
  EXPECT_EQ(G_TableModeSlots.delimiter(session_), u"");
  StopCsvFilterRun(session_);
  StopStaleCsvFilterRuns();
  EXPECT_FALSE(HasRecord());
}

TEST_F(TableStateTest, TheCoreReadsTheModesTheRecordHolds) {
  // This call creates the record. The reference stays good for the rest of the test, so setting
  // fields through t changes what the core reads.
  TableState& t = TableModeOf(session_);
  EXPECT_TRUE(HasRecord());
  EXPECT_EQ(&TableModeOf(static_cast<const EditorSession*>(session_)), &t);
  t.CsvTableMode = 1;
  EXPECT_EQ(CommandUnavailableReason(u"Sort Lines", session_, 0), u": unavailable in CSV table mode.");
  EXPECT_EQ(CommandUnavailableReason(u"Copy", session_, 1), u"");
  // Sort Lines is refused in table mode while Copy stays available, so the reason depends on the
  // command and not on the mode alone.
  t.JsonGridMode = 1;
  EXPECT_EQ(CanScriptEditSession(session_), 0);
  t.CsvHiddenColumns[2] = 1;
  t.CsvDelimiter = u";";
  EXPECT_EQ(G_TableModeSlots.hasHiddenColumns(session_), 1);
  EXPECT_EQ(G_TableModeSlots.delimiter(session_), u";");
  G_TableModeSlots.forgetHiddenColumns(session_);
  EXPECT_TRUE(t.CsvHiddenColumns.empty());
}

// The same address after the reset means that references taken earlier stay valid. The sort column
// returns to -1 and the grid view to 1, so a reset restores the initial values and does not merely
// zero the fields.
TEST_F(TableStateTest, AResetKeepsTheRecordWhereItIsWithItsDefaultValues) {
  TableState& t = TableModeOf(session_);
  t.CsvTableMode = 1;
  t.CsvSortColumn = 3;
  t.CsvDelimiter = u"\t";
  t.CsvRowCache[4].text = u"a,b";
  ResetEditorSession(session_);
  EXPECT_EQ(&TableModeOf(session_), &t);
  EXPECT_EQ(t.CsvTableMode, 0);
  EXPECT_EQ(t.CsvSortColumn, -1);
  EXPECT_EQ(t.CsvGridView, 1);
  EXPECT_EQ(t.CsvDelimiter, u"");
  EXPECT_TRUE(t.CsvRowCache.empty());
}

TEST_F(TableStateTest, FreeingTheSessionFreesWhatTheRecordOwns) {
  std::vector<EditorSession*> gridsFreed;
  std::vector<void*> comparesFreed;
  std::vector<int64_t> gadgetsFreed;
  std::vector<CsvExportJob*> exportsCanceled;
  G_TableStateHooks.freeGrids = [&](EditorSession* s) { gridsFreed.push_back(s); };
  G_TableStateHooks.freeCsvCompare = [&](void* lookup) { comparesFreed.push_back(lookup); };
  G_TableStateHooks.freeGadget = [&](int64_t gadget) { gadgetsFreed.push_back(gadget); };
  G_TableStateHooks.markExportJobCanceled = [&](CsvExportJob* job) { exportsCanceled.push_back(job); };
  // Only the address matters: the record keeps it as an untyped pointer and the hook gets it back
  // unchanged.
  int compare = 0;
  CsvExportJob job;
  TableState& t = TableModeOf(session_);
  t.csvCompareResult = &compare;
  t.CsvEditModeActive = 1;
  t.CsvEditGadgetID = 77;
  t.CsvRunningExportJob = &job;
  EditorSession* s = session_;
  // The fixture must not hold the session once it is destroyed, so its pointer is cleared first
  // and the local copy is used for the checks.
  session_ = nullptr;
  DestroyEditorSession(s);
  EXPECT_EQ(gridsFreed, std::vector<EditorSession*>{s});
  EXPECT_EQ(comparesFreed, std::vector<void*>{&compare});
  EXPECT_EQ(gadgetsFreed, std::vector<int64_t>{77});
  EXPECT_EQ(exportsCanceled, std::vector<CsvExportJob*>{&job});
  // Freeing the session both calls the hook and sets the job's own flag; the job itself belongs to
  // this test and is still there to be read.
  EXPECT_EQ(job.canceled.load(), 1);
}

// No TableModeOf call is made here, so there is no record, and destroying the session must neither
// call the hooks nor create one on the way.
TEST_F(TableStateTest, ASessionWithoutARecordFreesNothingOfTheTable) {
  int calls = 0;
  G_TableStateHooks.freeGrids = [&](EditorSession*) { ++calls; };
  G_TableStateHooks.freeGadget = [&](int64_t) { ++calls; };
  EditorSession* s = session_;
  session_ = nullptr;
  DestroyEditorSession(s);
  EXPECT_EQ(calls, 0);
}

}  // namespace
