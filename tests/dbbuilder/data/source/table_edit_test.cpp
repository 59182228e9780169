// Editing through a table source: staged cells, the record commit with its optimistic check,
// new and duplicated records with auto-enter values and serials, and field options.
#include <gtest/gtest.h>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/field_types.h"
#include "dbbuilder/data/source/table_source.h"
#include "table_source_fixture.h"
#include "tests/dbbuilder/data/statement_trace.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// One fixed moment, in seconds: stamps made from it read 2024-05-06T07:08:09Z, and a test that
// adds 60 gets 07:09:09. Expected stamps and dates are written out from these fields, so changing
// them means changing those strings too.
const int64_t kToday = DateFromFields(2024, 5, 6, 7, 8, 9);

// A fixed clock, a known user and no globals slots; all put back afterwards.
class TableEditTest : public TableSourceTest {
 protected:
  // The stubbed clock makes date and stamp values predictable, and USERNAME supplies the name that
  // creator fields receive; the third argument of setenv replaces a value the environment already
  // has.
  void SetUp() override {
    G_DbbClock = [] { return kToday; };
    setenv("USERNAME", "tester", 1);
  }
  // The hooks are global and several tests install lambdas that capture their own locals by
  // reference. They must be cleared here, or the next test could call into a stack frame that is
  // gone. The base class is torn down last.
  void TearDown() override {
    G_DbbClock = nullptr;
    unsetenv("USERNAME");
    G_DbbGlobalsTransaction = DbbGlobalsTransactionSlots{};
    G_DbbAskYesNoCancel = nullptr;
    G_DbbMessageBox = nullptr;
    G_DbbIsWindowVisible = nullptr;
    TableSourceTest::TearDown();
  }
};

// Gives one field its settings row. The insert makes the row on the first call and is ignored on
// later ones, so repeated calls for a column add up instead of replacing each other. The text in
// sets goes into the SET list as it stands, so its values need their own SQL quotes. The tests
// call this before they open the source on the table.
void SetField(sqlite3* db, const std::string& table, const std::string& column, const std::string& sets) {
  DbExec(db, U16("INSERT OR IGNORE INTO _dbb_fields (field_id, table_name, column_name) VALUES ('f_" + table + "_" +
                 column + "', '" + table + "', '" + column + "');"));
  ASSERT_EQ(DbExec(db, U16("UPDATE _dbb_fields SET " + sets + " WHERE table_name = '" + table +
                           "' AND column_name = '" + column + "';")),
            kDbOk)
      << U8(DbErrorMessage(db));
}

// Reads the value behind a cell, not its formatted display, and with a staged edit that is the
// staged text. Columns are looked up by name so that a test does not depend on their order in the
// table.
std::string Text(DbbTableSource* ts, int64_t row, const std::string& column) {
  return U8(DbbTableSource_CellValue(ts, row, ColumnNamed(ts, column).Index));
}

}  // namespace

