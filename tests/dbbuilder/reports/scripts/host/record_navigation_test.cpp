// Moving between records and making, copying and deleting them from scripts, over a real table
// of ten rows and a recording form or list.
#include <gtest/gtest.h>

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/reports/scripts/host/host_records.h"
#include "tests/dbbuilder/data/statement_trace.h"
#include "tests/dbbuilder/reports/scripts/host/host_run_fixture.h"

using namespace HostRunTest;

namespace {

// Checks moving between records and making, copying and deleting them, by the row the view ends
// on, the calls it recorded and the rows left in the table. Some tests call DbbHostDbGoToRecord
// directly on a handle from FormHost; the others run scripts as a form or list run. Rows count
// from 0 and ids from 1, so in the table's first order row 2 holds id 3.
class RecordNavigationTest : public HostRunFixture {
 protected:
  // A form run's handle over the fixture's form, as the runner builds it.
  DbbScriptHost FormHost() {
    DbbScriptHost h;
    h.marker = kDbbHostMarker;
    h.active = 1;
    // The handle only borrows the form and the table source; the fixture frees the source in
    // TearDown, so the handle must not outlive the test.
    h.form = &view;
    h.tableSource = view.ts;
    return h;
  }
};

TEST(GoToRecordRow, TargetsOnTenRows) {
  struct Case {
    std::u16string target;
    int64_t current, row;
  };
  // Numbers are rows counted from 0 and stop at the last one: "999" and even a number too big for
  // int64 give 9. Leading digits are enough, so "2.9" gives 2 and "4x" gives 4, yet "00" is
  // refused although "0" is not. -1 means there is no such target.
  const Case cases[] = {
      {u"first", 5, 0},  {u"last", 5, 9},   {u"next", 9, 9},  {u"next", 3, 4},     {u"prev", 0, 0},
      {u"previous", 4, 3}, {u"3", 0, 3},    {u"0", 7, 0},     {u"00", 7, -1},      {u"-1", 7, -1},
      {u"abc", 7, -1},   {u"999", 0, 9},    {u"2.9", 0, 2},   {u"4x", 0, 4},       {u"", 0, -1},
      {u"99999999999999999999999", 0, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DbbGoToRecordRow(c.target, c.current, 10), c.row) << U8(c.target) << " from " << c.current;
  EXPECT_EQ(DbbGoToRecordRow(u"first", 0, 0), -1);
}

TEST_F(RecordNavigationTest, GoToRecordInAFormRun) {
  DbbScriptHost h = FormHost();
  view.row = 9;
  // At the last row "next" still succeeds and loads the same row again.
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "next", 0), 1);
  EXPECT_EQ(view.row, 9);
  view.row = 0;
  EXPECT_EQ(DbbHostDbGoToRecord(&h, " PREVIOUS ", 0), 1);
  EXPECT_EQ(view.row, 0);
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "3", 0), 1);
  EXPECT_EQ(view.row, 3);
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "00", 0), 0);
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "-1", 0), 0);
  EXPECT_EQ(view.row, 3);
  EXPECT_EQ(DbbHostDbGoToRecord(&h, nullptr, 0), 1);  // "first"
  EXPECT_EQ(view.row, 0);
  // Six calls made four loads: the refused "00" and "-1" never reached the form.
  EXPECT_EQ(Calls(), "load 9; load 0; load 3; load 0");
}

TEST_F(RecordNavigationTest, GoToRecordById) {
  DbbScriptHost h = FormHost();
  // In this order the row is 10 minus the id, so a row number cannot be mistaken for an id.
  view.ts->DbbTableSource_SortByColumn(0, 2);  // id descending: rowid 3 is row 7
  {
    // The trace covers only this block, to show that id 0 is refused before any SQL runs.
    Trace trace(file->db);
    EXPECT_EQ(DbbHostDbGoToRecord(&h, "by_id", 0), 0);
    EXPECT_TRUE(trace.statements.empty()) << trace.statements.front();
  }
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "by_id", 3), 1);
  EXPECT_EQ(view.row, 7);
  EXPECT_EQ(DbbHostDbGoToRecord(&h, "by_id", 44), 0);
  EXPECT_EQ(view.row, 7);
  DbbScriptHost none;
  EXPECT_EQ(DbbHostDbGoToRecord(nullptr, "first", 0), 0);
  EXPECT_EQ(DbbHostDbGoToRecord(&none, "first", 0), 0);  // no rows without a table source
}

