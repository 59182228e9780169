// CommitFailures: a failure at each step of the record commit's roads (the INSERT of a new row,
// the UPDATE of an existing one, the forced UPDATE after a conflict, save as new), injected the
// way real files fail: a statement that no longer prepares, a value too long to bind, a trigger
// that raises, a constraint, another program holding the write lock, a deferred foreign key that
// refuses the COMMIT, a file opened read-only. After each: every row of the file as before, the
// integrity check "ok", no transaction left open, the staged state and the pending row as they
// were, the serial counter back, and LastErrorKind and LastErrorText as the failure table says.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "table_source_fixture.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The CHECK on n fails inside the statement itself, while the deferred foreign key lets an INSERT
// or UPDATE with p = 999 through and refuses it only at COMMIT. Both starting rows point at parent
// 1, so the file is consistent before a fault comes in.
const char kFile[] =
    "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
    "INSERT INTO parent VALUES (1);"
    "CREATE TABLE t (id INTEGER PRIMARY KEY, no TEXT, v TEXT, n INTEGER CHECK (n >= 0), "
    "p INTEGER REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);"
    "INSERT INTO t VALUES (1, 'S-1', 'a', 1, 1), (2, 'S-2', 'b', 2, 1);";

// The values index the roads array in the test below, so the two must keep the same order.
enum Road { Insert, Update, Conflict, SaveAsNew };

struct Case {
  Road road;
  // Matched by its text in the test body. "constraint" and "commit" have no branch there: their
  // fault is the staged value itself, n = -1 or p = 999.
  const char* fault;
  std::map<std::string, std::u16string> staged;  // column -> value
  const char* text;                              // LastErrorText after the failure ("" for save as new: kept)
};

std::string Dump(sqlite3* db, const std::string& sql) {
  std::ostringstream out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      // An SQL NULL comes back as a null pointer, which must not reach the stream, so it is
      // written as an empty text.
      const unsigned char* text = sqlite3_column_text(s, i);
      out << sqlite3_column_type(s, i) << ":" << (text ? reinterpret_cast<const char*>(text) : "") << "|";
    }
    out << "\n";
  }
  sqlite3_finalize(s);
  return out.str();
}

// SELECT * names no column, so the dump still prepares after the "prepare" fault has renamed v to
// w. With serial_next in it, a serial that a failed insert took and did not give back makes the
// two states differ.
std::string FileState(sqlite3* db) {
  return Dump(db, "SELECT * FROM t ORDER BY id;") + Dump(db, "SELECT * FROM parent;") +
         Dump(db, "SELECT table_name, serial_next FROM _dbb_tables;");
}

// Flattens the edit state into one string, so that a single comparison covers it. The letters S,
// E, O, D, N and R keep the parts apart: an entry that moved from one container to another changes
// the text even with the same key and value.
std::string StagedState(DbbTableSource* ts) {
  std::ostringstream out;
  for (const auto& [key, value] : ts->StagedValues)
    out << "S" << key.first << ":" << key.second << "=" << U8(value) << ";";
  for (const auto& [key, value] : ts->FieldErrors)
    out << "E" << key.first << ":" << key.second << "=" << U8(value) << ";";
  for (const auto& [key, v] : ts->OriginalValues)
    out << "O" << key.first << ":" << key.second << "=" << v.type << "/" << v.intValue << "/" << v.realValue << "/"
        << U8(v.text) << "/" << v.blob.size() << ";";
  for (const auto& [rowid, row] : ts->DirtyRows) out << "D" << rowid << "=" << row << ";";
  out << "N" << ts->NewRowPending << "/" << ts->NewRowPosition << "/" << U8(ts->NewRowPresetColumn) << "/"
      << ts->NewRowPresetFlag << " R" << ts->EditRow << "/" << ts->EditRowId;
  return out.str();
}

class CommitFailures : public TableSourceTest {
 protected:
  // The hooks are globals and outlive a test. Left set, they would go on answering Yes in whatever
  // test runs next in the process.
  void TearDown() override {
    G_DbbAskYesNoCancel = nullptr;
    G_DbbIsWindowVisible = nullptr;
    TableSourceTest::TearDown();
  }
};

}  // namespace