TEST_F(TableEditTest, StagingCellsAndErrors) {
  Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, s TEXT, g INTEGER GENERATED ALWAYS AS (n * 2));"
      "INSERT INTO t VALUES (1, 5, 'a'), (2, 6, 'b');");
  DbbTableSource* ts = Source(u"t");
  std::u16string message = u"kept";
  // Three refusals follow: a column that does not exist, a row past the two there are, and the
  // generated column g. Each returns 0 and leaves no staged value behind, unlike the value that
  // fails validation further down.
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 99, u"1", &message), 0);
  EXPECT_EQ(U8(message), "Invalid cell index");
  EXPECT_EQ(DbbTableSource_SetCell(ts, 5, 1, u"1", &message), 0);
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 3, u"1", &message), 0);
  EXPECT_EQ(U8(message), "Cannot edit generated column 'g'.");
  EXPECT_TRUE(ts->StagedValues.empty());
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, -1), 0);

  // Loads both rows into the cache first, so that the next edit has a cached cell whose display
  // text it must bring up to date.
  DbbTableSource_FetchPage(ts, 0, 2);
  message = u"kept";
  // A successful edit leaves the message as it was, so the caller must go by the result and not by
  // the text.
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"7", &message), 1);
  EXPECT_EQ(U8(message), "kept");
  EXPECT_EQ(ts->RowCache[0].Display[1], u"7");                      // shows without a fetch
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"x9", &message), 0);  // staged all the same
  EXPECT_EQ(U8(message), "Invalid integer value 'x9' for column 'n'.");
  EXPECT_EQ(Text(ts, 0, "n"), "x9");
  // Cells are keyed by rowid and column, so row position 0 is key 1 here. The prior value is
  // recorded by the first edit and survives the later ones (5, then 7, then x9), because the
  // commit compares the file with it.
  EXPECT_EQ(ts->OriginalValues[DbbCellKey(1, 1)].intValue, 5);  // the first stored value stays the prior one
  EXPECT_EQ(DbbTableSource_FirstErrorColumn(ts, 0), 1);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 0), 1);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 1), 0);
  // Row -1 names no particular row: it gave 0 before anything was edited and gives 1 now that row
  // 0 is.
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, -1), 1);
  // The edit row is held both as a position (0) and as a rowid (1).
  EXPECT_EQ(DbbTableSource_EditRow(ts), 0);
  EXPECT_EQ(DbbTableSource_EditRowId(ts), 1);
  // A valid value for the same cell removes the error recorded for x9, so the row can be committed
  // again.
  EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"9", &message), 1);
  EXPECT_TRUE(ts->FieldErrors.empty());
  // Editing another row makes that one current, which is why the first discard below takes row 1
  // and leaves row 0 staged.
  EXPECT_EQ(DbbTableSource_SetCell(ts, 1, 2, u"c", nullptr), 1);
  // Discarding the current row keeps the other one; with no current row all go.
  DbbTableSource_DiscardRow(ts, -1);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 1), 0);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 0), 1);
  DbbTableSource_DiscardRow(ts, -1);
  EXPECT_TRUE(ts->StagedValues.empty());
  EXPECT_TRUE(ts->OriginalValues.empty());
  EXPECT_TRUE(ts->DirtyRows.empty());
  EXPECT_EQ(Text(ts, 0, "n"), "5");
}

TEST_F(TableEditTest, OptimisticCommitOfAnExistingRow) {
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER, r REAL, b BLOB, n TEXT, note TEXT NOT NULL DEFAULT 'x');"
      "INSERT INTO t VALUES (1, 5, 0.1 + 0.2, x'00ff10', NULL, 'keep'), (2, 1, 1.5, NULL, 'z', 'k');");
  DbbTableSource* ts = Source(u"t");
  // Two edits of one cell before a commit: the statement has to write the last value, 9, and
  // compare with the stored 5, not with the 7 in between that never reached the file.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"7", nullptr), 1);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"9", nullptr), 1);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 4, u"now", nullptr), 1);
  {
    Trace trace(db);
    std::u16string error;
    // After the error text come four switches: whether to ask the user about a conflict, whether
    // to force the write, the window that asks, and whether the commit runs inside a transaction
    // of the caller.
    ASSERT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 1) << U8(error);
    // The WHERE clause holds the edited columns with their prior values, so a change made
    // elsewhere to another column of the row is no conflict. A prior NULL needs IS NULL, since in
    // SQL a comparison with = NULL is not true for any row and the update would look like a
    // conflict.
    EXPECT_EQ(trace.Find("UPDATE"),
              "UPDATE \"t\" SET \"v\" = 9, \"n\" = 'now' WHERE rowid = 1 AND \"v\" = 5 AND \"n\" IS NULL;");
  }
  EXPECT_EQ(QueryInt(db, "SELECT v FROM t WHERE id = 1;"), 9);
  EXPECT_TRUE(ts->StagedValues.empty());
  EXPECT_EQ(DbbTableSource_LastErrorKind(ts), 0);
  EXPECT_EQ(Text(ts, 0, "v"), "9");

  // A real that is no short decimal and a blob compare as stored.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 2, u"2.5", nullptr), 1);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 3, u"text now", nullptr), 1);
  std::u16string error;
  // The stored sum 0.1 + 0.2 is 0.30000000000000004 as a double. Comparing with a rounded text
  // such as 0.300000 would match no row and report a conflict that is not there.
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 1) << U8(error);
  EXPECT_EQ(QueryText(db, "SELECT r FROM t WHERE id = 1;"), "2.5");

  // An empty NOT NULL text is "" in an existing row as in a new one.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 5, u"", nullptr), 1);
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 1) << U8(error);
  EXPECT_EQ(QueryInt(db, "SELECT note = '' FROM t WHERE id = 1;"), 1);

  // Another window changes the row: conflict, kind 1, nothing written; force overwrites.
  sqlite3* other = File().Other();
  // The order makes the conflict: the edit records 9 as the prior value, then the second
  // connection stores 100, so the update finds no row where v is still 9.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"11", nullptr), 1);
  DbExec(other, u"UPDATE t SET v = 100 WHERE id = 1;");
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 0);
  EXPECT_EQ(DbbTableSource_LastErrorKind(ts), 1);
  EXPECT_EQ(U8(error), "Record was modified in another window.");
  EXPECT_EQ(U8(DbbTableSource_LastErrorText(ts)), "Record was modified in another window.");
  EXPECT_EQ(QueryInt(db, "SELECT v FROM t WHERE id = 1;"), 100);
  // A refused commit keeps the edit, which lets the same call be repeated with force; that writes
  // 11 over the 100.
  EXPECT_EQ(ts->StagedValues.size(), 1u);
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 1, 0, 0), 1);
  EXPECT_EQ(QueryInt(db, "SELECT v FROM t WHERE id = 1;"), 11);

  // Deleted there: kind 2; saved as a new record, with a 64-bit rowid.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 1, 4, u"moved", nullptr), 1);
  DbExec(other, u"DELETE FROM t WHERE id = 2;");
  EXPECT_EQ(DbbTableSource_Commit(ts, 1, &error, 0, 0, 0, 0), 0);
  EXPECT_EQ(DbbTableSource_LastErrorKind(ts), 2);
  EXPECT_EQ(U8(error), "Record was deleted in another window.");
  // A rowid above the 32-bit range makes SQLite give the next record 5000000001, one more than the
  // largest. A rowid cut to 32 bits anywhere on the way would show in newRowId.
  DbExec(other, u"INSERT INTO t (id, v, note) VALUES (5000000000, 0, 'high');");
  int64_t newRowId = 0;
  // This call takes the rowid, 2, where the edit above took the position, 1. The staged cells
  // become a new record and are used up, so the second call has nothing left to save.
  ASSERT_EQ(DbbTableSource_SaveAsNew(ts, 2, &newRowId, &error), 1) << U8(error);
  EXPECT_EQ(newRowId, 5000000001);
  EXPECT_EQ(QueryText(db, "SELECT n FROM t WHERE id = 5000000001;"), "moved");
  EXPECT_EQ(DbbTableSource_SaveAsNew(ts, 2, &newRowId, &error), 0);
  EXPECT_EQ(U8(error), "No staged edits to save as new record.");
  DbClose(other);

  // Nothing to write (a row without staged cells of its own) writes nothing.
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 1);
}