TEST_F(RecordNavigationTest, AListRunCountsFromItsOwnRow) {
  EXPECT_EQ(Run("db.goToRecord('next'); db.goToRecord('next');", true, 4), 1);
  // Both calls count from row 4, the row the run was started for, so the second selects 5 again
  // and not 6.
  EXPECT_EQ(Calls(), "select 5; draw; select 5; draw");
}

TEST_F(RecordNavigationTest, NewAndDuplicateShowTheNewRow) {
  EXPECT_EQ(Out("globals.set('out', db.newRecord() + ' ' + record.getId());"), "1 -1");
  EXPECT_EQ(Calls(), "load 10");
  EXPECT_EQ(DbbTableSource_RowCount(view.ts), 11);
  // Dropping the unsaved row brings the count back to ten, so the duplicate lands on row 10 too.
  view.ts->DbbTableSource_DiscardRow(10);
  view.calls.clear();
  view.row = 2;
  EXPECT_EQ(Out("globals.set('out', String(db.duplicateRecord()));"), "1");
  EXPECT_EQ(Calls(), "load 10");
  // Row 2 holds id 3, so the copy carries the name n3.
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(10, 1)), "n3");
}

TEST_F(RecordNavigationTest, NewChildAndFormDeleteGoToTheForm) {
  // The 7 is what the fixture's form answers, handed to the script unchanged.
  EXPECT_EQ(Out("globals.set('out', db.newChildRecord(true) + ' ' + db.deleteRecord(true));"), "7 1");
  EXPECT_EQ(Calls(), "add related 1; delete 1");
  EXPECT_EQ(Out("globals.set('out', String(db.newChildRecord()));", true), "0");  // no form in a list run
}

TEST_F(RecordNavigationTest, ListDeleteAsksOnlyWhereSomeoneCanAnswer) {
  // With no open window the question cannot be put, and the delete is refused instead of going
  // ahead unasked.
  view.windowOpen = false;
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(true)));", true, 2), "0");
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items"), 10);
  EXPECT_TRUE(boxes.empty());

  view.windowOpen = true;
  answerYes = false;
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(true)));", true, 2), "0");
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items"), 10);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "ask Delete Record: Are you sure you want to delete this record?");

  answerYes = true;
  view.calls.clear();
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(true)));", true, 2), "1");
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items WHERE id = 3"), 0);
  EXPECT_EQ(DbbTableSource_RowCount(view.ts), 9);
  // The selection stays on row 2, which now holds the record that followed the deleted one.
  EXPECT_EQ(Calls(), "select 2; draw");
  // The last row: the row shown afterwards is the new last one.
  view.calls.clear();
  // Nine rows are left, so row 8 is the last. After the delete eight remain, the selection moves
  // to 7, and row 8 no longer exists for the next call.
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(false)));", true, 8), "1");
  EXPECT_EQ(Calls(), "select 7; draw");
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(false)));", true, 8), "0");  // past the end
}

TEST_F(RecordNavigationTest, ARefusedDeleteKeepsTheRowAndSaysWhy) {
  ASSERT_EQ(DbExec(file->db, u"CREATE TRIGGER keep BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'items are kept'); END;"),
            0);
  // The staged edit is there to show that a delete refused by the database also keeps unsaved
  // changes and the dirty mark.
  ASSERT_EQ(view.ts->DbbTableSource_SetCell(1, 1, u"edited", nullptr), 1);
  EXPECT_EQ(Out("globals.set('out', db.deleteRecord(false) + ' ' + db.getLastError());", true, 1), "0 items are kept");
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items"), 10);
  EXPECT_EQ(view.ts->DbbTableSource_IsRowDirty(1), 1);
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(1, 1)), "edited");
  // A success afterwards empties the text.
  EXPECT_EQ(Out("db.goToRecord('first'); db.showAll(); globals.set('out', '[' + db.getLastError() + ']');", true, 1),
            "[]");
}

TEST_F(RecordNavigationTest, DeletingAPendingNewRowRunsNoSql) {
  const int64_t row = view.ts->DbbTableSource_NewRecord(u"", u"", 0, 0);
  ASSERT_EQ(row, 10);
  // The trace starts after the row is made, so it sees only what the delete does. The row exists
  // only in the table source, and dropping it there is enough.
  Trace trace(file->db);
  EXPECT_EQ(Out("globals.set('out', String(db.deleteRecord(false)));", true, row), "1");
  EXPECT_EQ(trace.Find("DELETE"), "<none>");
  EXPECT_EQ(view.ts->DbbTableSource_IsNewRowPending(), 0);
  EXPECT_EQ(QueryInt(file->db, "SELECT count(*) FROM items"), 10);
}

}  // namespace
