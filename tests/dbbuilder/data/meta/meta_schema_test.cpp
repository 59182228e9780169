/*
 * Checks the creation of the _dbb_ tables in a plain SQLite file and the functions that read and
 * write their rows: settings, layouts, field ids and serial numbers. Each test that needs a
 * database opens a fresh one through Db, and CreateDbbSchema has to run before rows can be stored.
 * The question hook G_DbbAskYesNo is global, so the test that sets it also clears it.
 */
#include "dbbuilder/data/meta/meta_schema.h"

#include <gtest/gtest.h>

#include <set>

#include "dbb_test_files.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/meta/meta_rows.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Opens a bare file without metadata, so a test can also look at the state before CreateDbbSchema.
// EXPECT_EQ is used because ASSERT macros cannot return from a constructor.
struct Db {
  sqlite3* db = nullptr;
  std::string path;
  Db() {
    path = NewFolder() + "/m.sqlite";
    EXPECT_EQ(DbOpen(U16(path), false, &db), 0);
  }
  ~Db() { DbClose(db); }
};

std::set<std::string> DbbTables(sqlite3* db) {
  std::set<std::string> names;
  sqlite3_stmt* stmt = nullptr;
  // Restricting the type to tables matters for the failure test, where an index bears the name
  // _dbb_fields and must not be counted. The underscores are escaped because LIKE treats them as
  // wildcards.
  DbPrepare(db, u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '\\_dbb\\_%' ESCAPE '\\';", &stmt);
  while (DbStep(stmt) == kDbRow) names.insert(U8(DbColumnText(stmt, 0)));
  DbFinalize(stmt);
  return names;
}

}  // namespace

TEST(MetaSchema, FreshFileGetsTheTablesTheRowAndTheVersion) {
  Db d;
  EXPECT_FALSE(HasDbbMetadata(d.db));
  ASSERT_TRUE(CreateDbbSchema(d.db, u"1.0.0")) << U8(DBB_Meta_GetLastError());
  EXPECT_TRUE(HasDbbMetadata(d.db));
  EXPECT_EQ(DbbTables(d.db),
            (std::set<std::string>{"_dbb_meta", "_dbb_tables", "_dbb_fields", "_dbb_import_maps", "_dbb_layouts",
                                   "_dbb_valuelists", "_dbb_styles", "_dbb_relationships", "_dbb_scripts",
                                   "_dbb_globals", "_dbb_settings"}));
  EXPECT_EQ(QueryInt(d.db, "SELECT count(*) FROM _dbb_meta;"), 1);
  EXPECT_EQ(QueryInt(d.db, "SELECT schema_version FROM _dbb_meta;"), 3);
  EXPECT_EQ(QueryInt(d.db, "PRAGMA user_version;"), 3);
  EXPECT_EQ(QueryText(d.db, "SELECT app_version FROM _dbb_meta;"), "1.0.0");
  EXPECT_EQ(QueryInt(d.db, "SELECT created_at = modified_at FROM _dbb_meta;"), 1);
  const std::string stamp = QueryText(d.db, "SELECT created_at FROM _dbb_meta;");
  // The form is 2000-01-01T00:00:00Z: ten characters of date, T at index 10, eight of time and a
  // closing Z make 20.
  EXPECT_EQ(stamp.size(), 20u);
  EXPECT_EQ(stamp[10], 'T');
  EXPECT_EQ(stamp.back(), 'Z');
  const std::string uuid = QueryText(d.db, "SELECT file_uuid FROM _dbb_meta;");
  // A random UUID has 36 characters in groups of 8-4-4-4-12. Index 14 opens the third group and
  // holds the version, 4; index 19 opens the fourth and holds the variant, one of 8, 9, a or b.
  ASSERT_EQ(uuid.size(), 36u);
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
  EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef-"), std::string::npos);

  // A second run keeps the row and only stamps the header again.
  DbExec(d.db, u"PRAGMA user_version = 0;");
  ASSERT_TRUE(CreateDbbSchema(d.db, u"2.0.0"));
  EXPECT_EQ(QueryText(d.db, "SELECT file_uuid FROM _dbb_meta;"), uuid);
  EXPECT_EQ(QueryText(d.db, "SELECT app_version FROM _dbb_meta;"), "1.0.0");
  EXPECT_EQ(QueryInt(d.db, "PRAGMA user_version;"), 3);
}