TEST_F(CommitFailures, EveryStepOfEveryRoadLeavesEverythingAsItWas) {
  const Case cases[] = {
      {Insert, "prepare", {{"v", u"x"}}, "Cannot save record: table t has no column named v"},
      {Insert, "bind", {{"v", std::u16string(80, u'x')}}, "Cannot save record: string or blob too big"},
      {Insert, "trigger", {{"v", u"x"}}, "Cannot save record: no writes today"},
      {Insert, "constraint", {{"n", u"-1"}}, "Record violates rule (n >= 0)."},
      {Insert, "write lock", {{"v", u"x"}}, "Cannot save record: database is locked"},
      {Insert,
       "commit",
       {{"p", u"999"}},
       "Record references a related record that does not exist (FOREIGN KEY constraint)."},
      {Insert, "read-only", {{"v", u"x"}}, "Cannot save record: attempt to write a readonly database"},
      {Update, "prepare", {{"v", u"y"}}, "Cannot save record: no such column: v"},
      {Update, "bind", {{"v", std::u16string(80, u'y')}}, "Cannot save record: string or blob too big"},
      {Update, "trigger", {{"v", u"y"}}, "Cannot save record: no writes today"},
      {Update, "constraint", {{"n", u"-1"}}, "Field 'n' violates rule (n >= 0)."},
      {Update, "write lock", {{"v", u"y"}}, "Cannot save record: database is locked"},
      {Update, "commit", {{"p", u"999"}}, "Field 'p' references a record in 'parent' that does not exist."},
      {Update, "read-only", {{"v", u"y"}}, "Cannot save record: attempt to write a readonly database"},
      {Conflict, "trigger", {{"v", u"y"}}, "Cannot save record: no writes today"},
      {Conflict, "constraint", {{"n", u"-1"}}, "Field 'n' violates rule (n >= 0)."},
      {Conflict, "commit", {{"p", u"999"}}, "Field 'p' references a record in 'parent' that does not exist."},
      {SaveAsNew, "prepare", {{"v", u"y"}}, "table t has no column named v"},
      {SaveAsNew, "bind", {{"v", std::u16string(80, u'y')}}, "string or blob too big"},
      {SaveAsNew, "trigger", {{"v", u"y"}}, "no writes today"},
      {SaveAsNew, "constraint", {{"n", u"-1"}}, "CHECK constraint failed: n >= 0"},
      {SaveAsNew, "write lock", {{"v", u"y"}}, "database is locked"},
      {SaveAsNew, "commit", {{"p", u"999"}}, "FOREIGN KEY constraint failed"},
      {SaveAsNew, "read-only", {{"v", u"y"}}, "attempt to write a readonly database"},
  };
  const char* const roads[] = {"insert", "update", "conflict", "save as new"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(roads[c.road]) + " / " + c.fault);
    sqlite3* db = Open(kFile);
    // The serial on column "no" makes a new row draw from the counter at 100, so the insert cases
    // also show whether a failed commit gives its number back.
    DbExec(db,
           u"INSERT INTO _dbb_tables (table_name, serial_next, serial_prefix) VALUES ('t', 100, 'S-');"
           u"INSERT INTO _dbb_fields (field_id, table_name, column_name, auto_enter_create) VALUES ('f', 't', "
           u"'no', 'serial');");
    const std::string fault = c.fault;
    // The second connection plays the other program: it injects faults and reads the file for the
    // comparisons. It sees only what db has committed, and neither the read-only reopening nor the
    // length limit of db applies to it.
    sqlite3* other = File().Other();
    if (fault == "read-only") {
      File().Close();
      sqlite3* ro = nullptr;
      ASSERT_EQ(OpenDbbDatabase(U16(File().path), true, &ro, 0, nullptr), 0);
      // The old handle is closed, so both the fixture and the local variable must take the new
      // one, and before Source builds the table source.
      File().db = ro;
      db = ro;
    }
    // The lock of the "write lock" case is held by this same thread, so waiting can never succeed;
    // a short timeout just ends the wait soon. It belongs to the connection and is therefore set
    // after the read-only swap.
    DbBusyTimeout(db, 50);
    DbbTableSource* ts = Source(u"t");
    ASSERT_TRUE(ts);
    const int64_t row = c.road == Insert ? DbbTableSource_NewRecord(ts, u"", u"", 4, 0) : 0;
    ASSERT_GE(row, 0);
    // Staging comes before the fault: the column is looked up while it is still called v, and the
    // length limit is not yet in force. The fault then meets the commit alone.
    for (const auto& [column, value] : c.staged)
      DbbTableSource_SetCell(ts, row, ColumnNamed(ts, column).Index, value, nullptr);
    // Row 0 is id 1, so this changes the very row that has the staged edit, after the source has
    // read it.
    if (c.road == Conflict) DbExec(other, u"UPDATE t SET v = 'changed there' WHERE id = 1;");
    if (c.road == SaveAsNew) DbExec(other, u"DELETE FROM t WHERE id = 1;");

    // The source still knows the column as v, so the statement it builds names a column that is
    // gone and fails to prepare.
    if (fault == "prepare") DbExec(other, u"ALTER TABLE t RENAME COLUMN v TO w;");
    if (fault == "bind") sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 50);
    // RAISE(ABORT) undoes the statement but leaves the transaction open, so the commit has to roll
    // back on its own. One trigger for each kind of write lets the same fault serve all the roads.
    if (fault == "trigger")
      DbExec(other,
             u"CREATE TRIGGER no_insert BEFORE INSERT ON t BEGIN SELECT RAISE(ABORT, 'no writes today'); END;"
             u"CREATE TRIGGER no_update BEFORE UPDATE ON t BEGIN SELECT RAISE(ABORT, 'no writes today'); END;");
    if (fault == "write lock") {
      // IMMEDIATE takes the write lock at once; a plain BEGIN would take none before its first
      // write.
      ASSERT_EQ(DbExec(other, u"BEGIN IMMEDIATE;"), kDbOk);
    }

    // Taken after the injection, so that the changed or deleted row, the new triggers and the
    // renamed column count as the state to be kept.
    const std::string fileBefore = FileState(other), stagedBefore = StagedState(ts);
    const int64_t kindBefore = DbbTableSource_LastErrorKind(ts);
    const std::u16string textBefore = DbbTableSource_LastErrorText(ts);
    std::u16string error;
    int64_t result = -1;
    switch (c.road) {
      case Insert:
      case Update:
        result = DbbTableSource_Commit(ts, row, &error, 0, 0, 0, 0);
        break;
      case Conflict:
        // These stand for a visible window and a user who answers Yes, which takes the commit past
        // the conflict question to the forced UPDATE.
        G_DbbIsWindowVisible = [](int64_t) { return true; };
        G_DbbAskYesNoCancel = [](const std::u16string&, const std::u16string&, int) { return int(DbbAnswer_Yes); };
        result = DbbTableSource_Commit(ts, row, &error, 1, 0, 9, 0);
        break;
      case SaveAsNew: {
        // A value no new row would get here: a failed save must leave the out-parameter alone.
        int64_t newRowId = -7;
        result = DbbTableSource_SaveAsNew(ts, 1, &newRowId, &error);
        EXPECT_EQ(newRowId, -7);
        break;
      }
    }
    if (fault == "write lock") DbExec(other, u"ROLLBACK;");
    EXPECT_EQ(result, 0);
    // Autocommit is 1 only outside a transaction. This matters most for "commit": a COMMIT refused
    // by a deferred foreign key leaves the transaction open until someone rolls it back.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1) << "a transaction was left open";
    EXPECT_EQ(FileState(other), fileBefore);
    EXPECT_EQ(QueryText(other, "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(StagedState(ts), stagedBefore);
    EXPECT_EQ(U8(error), c.text);
    // Save as new reports through its out-parameter alone, so the last error must still be the one
    // from before the call.
    if (c.road == SaveAsNew) {
      EXPECT_EQ(DbbTableSource_LastErrorKind(ts), kindBefore);
      EXPECT_EQ(DbbTableSource_LastErrorText(ts), textBefore);
    } else {
      EXPECT_EQ(DbbTableSource_LastErrorKind(ts), 3);
      EXPECT_EQ(U8(DbbTableSource_LastErrorText(ts)), c.text);
    }
    DbClose(other);
    // Called by hand to end each round before the next Open; gtest calls it once more after the
    // last round, so it has to bear a repeated call.
    TearDown();
  }
}