TEST_F(TableEditTest, ConflictQuestions) {
  sqlite3* db = Open("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO t VALUES (1, 5), (2, 6);");
  DbbTableSource* ts = Source(u"t");
  std::vector<std::string> asked;
  int answer = DbbAnswer_Cancel;
  // Window 42 alone counts as visible, so passing 42 or 7 to the commit decides whether a question
  // can be asked.
  G_DbbIsWindowVisible = [](int64_t window) { return window == 42; };
  // The answer is captured by reference, so each round can choose another one without installing
  // the hook again.
  G_DbbAskYesNoCancel = [&](const std::u16string& title, const std::u16string& text, int icon) {
    asked.push_back(U8(title) + "|" + U8(text) + "|" + std::to_string(icon));
    return answer;
  };
  sqlite3* other = File().Other();
  std::u16string error;
  // Each case gives the answer, the commit's result, the value then in the file and the number of
  // cells still staged. Cancel keeps the edit, No drops it and leaves the 100, Yes writes the 7.
  struct Case {
    int answer;
    int64_t result, stored;
    size_t staged;
  } cases[] = {{DbbAnswer_Cancel, 0, 100, 1}, {DbbAnswer_No, 0, 100, 0}, {DbbAnswer_Yes, 1, 7, 0}};
  for (const Case& c : cases) {
    // Each round needs this order: put 5 back, reload so that the edit records 5 as the prior
    // value, stage 7, and only then let the other connection store 100. Storing 100 before the
    // edit would leave nothing to conflict with.
    DbExec(other, u"UPDATE t SET v = 5 WHERE id = 1;");
    DbbTableSource_Reload(ts);
    ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"7", nullptr), 1);
    DbExec(other, u"UPDATE t SET v = 100 WHERE id = 1;");
    answer = c.answer;
    EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 1, 0, 42, 0), c.result);
    EXPECT_EQ(QueryInt(db, "SELECT v FROM t WHERE id = 1;"), c.stored);
    EXPECT_EQ(ts->StagedValues.size(), c.staged);
    // Clears the cell that Cancel leaves staged, so the next round starts with no edits.
    DbbTableSource_DiscardRow(ts, -1);
  }
  ASSERT_EQ(asked.size(), 3u);
  // The record number in the question is the rowid, 1, although the commit was given position 0.
  EXPECT_EQ(asked[0],
            "DB Builder - Record Conflict|Record 1 was modified in another window.\n\nClick Yes to overwrite with your "
            "changes, No to reload from disk, or Cancel to keep your edits uncommitted.|1");
  // A window that is not visible gets no question; the edits stay.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 1, 1, u"8", nullptr), 1);
  DbExec(other, u"DELETE FROM t WHERE id = 2;");
  EXPECT_EQ(DbbTableSource_Commit(ts, 1, &error, 1, 0, 7, 0), 0);
  EXPECT_EQ(asked.size(), 3u);
  answer = DbbAnswer_Yes;
  // For a deleted record Yes stores the edits as a new one. The check below therefore looks for v
  // = 8 and not for the old id.
  EXPECT_EQ(DbbTableSource_Commit(ts, 1, &error, 1, 0, 42, 0), 1);
  // Compares the title and the start of the text, 47 characters, and leaves the rest of the
  // wording open.
  EXPECT_EQ(asked.back().substr(0, 47), "DB Builder - Record Deleted|Record 2 was delete");
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM t WHERE v = 8;"), 1);
  DbClose(other);
}

