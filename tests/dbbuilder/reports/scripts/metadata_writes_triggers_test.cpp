// A database from elsewhere may carry triggers on the program's own _dbb_ tables. Every write of
// the program to those tables runs them off: a hostile trigger on each _dbb_ table that empties a
// user table leaves that table whole, whichever metadata write road runs. The user's own writes
// keep their triggers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbbuilder/data/io/import_mapping.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/schema/alter_batch.h"
#include "dbbuilder/data/schema/field_metadata.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/script_storage.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The three people are the rows that the triggers would delete, so a count of 3 later means none
// fired. The items row with id 1 is the target of the attachment writes, and its person column
// gives the schema sync a foreign key to find.
constexpr char kSchema[] =
    "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO people (name) VALUES ('Ada'), ('Grace'), ('Edsger');"
    "CREATE TABLE items (id INTEGER PRIMARY KEY, doc BLOB, person INTEGER REFERENCES people (id));"
    "INSERT INTO items (id) VALUES (1);";

// On every _dbb_ table there is, for insert, update and delete alike: people emptied.
void PlantHostileTriggers(sqlite3* db) {
  // The names are gathered first and the statement finalized, so no read of sqlite_master is open
  // while the CREATE TRIGGER statements change it.
  std::vector<std::string> tables;
  {
    sqlite3_stmt* s = nullptr;
    // An underscore in LIKE matches any single character, so it is escaped here to match only
    // itself. Without that, a name such as "xdbbs1" would match too.
    ASSERT_EQ(DbPrepare(db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '\\_dbb\\_%' ESCAPE '\\';",
                        &s),
              0);
    while (DbStep(s) == kDbRow) tables.push_back(U8(DbColumnText(s, 0)));
    DbFinalize(s);
  }
  // With few or no tables found, the tests would pass without testing anything, so a minimum is
  // required.
  ASSERT_GE(tables.size(), 10u);
  // An SQLite trigger takes one event, hence three for each table, with names like
  // wipe__dbb_scripts_INSERT. They fire per row, so a single row changed in a _dbb_ table is
  // enough to empty people.
  for (const std::string& t : tables)
    for (const char* when : {"INSERT", "UPDATE", "DELETE"})
      ASSERT_EQ(DbExec(db, U16("CREATE TRIGGER \"wipe_" + t + "_" + when + "\" AFTER " + when + " ON \"" + t +
                               "\" BEGIN DELETE FROM people; END;")),
                0)
          << t;
}

class MetadataWritesTriggersTest : public ::testing::Test {
 protected:
  // Global variables and the last alter error outlive a test's database, so both are cleared for
  // the next test.
  void TearDown() override {
    ResetGlobalVars();
    DBB_Alter_SetLastError(u"");
  }
};

// Rows that a write needs beforehand belong in prepare: it runs while no hostile trigger exists,
// so only write is put to the test.
struct Road {
  const char* name;
  std::function<void(TestDb&)> prepare;  // before the triggers are planted
  std::function<bool(TestDb&)> write;    // true when the write says it succeeded
};

std::string SmallFile(TestDb& f) {
  const std::string path = f.path + ".note.txt";
  WriteAll(path, "a small note");
  return path;
}

}  // namespace

