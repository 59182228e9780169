// Tables whose rows DB Builder may or may not address by their rowid, opened from a file on disk,
// chosen in the window's table list and edited with the window's keys; what stays in the file is
// read back with SQLite.
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/dbbuilder/ui/grid/dbb_grid_fixture.h"

namespace {

using namespace Dbb;

// Adds a reading of the table through SQL that names no rowid, so the check does not rest on the
// row addressing under test.
class DbbGridRowidTables : public DbbGridTest::DbbGridFixture {
 protected:
  // The inner query sorts by name, so the text does not depend on rowid order; the three names
  // used here are also in alphabetical order, which gives "first,second,third" while no row is
  // gone.
  std::u16string Names() const {
    std::u16string out;
    DbStatement st(G_DbbDatabase, u"SELECT group_concat(name, ',') FROM (SELECT name FROM t ORDER BY name);");
    if (st.Row()) out = DbColumnText(st.get(), 0);
    return out;
  }
};

struct RowidCase {
  // The name column has to be declared last: the test finds it as the column count minus one.
  const char16_t* table;  // table t with the rows first, second and third, in that rowid order
  bool shown;             // false: the window shows no rows of it but the reason
  // Compared only for a refused table, so it stays empty where shown is true.
  const char* why;        // the start of the refusal
};

// Where a column named rowid is not a key, two rows share its value 1.
const RowidCase kCases[] = {
    {u"CREATE TABLE t (rowid INTEGER, name TEXT);"
     u"INSERT INTO t VALUES (1, 'first'), (1, 'second'), (2, 'third');",
     false, "Table 't' has a column named rowid that hides the rowid"},
    {u"CREATE TABLE t (ROWID TEXT, name TEXT);"
     u"INSERT INTO t VALUES ('1', 'first'), ('1', 'second'), ('x', 'third');",
     false, "Table 't' has a column named rowid that hides the rowid"},
    {u"CREATE TABLE t (rowid INTEGER PRIMARY KEY DESC, name TEXT);"
     u"INSERT INTO t VALUES (5, 'first'), (6, 'second'), (7, 'third');",
     false, "Table 't' has a column named rowid that hides the rowid"},
    {u"CREATE TABLE t (id INTEGER, rowid INTEGER, name TEXT, PRIMARY KEY (id, rowid));"
     u"INSERT INTO t VALUES (1, 1, 'first'), (2, 1, 'second'), (1, 2, 'third');",
     false, "Table 't' has a column named rowid that hides the rowid"},
    {u"CREATE TABLE t (rowid TEXT PRIMARY KEY, name TEXT) WITHOUT ROWID;"
     u"INSERT INTO t VALUES ('a', 'first'), ('b', 'second'), ('c', 'third');",
     false, "Table 't' is a WITHOUT ROWID table"},
    {u"CREATE TABLE t (rowid INTEGER PRIMARY KEY, name TEXT);"
     u"INSERT INTO t VALUES (5, 'first'), (6, 'second'), (7, 'third');",
     true, ""},
    {u"CREATE TABLE t (\"RowId\" integer PRIMARY KEY, name TEXT);"
     u"INSERT INTO t VALUES (5, 'first'), (6, 'second'), (7, 'third');",
     true, ""},
    {u"CREATE TABLE t (oid TEXT, _rowid_ INTEGER, name TEXT);"
     u"INSERT INTO t VALUES ('1', 1, 'first'), ('1', 1, 'second'), ('2', 2, 'third');",
     true, ""},
    {u"CREATE TABLE t (id INTEGER, name TEXT);"
     u"INSERT INTO t VALUES (1, 'first'), (1, 'second'), (2, 'third');",
     true, ""},
};

// Each case gets its own window and database, and the same delete key is pressed whether the table
// is shown or refused; only the expected outcome differs.
TEST_F(DbbGridRowidTables, ATableIsShownAndEditedByItsRowsOrRefusedWithTheReason) {
  for (const RowidCase& c : kCases) {
    SCOPED_TRACE(Utf16ToUtf8(c.table));
    // Table a gives the window something else to open on, so t is loaded by the choice in the list
    // and not by opening the database.
    ASSERT_TRUE(OpenWindow(u"CREATE TABLE a (x TEXT); INSERT INTO a VALUES ('x');" + std::u16string(c.table)));
    const int combo = int(session()->table_combo);
    ASSERT_EQ(Ui::GetGadgetText(combo), u"a");
    // Counted before the choice, to show that a refusal adds no message: the reason is left in the
    // source's error text and drawn on the canvas.
    const size_t before = Messages().size();
    Ui::SetGadgetState(combo, 1);  // t
    Pump();
    DbbGridContext* g = grid();
    ASSERT_EQ(DbbTableSource_TableName(g->Source), u"t");
    EXPECT_EQ(Messages().size(), before);
    if (!c.shown) {
      EXPECT_EQ(DbbTableSource_ColumnCount(g->Source), 0);
      EXPECT_EQ(GridRowCount(g), 0);
      // rfind from position 0 can match only at the start, so this tests a prefix and the message
      // may go on after it.
      EXPECT_EQ(Utf16ToUtf8(DbbTableSource_LastErrorText(g->Source)).rfind(c.why, 0), 0u)
          << Utf16ToUtf8(DbbTableSource_LastErrorText(g->Source));
      RefreshGrid(g);
      const int shot = Grab();
      EXPECT_TRUE(HasPixelBrighterThan(shot, 20, int(g->RowHeight) + 20, 300, 16, 200)) << "the reason is drawn";
      Ui::FreeImage(shot);
      // With a Yes waiting, an unchanged table cannot be put down to an unanswered confirmation.
      Answer(Ui::Answer_Yes);
      Key(Ui::VK_Delete | Ui::KeyCtrl);
      EXPECT_EQ(Names(), u"first,second,third") << "nothing deleted";
    } else {
      ASSERT_EQ(GridRowCount(g), 3);
      // For the table with oid, _rowid_ and name, three columns give index 2.
      const int64_t name = int64_t(DbbTableSource_ColumnCount(g->Source)) - 1;
      EXPECT_EQ(DbbTableSource_CellText(g->Source, 0, name), u"first");
      EXPECT_EQ(DbbTableSource_CellText(g->Source, 1, name), u"second");
      EXPECT_EQ(DbbTableSource_CellText(g->Source, 2, name), u"third");
      ClickCell(0, name);
      Answer(Ui::Answer_Yes);
      Key(Ui::VK_Delete | Ui::KeyCtrl);
      // In the last case first and second both have id 1, so a delete by that value would leave
      // only third.
      EXPECT_EQ(Names(), u"second,third") << "one record deleted, the one shown";
      EXPECT_EQ(DbbTableSource_CellText(g->Source, 0, name), u"second");
    }
    // The windows go before the connection and the connection before the file, since the next case
    // builds its database under the same name.
    Dbb::CloseAllDbbWindows(0);
    Dbb::CloseDbbSessionDatabase();
    unlink((dir_ + "/grid.sqlite").c_str());
    // A refused table may leave its Yes unused, and it must not answer a question in the next
    // case.
    answers_.clear();
  }
}

// Here t is the only table, so the refusal comes while the database opens, without a choice in the
// list; OpenWindow must still succeed and leave a grid to draw the reason.
TEST_F(DbbGridRowidTables, ARefusedTableOpenedFirstShowsTheReasonToo) {
  ASSERT_TRUE(OpenWindow(u"CREATE TABLE t (rowid INTEGER, name TEXT); INSERT INTO t VALUES (1, 'a'), (1, 'b');"));
  DbbGridContext* g = grid();
  ASSERT_EQ(DbbTableSource_TableName(g->Source), u"t");
  EXPECT_EQ(GridRowCount(g), 0);
  RefreshGrid(g);
  const int shot = Grab();
  EXPECT_TRUE(HasPixelBrighterThan(shot, 20, int(g->RowHeight) + 20, 300, 16, 200)) << "the reason is drawn";
  Ui::FreeImage(shot);
}

}  // namespace