// The same steps succeed once the fault is gone: the staged state that survived is enough.
TEST_F(CommitFailures, TheKeptEditsCommitLater) {
  sqlite3* db = Open(kFile);
  DbExec(db,
         u"INSERT INTO _dbb_tables (table_name, serial_next, serial_prefix) VALUES ('t', 100, 'S-');"
         u"INSERT INTO _dbb_fields (field_id, table_name, column_name, auto_enter_create) VALUES ('f', 't', 'no', "
         u"'serial');");
  DbBusyTimeout(db, 50);
  sqlite3* other = File().Other();
  DbbTableSource* ts = Source(u"t");
  // The file has rows at positions 0 and 1, so the new record lands at 2.
  ASSERT_EQ(DbbTableSource_NewRecord(ts, u"", u"", 0, 0), 2);
  ASSERT_EQ(DbbTableSource_SetCell(ts, 2, ColumnNamed(ts, "v").Index, u"late", nullptr), 1);
  ASSERT_EQ(DbExec(other, u"BEGIN IMMEDIATE;"), kDbOk);
  std::u16string error;
  EXPECT_EQ(DbbTableSource_Commit(ts, -1, &error, 0, 0, 0, 0), 0);
  ASSERT_EQ(DbExec(other, u"ROLLBACK;"), kDbOk);
  ASSERT_EQ(DbbTableSource_Commit(ts, -1, &error, 0, 0, 0, 0), 1) << U8(error);
  // The serial the failed commit took came back, and is the one this commit got.
  EXPECT_EQ(QueryText(db, "SELECT no FROM t WHERE v = 'late';"), "S-100");
  // 101 and not 102: two commits were tried, but only the successful one used up a number.
  EXPECT_EQ(QueryInt(db, "SELECT serial_next FROM _dbb_tables;"), 101);
  DbClose(other);
}
