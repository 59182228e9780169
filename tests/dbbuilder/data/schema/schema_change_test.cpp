/*
 * Runs schema change batches in-process against small SQLite files and compares the table text,
 * the rows and the metadata tables with exact expected values. A typical test builds a TestDb,
 * describes the change as a list of operations, passes it to DBB_ApplyAlterBatch and then reads
 * the result through the same handle, a second connection or a python3 snapshot. Refused, failing
 * and canceled batches are checked for the error text and for a table left as it was. The last
 * error and the progress pointer are process-wide, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <random>
#include <thread>
#include <sstream>

#include "dbb_test_files.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/change_road.h"
#include "dbbuilder/data/schema/field_metadata.h"
#include "dbbuilder/data/schema/impact_checks.h"
#include "dbbuilder/data/schema/table_rebuild.h"
#include "py_snapshot.h"
#include "tests/support/file_faults.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The column is left empty for operations on a whole table, such as rename_table and drop_table.
// Fields that only some kinds need (type, default, new name, reference) are set by the caller
// afterwards.
DbbAlterOp Op(const std::u16string& table, const std::u16string& kind, const std::u16string& column = u"") {
  DbbAlterOp op;
  op.table_name = table;
  op.op = kind;
  op.column_name = column;
  return op;
}

// The name goes into a single-quoted SQL literal, so double quotes in it are written as they are:
// my "t" is passed plainly. An apostrophe would end the literal early.
std::string TableSql(sqlite3* db, const std::string& table) {
  return QueryText(db, "SELECT sql FROM sqlite_master WHERE name = '" + table + "';");
}

// Rows as "rowid:typeof:quote" lines, read by another connection.
std::string Rows(const TestDb& t, const std::string& table, const std::string& column) {
  // A second connection sees only committed data, so a change still pending on t.db would not show
  // up in the result.
  sqlite3* other = t.Other();
  std::string out;
  sqlite3_stmt* s = nullptr;
  // Here the names go between double quotes unescaped, so a caller must double the quotes inside
  // them: my ""t"" for the table my "t". TableSql takes the same name undoubled.
  const std::string q = "\"" + column + "\"";
  // typeof tells apart values that look alike: the text '12' gives text:'12' and the number gives
  // integer:12. Ordering by rowid makes the lines comparable as one string.
  DbPrepare(other, U16("SELECT rowid, typeof(" + q + "), quote(" + q + ") FROM \"" + table + "\" ORDER BY rowid;"), &s);
  while (DbStep(s) == SQLITE_ROW)
    out += U8(DbColumnText(s, 0)) + ":" + U8(DbColumnText(s, 1)) + ":" + U8(DbColumnText(s, 2)) + "\n";
  DbFinalize(s);
  DbClose(other);
  return out;
}

class SchemaChangeTest : public ::testing::Test {
 protected:
  // The progress tests publish the address of a local object. Clearing the pointer here keeps a
  // test that ended early on an ASSERT from leaving a dangling address for the next one.
  void TearDown() override {
    G_SchemaChangeProgress.store(nullptr);
    DBB_Alter_SetLastError(u"");
    DBB_Rebuild_SetLastError(u"");
  }
};

}  // namespace

TEST_F(SchemaChangeTest, EmptyBatchAndInPlaceAdds) {
  std::vector<std::u16string> touched{u"stale"};
  // An empty batch succeeds before the handle is looked at, so even a null handle gives 1. With
  // one operation the same handle is refused.
  EXPECT_EQ(DBB_ApplyAlterBatch(nullptr, u"", {}, 0, &touched), 1);
  EXPECT_EQ(DBB_ApplyAlterBatch(nullptr, u"", {Op(u"t", u"add_column", u"x")}, 0, &touched), 0);
  EXPECT_EQ(DBB_Alter_GetLastError(), u"Database handle is null");

  TestDb t("CREATE TABLE \"my \"\"t\"\"\" (a TEXT, b INTEGER); INSERT INTO \"my \"\"t\"\"\" VALUES ('x', 1), ('y', 2);");
  const std::u16string table = u"my \"t\"";
  DbbAlterOp plain = Op(table, u"add_column", u"when \"d\"");
  plain.column_type = u"date";
  // The kind in capitals must be understood just like add_column.
  DbbAlterOp filled = Op(table, u"ADD_COLUMN", u"n");
  filled.column_type = u"INT";
  filled.not_null = 1;
  filled.has_default = 1;
  filled.default_sql = u"7";
  std::vector<DbbColumnInfo> columns;
  DBB_LoadTableColumns(t.db, table, columns);
  // Both adds can be made in place: one column may be NULL, the other is NOT NULL but brings a
  // default that the existing rows can take.
  EXPECT_EQ(DBB_Alter_NeedsRebuild({plain, filled}, columns), 0);
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {plain, filled}, 0, &touched), 1) << U8(DBB_Alter_GetLastError());
  // The stale entry is gone: a successful batch replaces the list instead of appending to it.
  EXPECT_EQ(touched, std::vector<std::u16string>{table});
  EXPECT_TRUE(Exists(t.path + ".pre-alter-batch.bak"));
  // The unquoted a TEXT, b INTEGER shows that the original text was extended and not written anew.
  // In place, date is declared as TEXT and INT as INTEGER.
  EXPECT_EQ(TableSql(t.db, "my \"t\""),
            "CREATE TABLE \"my \"\"t\"\"\" (a TEXT, b INTEGER, \"when \"\"d\"\"\" TEXT, \"n\" INTEGER NOT NULL DEFAULT 7)");
  EXPECT_EQ(Rows(t, "my \"\"t\"\"", "n"), "1:integer:7\n2:integer:7\n");
  // The declared type is only TEXT, so the metadata row is what still records that the column
  // holds dates.
  EXPECT_EQ(QueryText(t.db, "SELECT widget_type FROM _dbb_fields WHERE column_name = 'when \"d\"';"), "date_iso");
  // This setting belongs to the connection and not to the file, so it has to be read on t.db, the
  // handle that ran the change.
  EXPECT_EQ(QueryInt(t.db, "PRAGMA foreign_keys;"), 1);

  // NOT NULL without a DEFAULT needs a rebuild; in a rebuild DATE stays DATE.
  DbbAlterOp strict = Op(table, u"add_column", u"c");
  strict.not_null = 1;
  EXPECT_EQ(DBB_Alter_NeedsRebuild({strict}, columns), 1);
  DbbAlterOp date = Op(table, u"add_column", u"d2");
  date.column_type = u"date";
  date.has_default = 1;
  date.default_sql = u"'2024-01-02'";
  date.not_null = 1;
  DbbAlterOp drop = Op(table, u"drop_column", u"b");
  // Dropping b sends the whole batch through a rebuild, so the add of d2 is part of the new table
  // definition and not an ALTER statement of its own.
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {date, drop}, 0, &touched), 1) << U8(DBB_Alter_GetLastError());
  // All names are quoted now because the rebuild writes the column list itself. The column n,
  // added in place earlier, keeps its type, NOT NULL and default.
  EXPECT_EQ(TableSql(t.db, "my \"t\""),
            "CREATE TABLE \"my \"\"t\"\"\" (\"a\" TEXT, \"when \"\"d\"\"\" TEXT, \"n\" INTEGER NOT NULL DEFAULT 7, "
            "\"d2\" DATE NOT NULL DEFAULT '2024-01-02')");
  EXPECT_EQ(Rows(t, "my \"\"t\"\"", "d2"), "1:text:'2024-01-02'\n2:text:'2024-01-02'\n");
  EXPECT_EQ(Rows(t, "my \"\"t\"\"", "a"), "1:text:'x'\n2:text:'y'\n");
}

TEST_F(SchemaChangeTest, ValidationRefusesBeforeAnythingChanges) {
  TestDb t("CREATE TABLE p (id INTEGER PRIMARY KEY, code TEXT UNIQUE, plain TEXT);"
           "CREATE TABLE c (id INTEGER PRIMARY KEY, pid INTEGER, AB INTEGER, ABC INTEGER, X_AB INTEGER);");
  // The snapshot covers the schema and all rows, so one comparison after the loop proves that none
  // of the refused batches left a trace.
  const std::string before = PySnapshot(t.path);
  std::vector<std::u16string> touched{u"keep"};
  struct Case {
    DbbAlterOp op;
    std::u16string message;
  };
  // Builds an add_foreign_key operation from its four names, so that each case below differs from
  // a valid key in one name only.
  auto fk = [](const char16_t* table, const char16_t* column, const char16_t* refTable, const char16_t* refColumn) {
    DbbAlterOp op = Op(table, u"add_foreign_key", column);
    op.ref_table = refTable;
    op.ref_column = refColumn;
    return op;
  };
  // The default is SQL text that goes into the ALTER statement. This one would end that statement
  // and start another, so the batch must fail and table p must survive.
  DbbAlterOp smuggleDefault = Op(u"c", u"add_column", u"z");
  smuggleDefault.has_default = 1;
  smuggleDefault.default_sql = u"1; DROP TABLE p; --";
  // A type is checked as a type name before any SQL is built from it, hence a message of its own
  // without the statement text.
  DbbAlterOp smuggleType = Op(u"c", u"change_type", u"AB");
  smuggleType.column_type = u"TEXT); DROP TABLE p; --";
  const Case cases[] = {
      {fk(u"c", u"pid", u"p", u"plain"), u"Foreign key target column must be a primary key or unique: p.plain"},
      {fk(u"", u"pid", u"p", u"id"), u"Foreign key source table cannot be empty"},
      {fk(u"c", u"pid", u"nope", u"id"), u"Foreign key target table does not exist: nope"},
      {fk(u"c", u"pid", u"p", u"zz"), u"Foreign key target column does not exist: p.zz"},
      {fk(u"c", u"nope", u"p", u"id"), u"Foreign key source column does not exist: c.nope"},
      {smuggleDefault, u"ALTER statement failed: The statement holds more than one SQL statement. [SQL: ALTER TABLE "
                       u"\"c\" ADD COLUMN \"z\" TEXT DEFAULT 1; DROP TABLE p; --;]"},
      {smuggleType, u"The column type is not a type name: TEXT); DROP TABLE p; --"},
  };
  for (const Case& c : cases) {
    // One operation per batch ties each message to a single cause. The list of touched tables must
    // keep its old content when a batch is refused.
    EXPECT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {c.op}, 0, &touched), 0);
    EXPECT_EQ(DBB_Alter_GetLastError(), c.message);
    EXPECT_EQ(touched, std::vector<std::u16string>{u"keep"});
  }
  EXPECT_EQ(PySnapshot(t.path), before);

  // A child column the same batch adds passes; a UNIQUE parent column is a valid target.
  DbbAlterOp add = Op(u"c", u"add_column", u"code_ref");
  // The add stands before the key that uses its column, so validation has to take the batch's own
  // additions into account and not just the columns in the file.
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, u"", {add, fk(u"c", u"code_ref", u"p", u"code")}, 0, &touched), 1)
      << U8(DBB_Alter_GetLastError());
  EXPECT_NE(TableSql(t.db, "c").find("FOREIGN KEY (\"code_ref\") REFERENCES \"p\" (\"code\")"), std::string::npos);

  // Generated columns keep their inputs: AB is named by the expression, not inside ABC or X_AB.
  DbExec(t.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name, calculation_expr, generation_type) "
               u"VALUES ('g1', 'c', 'ABC', 'ab * 2 + X_AB', 'VIRTUAL');");
  // The name is compared without regard to letter case and surrounding spaces, so " AB " is found
  // in ab * 2.
  EXPECT_EQ(DBB_ExprReferencesColumn(u"ab * 2", u" AB "), 1);
  // Only whole identifiers count. ABC, X_AB, $AB and AB1 all contain the letters, but a letter,
  // digit, underscore or dollar sign next to them makes each a different name.
  EXPECT_EQ(DBB_ExprReferencesColumn(u"ABC + X_AB + $AB + AB1", u"AB"), 0);
  // The dependency comes from the metadata row inserted above, as the table itself declares ABC as
  // a plain INTEGER. Dropping pid passes because the expression does not name it.
  EXPECT_EQ(DBB_Alter_CheckGeneratedDependencies(t.db, {Op(u"c", u"drop_column", u"AB")}), 0);
  EXPECT_EQ(DBB_Alter_GetLastError(), u"Cannot drop column 'AB' because generated column 'ABC' depends on it "
                                      u"(expression: ab * 2 + X_AB)");
  EXPECT_EQ(DBB_Alter_CheckGeneratedDependencies(t.db, {Op(u"c", u"drop_column", u"pid")}), 1);
}

TEST_F(SchemaChangeTest, RetypeUnderEachConversionAction) {
  // Deleting 'a' and inserting it again at rowid 10 leaves the rowids 2, 3, 4 and 10. A copy that
  // renumbered the rows would give 1 to 4 and be noticed.
  const char* sql = "CREATE TABLE \"r t\" (k TEXT, v TEXT); INSERT INTO \"r t\" VALUES ('a', '12'), ('b', '12.5'), "
                    "('c', 'abc'), ('d', NULL); DELETE FROM \"r t\" WHERE k = 'a'; INSERT INTO \"r t\"(rowid, k, v) "
                    "VALUES (10, 'a', '12');";
  struct Case {
    int action;
    int result;
    const char* rows;
  };
  // With kConvertNull, 12.5 and abc become NULL because neither reads as an integer, while '12'
  // becomes the integer 12. The row that held NULL is the same under all three actions.
  const Case cases[] = {
      {kConvertAbort, 0, "2:text:'12.5'\n3:text:'abc'\n4:null:NULL\n10:text:'12'\n"},
      {kConvertNull, 1, "2:null:NULL\n3:null:NULL\n4:null:NULL\n10:integer:12\n"},
      // The text is kept, and the column's integer affinity stores 12.5 as the real it reads as.
      {kConvertKeepText, 1, "2:real:12.5\n3:text:'abc'\n4:null:NULL\n10:integer:12\n"},
  };
  for (const Case& c : cases) {
    TestDb t(sql);
    std::vector<DbbConversionIssue> issues;
    // The type is given in lower case with spaces around it and comes back as INT in the message,
    // so it is trimmed and put in capitals first.
    ASSERT_EQ(DBB_Alter_FindConversionFailures(t.db, u"r t", u"v", u" int ", &issues), 1);
    // The two issues are 12.5 at row 2 and abc at row 3. NULL and '12' are not counted as
    // failures.
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].row_id, 2);
    EXPECT_EQ(issues[1].message, u"Cannot convert value 'abc' to INT");
    DbbAlterOp op = Op(u"r t", u"change_type", u"v");
    op.column_type = u"int";
    std::vector<std::u16string> touched;
    EXPECT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {op}, c.action, &touched), c.result);
    // The abort names the first failing row in rowid order, which is row 2 with 12.5, and not abc
    // at row 3.
    if (!c.result) {
      EXPECT_EQ(DBB_Alter_GetLastError(), u"Table rebuild failed: Conversion aborted on row 2, column v: 12.5");
    }
    EXPECT_EQ(Rows(t, "r t", "v"), c.rows) << c.action;
    // The neighbouring column must stay with its own rowid, whatever happened to the values of v.
    EXPECT_EQ(Rows(t, "r t", "k"), "2:text:'b'\n3:text:'c'\n4:text:'d'\n10:text:'a'\n");
    // The field's metadata follows the change: an aborted retype leaves no row for v, a successful
    // one records the integer widget.
    EXPECT_EQ(QueryText(t.db, "SELECT widget_type FROM _dbb_fields WHERE column_name = 'v';"),
              c.result ? "number_int" : "<none>");
  }
  TestDb t(sql);
  std::vector<DbbConversionIssue> issues;
  // 12.5 is a valid REAL, so only abc is left as an issue. Any text fits TEXT, and the list that
  // still held that one issue must come back empty.
  EXPECT_EQ(DBB_Alter_FindConversionFailures(t.db, u"r t", u"v", u"REAL", &issues), 1);
  EXPECT_EQ(issues.size(), 1u);
  EXPECT_EQ(DBB_Alter_FindConversionFailures(t.db, u"r t", u"v", u"TEXT", &issues), 1);
  EXPECT_TRUE(issues.empty());
}

// Random tables, every storage class in every column, rebuilt by set_not_null on a column that
// holds no NULL: every value keeps its bytes and storage class, every rowid stays, every
// constraint stays in force.
TEST_F(SchemaChangeTest, RebuildKeepsEveryValueAndConstraint) {
  // With a fixed seed, mt19937 gives the same numbers on each run, so a failing round can be
  // repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 6; ++round) {
    // The column full is declared NOT NULL already. The operation changes no rule, yet it sends
    // the table through the rebuild, which makes any other difference in the result an error.
    std::string sql =
        "CREATE TABLE \"p \"\"q\"\"\" (\"id col\" INTEGER UNIQUE, name TEXT COLLATE NOCASE CHECK (length(name) < 99), "
        "untyped, num NUMERIC DEFAULT 5, r REAL, b BLOB, full TEXT NOT NULL DEFAULT 'f', CHECK (num IS NOT 13));"
        "CREATE INDEX \"by name\" ON \"p \"\"q\"\"\" (name);"
        "CREATE VIEW v AS SELECT name FROM \"p \"\"q\"\"\";"
        "CREATE TABLE kid (ref INTEGER REFERENCES \"p \"\"q\"\"\" (\"id col\") ON DELETE CASCADE);"
        "INSERT INTO kid VALUES (3), (7); BEGIN;";
    auto value = [&](int kind) -> std::string {
      // The kind may be negative, and in C++ so is its remainder: -7 % 5 is -2, which falls to the
      // default branch and gives a blob.
      switch (kind % 5) {
        case 0: return "NULL";
        case 1: return std::to_string(int64_t(random()) - (1ll << 31));
        // The generator yields 0 to 4294967295, so taking off 2^31 spreads the integers over
        // -2147483648 to 2147483647.
        case 2: return std::to_string(double(random()) / 7.0);
        case 3: return "'t" + std::to_string(random() % 1000) + "'";
        // The number always has two digits, 10 to 99, so the hex text has an even length. The zero
        // bytes at both ends would expose a copy that treats blobs as C strings.
        default: return "x'00ff" + std::to_string(10 + random() % 90) + "00'";
      }
    };
    int64_t rowid = 0;
    for (int i = 0; i < 40; ++i) {
      // Steps of 1 to 5 leave gaps between the rowids, and they differ from the values of "id
      // col", so a renumbered copy cannot pass by chance.
      rowid += 1 + int64_t(random() % 5);
      std::string row = "INSERT INTO \"p \"\"q\"\"\" (rowid, \"id col\", name, untyped, num, r, b, full) VALUES (" +
                        std::to_string(rowid) + ", " + std::to_string(i) + ", 'n" + std::to_string(i) + "'";
      for (int c = 0; c < 4; ++c) {
        std::string v = value(int(random()));
        // Index 1 is the column num, whose table CHECK forbids 13. Such a value would make the
        // setup itself fail.
        if (c == 1 && v == "13") v = "14";
        row += ", " + v;
      }
      // The kind runs from 1 to 4 and so never reaches the NULL branch, as full must not be NULL.
      row += ", " + value(1 + int(random() % 4)) + ");";
      sql += row;
    }
    TestDb t(sql + "COMMIT;");
    std::vector<DbbColumnInfo> columns;
    DBB_LoadTableColumns(t.db, u"p \"q\"", columns);
    const std::string before = PySnapshot(t.path), kid = TableSql(t.db, "kid");
    std::vector<std::u16string> touched, notices;
    // The empty notices assert that no index or view had to be given up, in contrast to a batch
    // that drops a column they name.
    ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"p \"q\"", u"set_not_null", u"full")}, 0, &touched, &notices),
              1)
        << U8(DBB_Alter_GetLastError());
    EXPECT_TRUE(notices.empty());
    const std::string after = PySnapshot(t.path);
    // Only the lines of this table are compared, since its CREATE text is expected to differ. The
    // prefix holds the name as a python literal, which is why it has single quotes around the
    // double ones.
    auto rowsOf = [](const std::string& snapshot) {
      std::string rows;
      std::istringstream in(snapshot);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("ROW\t'p \"q\"'\t", 0) == 0) rows += line + "\n";
      return rows;
    };
    EXPECT_EQ(rowsOf(after), rowsOf(before));
    EXPECT_NE(rowsOf(after), "");
    EXPECT_EQ(after.substr(0, 12), "integrity ok");
    const std::string created = TableSql(t.db, "p \"q\"");
    // The table was created with NOT NULL before DEFAULT. The reversed order shows that the
    // definition was written anew, with the table CHECK still behind the columns.
    EXPECT_NE(created.find("\"full\" TEXT DEFAULT 'f' NOT NULL, CHECK (num IS NOT 13)"), std::string::npos) << created;
    // The constraints hold: UNIQUE, COLLATE, both CHECKs, the index and the view are back.
    EXPECT_NE(DbExec(t.db, u"INSERT INTO \"p \"\"q\"\"\" (\"id col\") VALUES (0);"), 0);
    // 1000 is not used as an "id col" and the columns left out take NULL or their default, so the
    // CHECK on num is what refuses this row.
    EXPECT_NE(DbExec(t.db, u"INSERT INTO \"p \"\"q\"\"\" (\"id col\", num) VALUES (1000, 13);"), 0);
    // The stored name is n1. It is found as N1 only if COLLATE NOCASE was carried over to the new
    // table.
    EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM \"p \"\"q\"\"\" WHERE name = 'N1';"), 1);
    EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('by name', 'v');"), 2);
    EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM v;"), 40);
    // The child still names its parent, and kept its rows (no cascade while the parent went).
    EXPECT_EQ(TableSql(t.db, "kid"), kid);
    EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM kid;"), 2);
  }
}

TEST_F(SchemaChangeTest, FailingSecondTableLeavesFileAsItWas) {
  TestDb t("CREATE TABLE a (x TEXT, y TEXT); INSERT INTO a VALUES ('1', '2');"
           "CREATE TABLE b (x TEXT, y TEXT); INSERT INTO b VALUES ('1', NULL);");
  std::vector<DbbColumnInfo> columns;
  // The columns are loaded before the snapshot is taken, so anything that loading writes to the
  // file is already part of the state compared against.
  DBB_LoadTableColumns(t.db, u"a", columns);
  DBB_LoadTableColumns(t.db, u"b", columns);
  const std::string before = PySnapshot(t.path);
  std::vector<std::u16string> touched{u"keep"};
  // Table a can lose y without trouble, but b holds a NULL in y and fails. The finished work on a
  // then has to be undone as well.
  EXPECT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"a", u"drop_column", u"y"), Op(u"b", u"set_not_null", u"y")},
                                0, &touched),
            0);
  // The 60 characters end just before SQLite's own message, whose wording is not pinned here.
  EXPECT_EQ(DBB_Alter_GetLastError().substr(0, 60),
            u"Table rebuild failed: Failed to insert row into temp table: ");
  EXPECT_EQ(touched, std::vector<std::u16string>{u"keep"});
  // The backup was made for this batch and stays in place although the change was rolled back.
  EXPECT_TRUE(Exists(t.path + ".pre-alter-batch.bak"));
  EXPECT_EQ(PySnapshot(t.path), before);
  EXPECT_EQ(QueryInt(t.db, "PRAGMA foreign_keys;"), 1);
  // A transaction the caller holds: refused, nothing touched.
  DbExec(t.db, u"BEGIN;");
  EXPECT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"a", u"drop_column", u"y")}, 0, &touched), 0);
  EXPECT_EQ(DBB_Alter_GetLastError(), u"A schema change cannot start while a transaction is open.");
  DbExec(t.db, u"ROLLBACK;");
}

TEST_F(SchemaChangeTest, TargetDefinition) {
  TestDb t("CREATE TABLE p (a INTEGER, b TEXT, PRIMARY KEY (b, a));"
           "CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT); CREATE INDEX kv ON k (v);"
           "CREATE TABLE c (id INTEGER PRIMARY KEY, pa INTEGER, pb TEXT, note TEXT, "
           "FOREIGN KEY (pb, pa) REFERENCES p (b, a) ON DELETE NO ACTION);"
           "INSERT INTO p VALUES (1, 'x'); INSERT INTO c VALUES (1, 1, 'x', 'n');"
           "INSERT INTO k (v) VALUES ('one');");
  std::vector<std::u16string> touched;
  // Spelled in another letter case: the table keeps its name and its index.
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, u"", {Op(u"K", u"change_type", u"v")}, 0, &touched), 1)
      << U8(DBB_Alter_GetLastError());
  EXPECT_EQ(QueryText(t.db, "SELECT tbl_name FROM sqlite_master WHERE name = 'kv';"), "k");
  EXPECT_EQ(TableSql(t.db, "k"), "CREATE TABLE \"k\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, \"v\")");
  // The AUTOINCREMENT counter lives in sqlite_sequence and not in the table. It has to survive the
  // rebuild with the value 1, or ids already given out could be used again.
  EXPECT_EQ(QueryInt(t.db, "SELECT seq FROM sqlite_sequence WHERE name = 'k';"), 1);
  // Dropping one column of a two-column foreign key drops that key; an added key writes no NO ACTION.
  DbbAlterOp add = Op(u"c", u"add_foreign_key", u"pa");
  add.ref_table = u"c";
  add.ref_column = u"id";
  // Actions are accepted in lower case. NO ACTION is SQLite's default and is left out of the text,
  // while cascade is written as ON UPDATE CASCADE.
  add.on_delete = u"no action";
  add.on_update = u"cascade";
  // The new key points at its own table. The only row has id 1 and pa 1, so it refers to itself
  // and the key holds.
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, u"", {Op(u"c", u"drop_column", u"pb"), add}, 0, &touched), 1)
      << U8(DBB_Alter_GetLastError());
  EXPECT_EQ(TableSql(t.db, "c"), "CREATE TABLE \"c\" (\"id\" INTEGER PRIMARY KEY, \"pa\" INTEGER, \"note\" TEXT, "
                                 "FOREIGN KEY (\"pa\") REFERENCES \"c\" (\"id\") ON UPDATE CASCADE)");
  EXPECT_EQ(Rows(t, "c", "pa"), "1:integer:1\n");
  // A key the rows would break is refused.
  DbbAlterOp dropKey = Op(u"c", u"drop_foreign_key", u"pa");
  // The reference was written as c, so a key to drop is matched without regard to letter case.
  dropKey.ref_table = u"C";
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, u"", {dropKey}, 0, &touched), 1);
  EXPECT_EQ(TableSql(t.db, "c"), "CREATE TABLE \"c\" (\"id\" INTEGER PRIMARY KEY, \"pa\" INTEGER, \"note\" TEXT)");
  // No row has the id 99, and the insert passes only because the key was dropped just before. It
  // prepares the violation that the next batch has to find.
  DbExec(t.db, u"INSERT INTO c VALUES (6, 99, 'n');");
  DbbAlterOp bad = Op(u"c", u"add_foreign_key", u"note");
  bad.ref_table = u"c";
  bad.ref_column = u"id";
  // Replaces the column note given above, so the key is tried on pa, where 99 has no parent.
  bad.column_name = u"pa";
  EXPECT_EQ(DBB_ApplyAlterBatch(t.db, u"", {bad}, 0, &touched), 0);
  EXPECT_EQ(DBB_Alter_GetLastError().substr(0, 23), u"Foreign key violation: ");
  // A constraint that would name a dropped column is refused by name.
  EXPECT_EQ(DBB_ApplyAlterBatch(t.db, u"", {Op(u"p", u"drop_column", u"a")}, 0, &touched), 0);
  // A foreign key goes together with its dropped column, but a primary key over several columns
  // does not: the batch is refused with the constraint's text in the message.
  EXPECT_EQ(DBB_Alter_GetLastError(),
            u"Table rebuild failed: Dropping column a would lose the table constraint PRIMARY KEY (b, a)");
}

TEST_F(SchemaChangeTest, RenamesCarryReferencesAndMetadata) {
  TestDb t("CREATE TABLE \"the t\" (id INTEGER PRIMARY KEY, \"old \"\"n\"\"\" TEXT CHECK (\"old \"\"n\"\"\" <> 'bad'), "
           "other TEXT); CREATE INDEX io ON \"the t\" (\"old \"\"n\"\"\");"
           "CREATE TRIGGER tr AFTER INSERT ON \"the t\" BEGIN UPDATE \"the t\" SET other = new.\"old \"\"n\"\"\" "
           "WHERE id = new.id; END;"
           "CREATE VIEW gone AS SELECT other FROM \"the t\";"
           "INSERT INTO \"the t\" VALUES (1, 'v', 'o');");
  const std::u16string table = u"the t";
  // The field rows get fixed ids, so the checks below can follow a field by its id while its table
  // and column names change.
  DbExec(t.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type) VALUES "
               u"('f_old', 'the t', 'old \"n\"', 'My label', 'text'), ('f_o', 'the t', 'other', 'other', 'text'), "
               u"('f_id', 'the t', 'id', '', 'number_int');"
               u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id) VALUES "
               u"('r1', 'the t', 'f_id', 'x', 'y');"
               u"INSERT INTO _dbb_import_maps (map_id, table_name, map_name) VALUES ('m1', 'the t', 'Default');");
  DbbAlterOp rename = Op(table, u"rename_column", u"old \"n\"");
  rename.new_name = u"new \"n\"";
  // The retype uses the name that the rename before it in the batch gives, so operations are read
  // in order and a later one sees the effect of an earlier one.
  DbbAlterOp retype = Op(table, u"change_type", u"new \"n\"");
  retype.column_type = u"NUMERIC";
  std::vector<std::u16string> touched, notices;
  // A rename and a rebuild of one table, plus dropping the column a view names.
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {rename, retype, Op(table, u"drop_column", u"other")}, 0, &touched,
                                &notices),
            1)
      << U8(DBB_Alter_GetLastError());
  // The rename must reach the CHECK expression too. If the rebuilt text still named the old column
  // there, the constraint would refer to a column that is gone.
  EXPECT_EQ(TableSql(t.db, "the t"),
            "CREATE TABLE \"the t\" (\"id\" INTEGER PRIMARY KEY, \"new \"\"n\"\"\" NUMERIC CHECK (\"new \"\"n\"\"\" <> "
            "'bad'))");
  // 'v' does not look like a number, so it stays text under the NUMERIC type.
  EXPECT_EQ(Rows(t, "the t", "new \"\"n\"\""), "1:text:'v'\n");
  // The count of 1 is the index io, which follows the renamed column. The trigger sets the dropped
  // column other and cannot come back.
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('io', 'tr');"), 1) << "the trigger names other";
  // Each object that is given up is reported by kind and name, the trigger first and then the
  // view.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find(u"trigger tr"), std::u16string::npos);
  EXPECT_NE(notices[1].find(u"view gone"), std::u16string::npos);
  // The label survives because the row is kept under its id and only the column name in it
  // changes.
  EXPECT_EQ(QueryText(t.db, "SELECT display_label || '/' || widget_type FROM _dbb_fields WHERE field_id = 'f_old';"),
            "My label/text");
  EXPECT_EQ(QueryText(t.db, "SELECT column_name FROM _dbb_fields WHERE field_id = 'f_old';"), "new \"n\"");
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM _dbb_fields WHERE field_id = 'f_o';"), 0);

  // Renaming the table takes its relationships and import maps along; dropping it takes its fields.
  DbbAlterOp move = Op(table, u"rename_table");
  // The slash cannot be part of a file name and the percent sign is the escape character itself,
  // so this name tests how backup files are named further down.
  move.new_name = u"moved/%t";
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {move}, 0, &touched), 1) << U8(DBB_Alter_GetLastError());
  EXPECT_EQ(QueryText(t.db, "SELECT from_table FROM _dbb_relationships;"), "moved/%t");
  EXPECT_EQ(QueryText(t.db, "SELECT table_name FROM _dbb_import_maps;"), "moved/%t");
  // The two rows are f_old and f_id. f_o went away with its column.
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'moved/%t';"), 2);
  DbbAlterOp retypeAlone = Op(u"moved/%t", u"change_type", u"id");
  retypeAlone.column_type = u"TEXT";
  std::vector<DbbRebuildColumn> map;
  // Called directly, the rebuild makes a backup of its own, named after the table: / becomes %2F
  // and % becomes %25 in moved%2F%25t.
  EXPECT_EQ(DBB_Alter_RebuildForBatch(t.db, U16(t.path), u"moved/%t", {retypeAlone}, 0), 1)
      << U8(DBB_Alter_GetLastError());
  EXPECT_TRUE(Exists(t.path + ".pre-rebuild-moved%2F%25t.bak"));
  EXPECT_EQ(Rows(t, "moved/%t", "id"), "1:text:'1'\n");
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"moved/%t", u"drop_table")}, 0, &touched), 1);
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'moved/%t';"), 0);
  // Dropping the table removes its field rows, while the relationship row is still there.
  EXPECT_EQ(QueryInt(t.db, "SELECT COUNT(*) FROM _dbb_relationships;"), 1);
}

TEST_F(SchemaChangeTest, FieldTypesAndReferences) {
  // POINT counts as an integer because it contains INT, which is also how SQLite picks a column's
  // affinity. The other rows cover spaces, lower case, a length in brackets and an empty type.
  const std::pair<const char16_t*, const char16_t*> types[] = {
      {u" bigint ", u"number_int"}, {u"POINT", u"number_int"},    {u"DOUBLE PRECISION", u"number_real"},
      {u"datetime", u"date_iso"},   {u"TIMESTAMP", u"date_iso"},  {u"BLOB", u"attachment"},
      {u"BOOL", u"boolean"},        {u"NUMERIC", u"text"},        {u"VARCHAR(40)", u"text"},
      {u"", u"text"}};
  for (const auto& [type, widget] : types) EXPECT_EQ(DBB_WidgetTypeForSqlType(type), widget) << U8(type);

  TestDb t("CREATE TABLE items (Price REAL, Name TEXT);");
  // The same column is referred to in three ways: by name in brackets in a condition, by field id
  // in a widget, and by table and column in a value list.
  DbExec(t.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name) VALUES ('f_price', 'items', 'Price');"
               u"INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json) VALUES "
               u"('l1', 'items', 'Main', 'form', '{\"widgets\":[{\"hide_when\":\"[Price] > 5\"}]}'),"
               u"('l2', 'items', 'List', 'list', '{\"widgets\":[{\"field_id\": \"f_price\"}]}');"
               u"INSERT INTO _dbb_valuelists (list_id, list_name, source_def) VALUES "
               u"('v1', 'prices', '{\"table\":\"items\",\"column\":\"Price\"}');");
  std::vector<DbbSchemaReference> refs;
  ASSERT_EQ(DBB_Alter_FindReferences(t.db, u"items", u"f_price", &refs), 1);
  // The results come in a fixed order, layouts before value lists, and the checks below rely on
  // it.
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].source_name, u"Main");
  EXPECT_EQ(refs[0].ref_kind, u"hide_when");
  EXPECT_EQ(refs[1].ref_kind, u"widget");
  EXPECT_EQ(refs[1].description, u"Widget bound to field in layout");
  EXPECT_EQ(refs[2].ref_kind, u"value_list");
  EXPECT_EQ(DBB_Alter_FindReferences(t.db, u"items", u"f_none", &refs), 0);
}

// Every file call of the backup failing in turn (creates, writes, renames; the file helpers do
// not treat every sync as fatal): the batch stops before anything changes and says why; with no
// failure it runs.
TEST_F(SchemaChangeTest, BackupFailuresChangeNothing) {
  TestDb t("CREATE TABLE a (x TEXT, y BLOB); INSERT INTO a VALUES ('1', x'00ff'), ('2', NULL);");
  const std::string sql = TableSql(t.db, "a"), rows = Rows(t, "a", "y");
  int failures = 0;
  // All runs share one file. That works because a failed batch leaves the table unchanged, so the
  // next run starts from the same state, and the run without a failure then makes the change.
  const int64_t calls = TestFaults::SweepFileCallFaults(
      Platform_Files::kCallCreate | Platform_Files::kCallWrite | Platform_Files::kCallRename, ENOSPC,
      [&] {
        std::vector<std::u16string> touched;
        return DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"a", u"set_not_null", u"x")}, 0, &touched);
      },
      [&](int64_t step, int answer) {
        ++failures;
        EXPECT_EQ(answer, 0) << step;
        // rfind with position 0 tests for a prefix, so the cause after it may differ from step to
        // step.
        EXPECT_EQ(U8(DBB_Alter_GetLastError()).rfind("Pre-alter batch backup failed: ", 0), 0u) << step;
        EXPECT_EQ(TableSql(t.db, "a"), sql) << step;
        EXPECT_EQ(Rows(t, "a", "y"), rows) << step;
        EXPECT_EQ(QueryInt(t.db, "PRAGMA foreign_keys;"), 1) << step;
      });
  // Without this check a sweep that met no file call would pass with none of the assertions above
  // having run.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(failures, calls);
  EXPECT_NE(TableSql(t.db, "a"), sql);
  EXPECT_EQ(Rows(t, "a", "y"), rows);
}

// A column named rowid does not hide the real rowid from the copy.
TEST_F(SchemaChangeTest, ColumnNamedRowidKeepsTheRealRowids) {
  // A declared column named rowid hides SQLite's own under that name, so the setup uses _rowid_ to
  // set the real ones to 5 and 9.
  TestDb t("CREATE TABLE w (rowid TEXT, v TEXT); INSERT INTO w (_rowid_, rowid, v) VALUES (5, 'a', 'x'), (9, 'b', 'y');");
  std::vector<std::u16string> touched;
  ASSERT_EQ(DBB_ApplyAlterBatch(t.db, u"", {Op(u"w", u"set_not_null", u"v")}, 0, &touched), 1)
      << U8(DBB_Alter_GetLastError());
  // A copy that read the name rowid would take 'a' and 'b' for row numbers. The expected text
  // shows both: 5 is the real rowid and a the column's value.
  EXPECT_EQ(QueryText(t.db, "SELECT group_concat(_rowid_ || '=' || rowid || v, ',') FROM w;"), "5=ax,9=by");
}

// A big table is copied in a first chunk of rows and then the rest: every row arrives as it was
// (rowids sparse, negative and at both ends of their range, every storage class), the progress
// counts them all, and a cancel seen after the first chunk leaves the file as it was.
TEST_F(SchemaChangeTest, ABigTableIsCopiedWholeInChunksAndACancelKeepsItAsItWas) {
  // The two rows at the ends of the 64-bit range come with 40000 more at -59997 to 60000 in steps
  // of 3, which makes 40002 in all and includes rowid 0 at i = 20000.
  std::string sql =
      "CREATE TABLE big (id INTEGER, v, note TEXT); INSERT INTO big (rowid, id, v, note) VALUES "
      "(-9223372036854775808, 1, NULL, 'first'), (9223372036854775807, 2, x'00ff', 'last');"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
      "INSERT INTO big (rowid, id, v, note) SELECT i * 3 - 60000, i, CASE i % 4 WHEN 0 THEN i WHEN 1 THEN i / 7.0 "
      "WHEN 2 THEN 't' || i ELSE x'0102' END, NULL FROM n;";
  struct Case {
    int cancel;
    int result;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    TestDb t(sql);
    const std::string before = Rows(t, "big", "v") + Rows(t, "big", "note");
    SchemaChangeProgress progress;
    // The cancel is set before the batch begins, so the outcome does not depend on timing.
    progress.cancel.store(c.cancel);
    G_SchemaChangeProgress.store(&progress);
    std::vector<std::u16string> touched;
    EXPECT_EQ(DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"big", u"set_not_null", u"id")}, 0, &touched), c.result)
        << c.cancel << " " << U8(DBB_Alter_GetLastError());
    G_SchemaChangeProgress.store(nullptr);
    EXPECT_EQ(Rows(t, "big", "v") + Rows(t, "big", "note"), before) << c.cancel;
    // The total is known even for the canceled run, so the rows are counted before the copying
    // gets as far as looking at the cancel.
    EXPECT_EQ(progress.rowsTotal.load(), 40002) << c.cancel;
    if (c.cancel) {
      EXPECT_LT(progress.rowsDone.load(), 40002);
      EXPECT_NE(DBB_Alter_GetLastError().find(kSchemaChangeCanceled), std::u16string::npos);
      EXPECT_EQ(TableSql(t.db, "big").find("NOT NULL"), std::string::npos);
    } else {
      EXPECT_EQ(progress.rowsDone.load(), 40002);
      EXPECT_NE(TableSql(t.db, "big").find("NOT NULL"), std::string::npos);
    }
  }
}

// After its first chunk the copy runs as one statement: the progress moves while it runs, and a
// cancel given meanwhile (from another thread, as the progress window does) interrupts it and
// leaves the file as it was. The cancel comes once the progress passed the first chunk; should
// the copy end first on a busy machine, the change is made again on a fresh file.
TEST_F(SchemaChangeTest, ACancelDuringTheCopyStatementKeepsTheTableAsItWas) {
  const std::string sql =
      "CREATE TABLE big (id INTEGER, v, note TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
      "INSERT INTO big (rowid, id, v, note) SELECT i * 5 - 7, i, CASE i % 3 WHEN 0 THEN i WHEN 1 THEN 't' || i "
      "ELSE x'00ff' END, NULL FROM n;";
  bool canceledMidway = false;
  for (int attempt = 0; attempt < 3 && !canceledMidway; ++attempt) {
    TestDb t(sql);
    const std::string before = Rows(t, "big", "v");
    SchemaChangeProgress progress;
    G_SchemaChangeProgress.store(&progress);
    // Tells the watcher that the change is over. If the copy ended before the watcher saw the
    // progress it waits for, its loop would otherwise run forever and join would hang.
    std::atomic<bool> finished{false};
    std::atomic<int64_t> seen{0};
    std::thread watcher([&] {
      while (!finished.load()) {
        const int64_t done = progress.rowsDone.load();
        // The upper bound leaves out a copy that has already counted all its rows, where a cancel
        // would no longer arrive in the middle.
        if (done > 16384 && done < progress.rowsTotal.load()) {
          // The count is stored before the cancel is given, so it shows where the copy stood at
          // that moment.
          seen.store(done);
          progress.cancel.store(1);
          return;
        }
        std::this_thread::yield();
      }
    });
    std::vector<std::u16string> touched;
    const int result = DBB_ApplyAlterBatch(t.db, U16(t.path), {Op(u"big", u"set_not_null", u"id")}, 0, &touched);
    finished.store(true);
    // The thread has to end before the progress object goes out of scope, and before seen is read
    // below.
    watcher.join();
    G_SchemaChangeProgress.store(nullptr);
    if (result == 1) continue;  // the copy had ended before the cancel came
    canceledMidway = true;
    EXPECT_NE(DBB_Alter_GetLastError().find(kSchemaChangeCanceled), std::u16string::npos)
        << U8(DBB_Alter_GetLastError());
    EXPECT_GT(seen.load(), 16384);
    EXPECT_LT(seen.load(), 300000);
    EXPECT_EQ(Rows(t, "big", "v"), before);
    EXPECT_EQ(TableSql(t.db, "big").find("NOT NULL"), std::string::npos);
  }
  // Fails if the copy outran the cancel in all three attempts, as the assertions in the loop would
  // then never have run.
  EXPECT_TRUE(canceledMidway);
}