TEST_F(TableEditTest, NewRecordsFillRequiredColumns) {
  sqlite3* db = Open(
      "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO parent VALUES (7, 'p');"
      "CREATE TABLE empty_parent (id INTEGER PRIMARY KEY);"
      "CREATE TABLE t (id INTEGER PRIMARY KEY, status TEXT NOT NULL CHECK (status IN ('open','closed')), "
      "qty INTEGER NOT NULL CHECK (qty >= 1), n INTEGER NOT NULL CHECK (n > 0), price REAL NOT NULL CHECK (price > "
      "0), due DATE NOT NULL, label TEXT NOT NULL, opt TEXT, pid INTEGER NOT NULL REFERENCES parent (id), "
      "kind TEXT NOT NULL, made TEXT, who TEXT, uid TEXT, fixed TEXT, calc TEXT, link TEXT);"
      "CREATE TABLE u (id INTEGER PRIMARY KEY, pid INTEGER NOT NULL REFERENCES empty_parent (id), x TEXT);"
      "CREATE TABLE d (id INTEGER PRIMARY KEY, a TEXT DEFAULT 'a', b INTEGER);");
  SetField(db, "t", "kind", "validation_kind = 'valuelist', validation_params = 'alpha, beta'");
  SetField(db, "t", "made", "auto_enter_create = 'timestamp_created'");
  SetField(db, "t", "who", "auto_enter_create = 'Creator'");
  SetField(db, "t", "uid", "auto_enter_create = 'uuid'");
  SetField(db, "t", "fixed", "auto_enter_create = 'fixed', default_value = 'F'");
  SetField(db, "t", "calc", "auto_enter_create = 'expression', default_value = '6 * 7'");
  SetField(db, "t", "link", "auto_enter_create = 'uuid'");
  DbbTableSource* ts = Source(u"t");
  // The preset column is matched without regard to case (LINK finds link), and its value wins over
  // the uuid that link would otherwise receive. The 3 is a flag kept with the pending record; the
  // last argument, 0, asks for no message box. The result is the record's position, 0 in an empty
  // table.
  const int64_t position = DbbTableSource_NewRecord(ts, u"LINK", u"preset", 3, 0);
  ASSERT_EQ(position, 0);
  EXPECT_EQ(DbbTableSource_IsNewRowPending(ts), 1);
  // Until it is stored, the pending record goes by rowid -1, which is also the key of its staged
  // cells; it already counts as a row and as dirty.
  EXPECT_EQ(DbbTableSource_RowIdAt(ts, 0), -1);
  EXPECT_EQ(DbbTableSource_RowCount(ts), 1);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 0), 1);
  // Required columns get the first value that their rule allows: the first item of the IN list or
  // value list, 1 for both qty >= 1 and n > 0, 0.01 for a real above 0, the clock's date, and the
  // id of an existing parent, 7. A text without a rule gets an empty string, which NOT NULL
  // accepts.
  struct Case {
    const char* column;
    const char* value;
  } cases[] = {{"status", "open"}, {"qty", "1"},          {"n", "1"},
               {"price", "0.01"},  {"due", "2024-05-06"}, {"label", ""},
               {"pid", "7"},       {"kind", "alpha"},     {"made", "2024-05-06T07:08:09Z"},
               {"who", "tester"},  {"fixed", "F"},        {"calc", "42"},
               {"link", "preset"}};
  for (const Case& c : cases) EXPECT_EQ(Text(ts, 0, c.column), c.value) << c.column;
  // The uuid differs on each run, so its length stands in for it: 32 hex digits and 4 hyphens.
  EXPECT_EQ(Text(ts, 0, "uid").size(), 36u);
  // A column that may be NULL and has no auto-enter setting is not staged, so the insert leaves it
  // to the table.
  EXPECT_EQ(ts->StagedValues.count({-1, ColumnNamed(ts, "opt").Index}), 0u);
  EXPECT_EQ(ts->OriginalValues[DbbCellKey(-1, 1)].type, SQLITE_NULL);
  EXPECT_EQ(ts->NewRowPresetFlag, 3);
  std::u16string error;
  ASSERT_EQ(DbbTableSource_Commit(ts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  EXPECT_EQ(DbbTableSource_IsNewRowPending(ts), 0);
  // The values are run together in one string. In SQL || gives NULL as soon as one part is NULL,
  // so a match also shows that each of these columns was filled.
  EXPECT_EQ(QueryText(db, "SELECT status || qty || n || price || due || pid || kind || calc FROM t;"),
            "open110.012024-05-067alpha42");
  EXPECT_EQ(DbbTableSource_RowCount(ts), 1);

  // A table that needs nothing: a second call with nothing staged keeps the row; DEFAULT VALUES.
  DbbTableSource* dts = Source(u"d");
  // Column a has a default in the table and b may be NULL, so nothing is staged. Calling again
  // then returns the same pending row, and the count stays at 1.
  EXPECT_EQ(DbbTableSource_NewRecord(dts, u"", u"", 0, 0), 0);
  EXPECT_EQ(DbbTableSource_NewRecord(dts, u"", u"", 0, 0), 0);
  EXPECT_EQ(DbbTableSource_RowCount(dts), 1);
  Trace trace(db);
  ASSERT_EQ(DbbTableSource_Commit(dts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  // An INSERT with an empty column list is not valid SQL, hence this form when no cell is staged;
  // SQLite then fills in the 'a' itself.
  EXPECT_EQ(trace.Find("INSERT"), "INSERT INTO \"d\" DEFAULT VALUES;");
  EXPECT_EQ(QueryText(db, "SELECT a FROM d;"), "a");

  // An empty parent table refuses the record.
  std::vector<std::string> boxes;
  G_DbbMessageBox = [&boxes](const std::u16string& title, const std::u16string& text, int icon) {
    boxes.push_back(U8(title) + "|" + U8(text) + "|" + std::to_string(icon));
  };
  DbbTableSource* uts = Source(u"u");
  // The last argument, 1, asks for the message box. The call returns -1, keeps the same text as
  // the last error, and leaves neither a pending row nor staged cells behind.
  EXPECT_EQ(DbbTableSource_NewRecord(uts, u"", u"", 0, 1), -1);
  const std::string refusal =
      "Cannot create record: Foreign key field 'pid' requires a valid parent record in 'empty_parent', but the parent "
      "table has no records.";
  EXPECT_EQ(U8(DbbTableSource_LastErrorText(uts)), refusal);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "DB Builder - Schema Constraint|" + refusal + "|2");
  EXPECT_EQ(DbbTableSource_IsNewRowPending(uts), 0);
  EXPECT_EQ(DbbTableSource_IsRowDirty(uts, -1), 0);
}

TEST_F(TableEditTest, SerialsAndDuplicates) {
  sqlite3* db = Open(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, no TEXT, uid TEXT, made TEXT, who TEXT, fixed TEXT, calc TEXT, "
      "amount INTEGER, r REAL, g INTEGER GENERATED ALWAYS AS (amount + 1));"
      "CREATE TABLE s (id INTEGER PRIMARY KEY, no TEXT);");
  SetField(db, "t", "no", "auto_enter_create = 'serial'");
  SetField(db, "t", "uid", "auto_enter_create = 'uuid'");
  SetField(db, "t", "made", "auto_enter_create = 'timestamp'");
  SetField(db, "t", "who", "auto_enter_create = 'creator'");
  SetField(db, "t", "fixed", "auto_enter_create = 'fixed', default_value = 'F'");
  SetField(db, "t", "calc", "auto_enter_create = 'expression', default_value = '1 + 1'");
  SetField(db, "t", "amount", "widget_type = 'currency'");
  SetField(db, "s", "no", "auto_enter_create = 'serial'");
  DbExec(db,
         u"INSERT INTO _dbb_tables (table_name, serial_next, serial_prefix, serial_increment) VALUES ('t', 1001, "
         u"'INV-', 1);");
  // Decimal comma and thousands point: the typed amounts below, 12,34 and 2,5, depend on this
  // setting.
  SetLocaleSeparators(u",", u".");
  DbbTableSource* ts = Source(u"t");
  // The preview shows the next number in angle brackets without taking it; a column that is no
  // serial gives an empty text.
  EXPECT_EQ(U8(DbbTableSource_SerialPreview(ts, ColumnNamed(ts, "no").Index)), "<INV-1001>");
  EXPECT_EQ(U8(DbbTableSource_SerialPreview(ts, ColumnNamed(ts, "uid").Index)), "");
  ASSERT_EQ(DbbTableSource_NewRecord(ts, u"", u"", 0, 0), 0);
  EXPECT_EQ(ts->StagedValues.count({-1, ColumnNamed(ts, "no").Index}), 0u);  // taken at the commit only
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, ColumnNamed(ts, "amount").Index, u"12,34", nullptr), 1);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, ColumnNamed(ts, "r").Index, u"2,5", nullptr), 1);
  std::u16string error;
  ASSERT_EQ(DbbTableSource_Commit(ts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  // An integer column shown as currency stores hundredths, so 12,34 becomes 1234 and is shown
  // again as 12,34 with its currency. The plain real column turns 2,5 into 2.5. The commit has
  // also taken the serial, so the next preview is 1002.
  EXPECT_EQ(QueryText(db, "SELECT no || '|' || amount || '|' || r FROM t;"), "INV-1001|1234|2.5");
  EXPECT_EQ(U8(DbbTableSource_CellText(ts, 0, ColumnNamed(ts, "amount").Index)), "12,34 USD");
  EXPECT_EQ(U8(DbbTableSource_SerialPreview(ts, ColumnNamed(ts, "no").Index)), "<INV-1002>");

  // The copy: fresh uuid, stamp and creator, the same fixed and expression values, the amount and
  // the real as typed (so they store the same), a new serial; the generated column left out.
  setenv("USERNAME", "second", 1);
  G_DbbClock = [] { return kToday + 60; };
  const std::string firstUid = QueryText(db, "SELECT uid FROM t;");
  // Writes values that the settings would not produce (they give F and 2). The copy can then show
  // that it takes both from the record instead of entering them anew; the reload lets the source
  // see them.
  DbExec(db, u"UPDATE t SET fixed = 'changed', calc = 'kept';");
  DbbTableSource_Reload(ts);
  ASSERT_EQ(DbbTableSource_DuplicateRecord(ts, 0, 0), 1);
  // The copy stages the text in its typed form, decimal comma included, and the commit turns it
  // back into the stored 1234.
  EXPECT_EQ(Text(ts, 1, "amount"), "12,34");
  EXPECT_EQ(Text(ts, 1, "r"), "2,5");
  EXPECT_EQ(Text(ts, 1, "fixed"), "changed");
  EXPECT_EQ(Text(ts, 1, "calc"), "kept");
  EXPECT_EQ(Text(ts, 1, "who"), "second");
  EXPECT_EQ(Text(ts, 1, "made"), "2024-05-06T07:09:09Z");
  EXPECT_NE(Text(ts, 1, "uid"), firstUid);
  // SQLite refuses a value for a generated column in an INSERT. It works g out for the new row
  // itself, 1234 + 1 = 1235.
  EXPECT_EQ(ts->StagedValues.count({-1, ColumnNamed(ts, "g").Index}), 0u);
  ASSERT_EQ(DbbTableSource_Commit(ts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  EXPECT_EQ(QueryText(db, "SELECT no || '|' || amount || '|' || r || '|' || g FROM t WHERE id = 2;"),
            "INV-1002|1234|2.5|1235");

  // Without serial settings a serial column receives 1.
  DbbTableSource* sts = Source(u"s");
  // Table s has no row in _dbb_tables, so there is neither a prefix nor a next number to take.
  ASSERT_EQ(DbbTableSource_NewRecord(sts, u"", u"", 0, 0), 0);
  ASSERT_EQ(DbbTableSource_Commit(sts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  EXPECT_EQ(QueryText(db, "SELECT no FROM s;"), "1");
}

TEST_F(TableEditTest, NestedCommitsAndTheGlobalsTransaction) {
  sqlite3* db = Open("CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER, w INTEGER); INSERT INTO t VALUES (1, 5, 0);");
  SetField(db, "t", "w", "validation_kind = 'range', validation_params = '..10', validation_when = 'commit'");
  DbbTableSource* ts = Source(u"t");
  std::vector<std::string> events;
  // push_back returns nothing, so the comma operator supplies the 1 that reports success. The
  // three hooks and the trace below write to one list, which makes the order between the two
  // transactions visible.
  G_DbbGlobalsTransaction.begin = [&events] { return events.push_back("globals begin"), 1; };
  G_DbbGlobalsTransaction.commit = [&events] { return events.push_back("globals commit"), 1; };
  G_DbbGlobalsTransaction.rollback = [&events] { return events.push_back("globals rollback"), 1; };
  // Notes just the three transaction statements, compared by their exact text with the semicolon.
  // A connection holds one trace callback at a time, so a second one set on db would replace this
  // one.
  sqlite3_trace_v2(
      db, SQLITE_TRACE_STMT,
      [](unsigned, void* out, void* stmt, void*) {
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql == "BEGIN IMMEDIATE;" || sql == "COMMIT;" || sql == "ROLLBACK;")
          static_cast<std::vector<std::string>*>(out)->push_back(sql);
        return 0;
      },
      &events);

  // A rule timed "commit" lets the cell be set and refuses the commit, writing nothing.
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 2, u"50", nullptr), 1);
  std::u16string error;
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 0);
  // The rule ..10 has no lower bound, and the message shows the limit with two decimals.
  EXPECT_EQ(U8(error), "Value '50' exceeds maximum allowed (10.00).");
  EXPECT_EQ(DbbTableSource_FirstErrorColumn(ts, 0), 2);
  // The rule is checked before either transaction begins, so a refused value has nothing to roll
  // back.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(QueryInt(db, "SELECT w FROM t;"), 0);
  // Drops the 50, which would otherwise have the next commit of this row refused as well.
  DbbTableSource_DiscardRow(ts, 0);

  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"6", nullptr), 1);
  ASSERT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 1);
  // The globals' transaction encloses the one on the file: it begins first and is committed once
  // the file's COMMIT is through.
  EXPECT_EQ(events, (std::vector<std::string>{"globals begin", "BEGIN IMMEDIATE;", "COMMIT;", "globals commit"}));
  // A statement that fails: both transactions are rolled back, the globals' one after.
  events.clear();
  // RAISE(ABORT) undoes the statement but leaves the transaction open, so the commit has to send
  // the ROLLBACK itself. The trigger's text ends up in the error message.
  DbExec(db, u"CREATE TRIGGER no_update BEFORE UPDATE ON t BEGIN SELECT RAISE(ABORT, 'not now'); END;");
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"7", nullptr), 1);
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 0), 0);
  EXPECT_EQ(U8(error), "Cannot save record: not now");
  EXPECT_EQ(events, (std::vector<std::string>{"globals begin", "BEGIN IMMEDIATE;", "ROLLBACK;", "globals rollback"}));
  DbExec(db, u"DROP TRIGGER no_update;");
  DbbTableSource_DiscardRow(ts, 0);

  // Nested: the caller's transaction; the staged state stays for ClearRowEdits.
  events.clear();
  // SQLite does not allow BEGIN inside a transaction, so the commit must be told, by its last
  // argument, that one is open already.
  ASSERT_EQ(DbExec(db, u"BEGIN IMMEDIATE;"), kDbOk);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"8", nullptr), 1);
  EXPECT_EQ(DbbTableSource_Commit(ts, 0, &error, 0, 0, 0, 1), 1) << U8(error);
  // The edits stay because the caller may still roll back. They are cleared after the caller's
  // COMMIT, when the values are sure to be in the file.
  EXPECT_EQ(ts->StagedValues.size(), 1u);
  EXPECT_EQ(DbbTableSource_IsRowDirty(ts, 0), 1);
  ASSERT_EQ(DbExec(db, u"COMMIT;"), kDbOk);
  DbbTableSource_ClearRowEdits(ts, 0);
  EXPECT_TRUE(ts->StagedValues.empty());
  EXPECT_EQ(QueryInt(db, "SELECT v FROM t;"), 8);
  EXPECT_EQ(events, (std::vector<std::string>{"BEGIN IMMEDIATE;", "COMMIT;"}));  // the caller's only
  // The callback points at events, a local of this test, so it is removed before that list goes
  // out of scope.
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// An auto-enter expression that fails still starts the record; its message goes to the error
// output and the DB Builder log.
TEST_F(TableEditTest, FailingAutoEnterExpressions) {
  sqlite3* db = Open("CREATE TABLE t (id INTEGER PRIMARY KEY, calc TEXT, other TEXT);");
  // The sum lacks its right operand, so the expression cannot be evaluated.
  SetField(db, "t", "calc", "auto_enter_create = 'expression', default_value = '1 +'");
  DbbTableSource* ts = Source(u"t");
  // The capture has to be in place before the record starts, since the message is printed during
  // that call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(DbbTableSource_NewRecord(ts, u"", u"", 0, 0), 0);
  const std::string printed = testing::internal::GetCapturedStderr();
  // rfind with position 0 matches only at the start of the text, so this tests the prefix and
  // leaves the reason after it open.
  EXPECT_EQ(printed.rfind("[AutoEnter Error in calc] ", 0), 0u) << printed;
  EXPECT_NE(ReadAll(DbbLogPath()).find("[AutoEnter Error in calc] "), std::string::npos);
  EXPECT_EQ(Text(ts, 0, "calc"), "");
  EXPECT_EQ(DbbTableSource_IsNewRowPending(ts), 1);
}