TEST(MetaSchema, FailuresNameTheTable) {
  EXPECT_FALSE(CreateDbbSchema(nullptr, u"1.0.0"));
  EXPECT_EQ(DBB_Meta_GetLastError(), u"Database handle is null");
  Db d;
  // Tables and indexes share one namespace in SQLite, so this index blocks the creation of the
  // third table.
  ASSERT_EQ(DbExec(d.db, u"CREATE TABLE z (a); CREATE INDEX _dbb_fields ON z (a);"), 0);
  EXPECT_FALSE(CreateDbbSchema(d.db, u"1.0.0"));
  EXPECT_EQ(U8(DBB_Meta_GetLastError()), "Failed to create _dbb_fields: there is already an index named _dbb_fields");
  EXPECT_EQ(DbbTables(d.db), (std::set<std::string>{"_dbb_meta", "_dbb_tables"}));  // the ones before it stay
}

TEST(MetaSchema, UuidsAndQuestions) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(NewUuid());
  EXPECT_EQ(seen.size(), 1000u);
  bool asked = false;
  EXPECT_TRUE(AskAddDbbMetadata(0));
  // Captures a local by reference, so the hook has to be cleared before the test ends. With
  // argument 0 the answer is yes without asking; with 1 the hook's answer is passed on.
  G_DbbAskYesNo = [&asked](const std::u16string& title, const std::u16string& text) {
    asked = true;
    EXPECT_EQ(title, u"DB Builder");
    EXPECT_EQ(text, u"This database does not contain DB Builder metadata.\nAdd DB Builder metadata to this file?");
    return false;
  };
  EXPECT_TRUE(AskAddDbbMetadata(0));
  EXPECT_FALSE(asked);
  EXPECT_FALSE(AskAddDbbMetadata(1));
  EXPECT_TRUE(asked);
  G_DbbAskYesNo = nullptr;
  EXPECT_TRUE(AskAddDbbMetadata(1));  // no window to ask in: the answer of "do not ask"
}

TEST(MetaRows, SettingsAndLayouts) {
  Db d;
  EXPECT_EQ(GetDbbSetting(d.db, u"designer.grid_spacing", u"8"), u"8");  // no _dbb_settings table yet
  ASSERT_TRUE(CreateDbbSchema(d.db, u"1.0.0"));
  EXPECT_FALSE(SetDbbSetting(d.db, u"", u"x"));
  // The second write to the same key replaces the first value instead of failing on the duplicate.
  EXPECT_TRUE(SetDbbSetting(d.db, u"designer.grid_spacing", u"10"));
  EXPECT_TRUE(SetDbbSetting(d.db, u"designer.grid_spacing", u"12"));
  EXPECT_EQ(GetDbbSetting(d.db, u"designer.grid_spacing", u"8"), u"12");
  EXPECT_EQ(GetDbbSetting(nullptr, u"designer.grid_spacing", u"8"), u"8");

  EXPECT_EQ(GetLatestLayoutKind(d.db, u"Orders"), u"form");
  EXPECT_FALSE(DbbLayoutExists(d.db, u"Orders", u"form"));
  // An empty kind is stored as "form", so the next save meets the same row and updates its name
  // and JSON; hence the count of 1.
  ASSERT_TRUE(SaveDbbLayout(d.db, u"Orders", u"", u"", u"{\"v\":1}"));
  ASSERT_TRUE(SaveDbbLayout(d.db, u"Orders", u"Main", u"form", u"{\"v\":2}"));
  EXPECT_EQ(QueryInt(d.db, "SELECT count(*) FROM _dbb_layouts;"), 1);
  EXPECT_EQ(QueryText(d.db, "SELECT layout_name FROM _dbb_layouts;"), "Main");
  EXPECT_EQ(QueryText(d.db, "SELECT substr(layout_id, 1, 4) FROM _dbb_layouts;"), "lay_");
  EXPECT_EQ(GetLayoutJson(d.db, u"Orders", u"form"), u"{\"v\":2}");
  EXPECT_TRUE(DbbLayoutExists(d.db, u"Orders", u"form"));
  // An empty name is made from the table name plus " Form", even for a list layout.
  ASSERT_TRUE(SaveDbbLayout(d.db, u"Items", u"", u"list", u"{}"));
  EXPECT_EQ(QueryText(d.db, "SELECT layout_name FROM _dbb_layouts WHERE table_name = 'Items';"), "Items Form");
  EXPECT_FALSE(SaveDbbLayout(d.db, u"", u"x", u"form", u"{}"));
  // The times are set by hand so that the order does not depend on how fast the test runs. The
  // report row is a year later than the list row and wins.
  DbExec(d.db, u"UPDATE _dbb_layouts SET modified_at = '2030-01-01T00:00:00Z' WHERE table_name = 'Items';");
  DbExec(d.db, u"INSERT INTO _dbb_layouts VALUES ('lay_x', 'Items', 'R', 'report', '{\"r\":1}', '2031-01-01T00:00:00Z');");
  EXPECT_EQ(GetLatestLayoutKind(d.db, u"Items"), u"report");

  // A statement that does not complete is a failure with the library's text, for the update and
  // the insert alike; the stored row stays as it was.
  const OwnWriteFault fault(u"_dbb_layouts");
  std::u16string error = u"stale";
  EXPECT_FALSE(SaveDbbLayout(d.db, u"Orders", u"Main", u"form", u"{\"v\":3}", &error));
  EXPECT_EQ(error, u"not authorized");
  EXPECT_EQ(GetLayoutJson(d.db, u"Orders", u"form"), u"{\"v\":2}");
  error = u"stale";
  EXPECT_FALSE(SaveDbbLayout(d.db, u"Orders", u"R", u"report", u"{}", &error));
  EXPECT_EQ(error, u"not authorized");
  EXPECT_FALSE(DbbLayoutExists(d.db, u"Orders", u"report"));
  // The empty table name is refused before a statement runs, so the text left by the previous
  // failure must be cleared rather than replaced. The call stands first so that error is read
  // after it.
  EXPECT_TRUE(SaveDbbLayout(d.db, u"", u"x", u"form", u"{}", &error) == false && error.empty());
}