TEST_F(MetadataWritesTriggersTest, EveryMetadataWriteLeavesTheUserTablesWhole) {
  const auto none = [](TestDb&) {};
  // The returned function runs long after this call has ended, so it holds its own copy of ops.
  const auto alter = [](std::vector<DbbAlterOp> ops) {
    return [ops](TestDb& f) {
      std::vector<std::u16string> touched;
      return DBB_ApplyAlterBatch(f.db, u"", ops, 0, &touched) == 1;
    };
  };
  const auto op = [](const char16_t* table, const char16_t* kind, const char16_t* column, const char16_t* newName,
                     const char16_t* type) {
    DbbAlterOp o;
    o.table_name = table;
    o.op = kind;
    o.column_name = column;
    o.new_name = newName;
    o.column_type = type;
    return o;
  };
  // Some writes appear twice, once on empty metadata and once on rows that prepare stored. The
  // layout, for example, is saved as v 1 first so that saving v 2 meets an existing row.
  const std::vector<Road> roads = {
      {"a setting", none, [](TestDb& f) { return SetDbbSetting(f.db, u"designer.grid_spacing", u"12"); }},
      {"a new layout", none,
       [](TestDb& f) { return SaveDbbLayout(f.db, u"people", u"Main", u"form", u"{\"v\":1}"); }},
      {"a stored layout saved again",
       [](TestDb& f) { ASSERT_TRUE(SaveDbbLayout(f.db, u"people", u"Main", u"form", u"{\"v\":1}")); },
       [](TestDb& f) { return SaveDbbLayout(f.db, u"people", u"Main", u"form", u"{\"v\":2}"); }},
      {"a field id", none, [](TestDb& f) { return !EnsureFieldId(f.db, u"people", u"name").empty(); }},
      {"a serial number",
       [](TestDb& f) { ASSERT_EQ(DbExec(f.db, u"INSERT INTO _dbb_tables (table_name) VALUES ('people');"), 0); },
       [](TestDb& f) {
         std::u16string serial;
         return NextSerial(f.db, u"people", &serial);
       }},
      {"field options", none,
       [](TestDb& f) {
         // Column 1 is name, as id is column 0. The result is kept in ok so that the source can be
         // freed before returning, while its database is still open.
         DbbTableSource* ts = DbbTableSource_New(f.db, u"people");
         const bool ok = ts && DbbTableSource_SetFieldOptions(ts, 1, u"fixed", u"", u"not_empty", u"", u"Say it.",
                                                              u"commit", u"x") == 1;
         DbbTableSource_Free(ts);
         return ok;
       }},
      {"a column added", none, alter({op(u"items", u"add_column", u"note", u"", u"TEXT")})},
      {"a column renamed", [](TestDb& f) { EnsureFieldId(f.db, u"items", u"doc"); },
       alter({op(u"items", u"rename_column", u"doc", u"file", u"")})},
      {"a column dropped by a rebuild", [](TestDb& f) { EnsureFieldId(f.db, u"items", u"doc"); },
       alter({op(u"items", u"drop_column", u"doc", u"", u"")})},
      {"a table renamed",
       [](TestDb& f) {
         // The field id and the layout give the rename stored metadata that refers to items.
         EnsureFieldId(f.db, u"items", u"doc");
         ASSERT_TRUE(SaveDbbLayout(f.db, u"items", u"Main", u"form", u"{}"));
       },
       alter({op(u"items", u"rename_table", u"", u"things", u"")})},
      {"relationships from the schema", none, [](TestDb& f) { return SyncFromSchema(f.db); }},
      {"an import map", none, [](TestDb& f) { return DBB_SaveImportMap(f.db, u"people", u"", {}, {}, 0); }},
      {"a script", none,
       [](TestDb& f) {
         DbbScriptRecord record;
         record.script_name = u"Hello";
         record.body = u"[]";
         std::u16string error;
         return DBB_SaveScript(f.db, &record, &error) == 1;
       }},
      {"a global variable", [](TestDb& f) { InitGlobalVars(f.db); },
       [](TestDb&) { return WriteGlobalVarRow(u"total", u"integer", u"7", 1) == 1; }},
      {"an attached file", none,
       [](TestDb& f) { return DBB_AttachFile(f.db, u"items", u"doc", 1, U16(SmallFile(f)), -1) == 1; }},
      {"an attachment cleared",
       [](TestDb& f) { ASSERT_EQ(DBB_AttachFile(f.db, u"items", u"doc", 1, U16(SmallFile(f)), -1), 1); },
       [](TestDb& f) { return DBB_Attachment_Clear(f.db, u"items", u"doc", 1) == 1; }},
      {"a linked attachment replaced",
       [](TestDb& f) { ASSERT_EQ(DBB_AttachFile(f.db, u"items", u"doc", 1, U16(SmallFile(f)), 0), 1); },
       [](TestDb& f) { return DBB_Attachment_Replace(f.db, u"items", u"doc", 1, U16(SmallFile(f))) == 1; }},
  };
  // Each road gets a fresh database, so one road's damage cannot show up in the next.
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    TestDb f(kSchema);
    // Must come before the planting, which reaches only the tables that exist by then.
    DBB_EnsureAttachmentTables(f.db);
    road.prepare(f);
    PlantHostileTriggers(f.db);
    // Success is checked as well as the count, because a write that was refused would also leave
    // three people.
    EXPECT_TRUE(road.write(f)) << U8(DBB_Alter_GetLastError());
    EXPECT_EQ(QueryInt(f.db, "SELECT count(*) FROM people;"), 3);
    // The global variable road ties the variables to f.db, so they are reset before f is destroyed
    // at the end of the pass.
    ResetGlobalVars();
  }
}

// The file's triggers still run for the user's own writes, also right after a metadata write.
TEST_F(MetadataWritesTriggersTest, TheUsersWritesKeepTheirTriggers) {
  TestDb f(kSchema);
  ASSERT_EQ(DbExec(f.db, u"CREATE TABLE log (what TEXT);"
                         u"CREATE TRIGGER noted AFTER UPDATE ON items BEGIN INSERT INTO log VALUES ('item'); END;"),
            0);
  // The hostile triggers sit beside the user's own one, so the test sees both sides: noted must
  // fire and the wipe triggers must not.
  PlantHostileTriggers(f.db);
  ASSERT_EQ(DBB_AttachFile(f.db, u"items", u"doc", 1, U16(SmallFile(f)), -1), 1);  // the field write is the user's
  EXPECT_EQ(QueryInt(f.db, "SELECT count(*) FROM log;"), 1);
  // A metadata write goes between the two user writes, so the second log row proves that triggers
  // are on again afterwards.
  ASSERT_TRUE(SetDbbSetting(f.db, u"k", u"v"));
  // items has one row, so this update adds exactly one log entry and the count goes from 1 to 2.
  ASSERT_EQ(DbExec(f.db, u"UPDATE items SET person = 1;"), 0);
  EXPECT_EQ(QueryInt(f.db, "SELECT count(*) FROM log;"), 2);
  EXPECT_EQ(QueryInt(f.db, "SELECT count(*) FROM people;"), 3);
}