TEST_F(TableEditTest, FieldOptions) {
  sqlite3* db = Open("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');");
  DbbTableSource* ts = Source(u"t");
  EXPECT_EQ(DbbTableSource_SetFieldOptions(ts, 9, u"", u"", u"", u"", u"", u"", u""), 0);
  // After the column come the auto-enter settings for creation and for modification, the
  // validation's kind, parameters, message and time, and the default value.
  ASSERT_EQ(DbbTableSource_SetFieldOptions(ts, 1, u"fixed", u"modifier", u"not_empty", u"", u"Say something.",
                                           u"commit", u"hello"),
            1);
  // The field had no settings row before. The call makes one, with a 36-character id and a widget
  // type of its own choosing.
  EXPECT_EQ(QueryText(db,
                      "SELECT auto_enter_create || '|' || auto_enter_modify || '|' || validation_kind || '|' || "
                      "validation_message || '|' || validation_when || '|' || default_value || '|' || "
                      "widget_type || '|' || length(field_id) FROM _dbb_fields WHERE column_name = 'v';"),
            "fixed|modifier|not_empty|Say something.|commit|hello|text|36");
  EXPECT_EQ(U8(ts->Columns[1].DefaultValue), "hello");
  // An empty default keeps the one there is.
  ASSERT_EQ(DbbTableSource_SetFieldOptions(ts, 1, u"", u"", u"", u"", u"", u"", u""), 1);
  // The default is the exception: the other options are overwritten by an empty argument, as the
  // emptied modify setting shows.
  EXPECT_EQ(QueryText(db, "SELECT default_value || '|' || auto_enter_modify FROM _dbb_fields WHERE column_name = 'v';"),
            "hello|");
  EXPECT_EQ(QueryInt(db, "SELECT COUNT(*) FROM _dbb_fields WHERE column_name = 'v';"), 1);
  // A statement that fails changes nothing and says why.
  const OwnWriteFault fault(u"_dbb_fields");
  EXPECT_EQ(DbbTableSource_SetFieldOptions(ts, 1, u"uuid", u"", u"", u"", u"", u"", u""), 0);
  EXPECT_EQ(U8(DbbTableSource_LastErrorText(ts)), "not authorized");
  // The column in memory still has the empty setting of the call before and not uuid, so it stays
  // in step with the file when the write fails.
  EXPECT_EQ(U8(ts->Columns[1].AutoEnterCreate), "");
}