TEST(MetaRows, FieldIdsAndSerials) {
  Db d;
  ASSERT_TRUE(CreateDbbSchema(d.db, u"1.0.0"));
  const std::u16string id = EnsureFieldId(d.db, u"Orders", u"Total");
  EXPECT_EQ(U8(id).substr(0, 4), "fld_");
  // The prefix fld_ and a UUID of 36 characters make 40.
  EXPECT_EQ(id.size(), 40u);
  EXPECT_EQ(EnsureFieldId(d.db, u"Orders", u"Total"), id);
  EXPECT_EQ(QueryInt(d.db, "SELECT count(*) FROM _dbb_fields;"), 1);
  EXPECT_EQ(QueryText(d.db, "SELECT display_label || '|' || widget_type FROM _dbb_fields;"), "Total|");
  EXPECT_EQ(FieldIdToColumnName(d.db, u"Orders", id), u"Total");
  // With an empty table name the id alone decides; a table name that is given must match as well.
  EXPECT_EQ(FieldIdToColumnName(d.db, u"", id), u"Total");
  EXPECT_EQ(FieldIdToColumnName(d.db, u"Items", id), u"");  // another table's field
  EXPECT_EQ(EnsureFieldId(d.db, u"", u"x"), u"");

  std::u16string serial = u"untouched";
  // Orders has no row in _dbb_tables yet, so there is no counter to take from: the call answers
  // false and leaves the output as it was.
  EXPECT_FALSE(NextSerial(d.db, u"Orders", &serial));
  EXPECT_EQ(serial, u"untouched");
  EXPECT_EQ(PeekNextSerialText(d.db, u"Orders"), u"");
  DbExec(d.db, u"INSERT INTO _dbb_tables (table_name, serial_next, serial_prefix, serial_increment) "
               u"VALUES ('Orders', 1001, 'INV-', 0), ('Items', 7, '', 5);");
  // Peeking shows the next number in angle brackets without using it up, so NextSerial below still
  // takes 7. Its increment of 5 then makes the following peek show 12.
  EXPECT_EQ(PeekNextSerialText(d.db, u"Items"), u"<7>");
  ASSERT_TRUE(NextSerial(d.db, u"Orders", &serial));
  EXPECT_EQ(serial, u"INV-1001");
  ASSERT_TRUE(NextSerial(d.db, u"Orders", &serial));
  EXPECT_EQ(serial, u"INV-1002");  // increment 0 counts as 1
  ASSERT_TRUE(NextSerial(d.db, u"Items", &serial));
  EXPECT_EQ(PeekNextSerialText(d.db, u"Items"), u"<12>");
}
