#include "dbbuilder/data/meta/meta_migrate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_open.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// Has none of the columns in kSerialColumns, which the step to version 2 has to add.
const std::string kOldTables =
    "CREATE TABLE _dbb_tables (table_name TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', description TEXT "
    "NOT NULL DEFAULT '', default_form_layout TEXT NOT NULL DEFAULT '', default_list_layout TEXT NOT NULL DEFAULT '', "
    "icon TEXT NOT NULL DEFAULT '');";
// Has none of the four columns in kCalcColumns, which the step to version 3 adds. The version-2
// file further down starts from it too and adds two of them by hand.
const std::string kOldFields =
    "CREATE TABLE _dbb_fields (field_id TEXT PRIMARY KEY, table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "display_label TEXT NOT NULL DEFAULT '', widget_type TEXT NOT NULL DEFAULT 'text', format_pattern TEXT NOT NULL "
    "DEFAULT '', display_order INTEGER NOT NULL DEFAULT 0, auto_enter_create TEXT NOT NULL DEFAULT '', "
    "auto_enter_modify TEXT NOT NULL DEFAULT '', validation_kind TEXT NOT NULL DEFAULT '', validation_params TEXT NOT "
    "NULL DEFAULT '', validation_message TEXT NOT NULL DEFAULT '', validation_when TEXT NOT NULL DEFAULT '', "
    "default_value TEXT NOT NULL DEFAULT '');";
// schema_version is the primary key, so stamping a version changes the key of the existing row,
// and the rest of that row, such as file_uuid, should survive.
const std::string kMeta =
    "CREATE TABLE _dbb_meta (schema_version INTEGER PRIMARY KEY, file_uuid TEXT NOT NULL, created_at TEXT NOT NULL, "
    "modified_at TEXT NOT NULL, app_version TEXT NOT NULL);";
// Has to come after kOldTables in a script, as its last statement inserts into _dbb_tables. The
// two Orders rows are what the tests count to see that user data is intact.
const std::string kUserData =
    "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total REAL); INSERT INTO Orders VALUES (1, 9.5), (2, 12.25);"
    "INSERT INTO _dbb_tables (table_name) VALUES ('Orders');";
const std::string kFieldRow = "INSERT INTO _dbb_fields (field_id, table_name, column_name) VALUES ('fld_1', 'Orders', 'total');";

// A version-1 file: the metadata tables of that time, one meta row, a user table. With
// fieldsAsView, _dbb_fields is a view, to which no step can add a column.
std::string VersionOneFile(bool fieldsAsView = false) {
  const std::string path = NewFolder() + "/old.sqlite";
  // The plus binds tighter than the conditional, so kFieldRow belongs to the table variant alone;
  // inserting into the view would fail.
  const std::string fields = fieldsAsView ? "CREATE TABLE fields_data (field_id, table_name, column_name);"
                                            "CREATE VIEW _dbb_fields AS SELECT * FROM fields_data;"
                                          : kOldFields + kFieldRow;
  // Both version marks are set to 1. The old modified_at lets a test see that the upgrade renewed
  // it.
  Exec(path, kMeta + kOldTables + fields + kUserData +
                 "INSERT INTO _dbb_meta VALUES (1, 'u-1', '2000-01-01T00:00:00Z', '2000-01-01T00:00:00Z', '0.9');"
                 "PRAGMA user_version = 1;");
  return path;
}

// Holds the connection for a scope. Tests put it in an inner block when the file must be closed
// before they change or reopen it. The constructor can only use EXPECT_EQ, since ASSERT macros
// return from a void function; a failed open therefore does not stop the test, and some tests
// check db themselves.
struct Opened {
  sqlite3* db = nullptr;
  std::string path;
  explicit Opened(const std::string& p) : path(p) {
    EXPECT_EQ(OpenDbbDatabase(U16(p), false, &db, 0, nullptr), DbbOpen_Ok) << U8(DBB_Open_GetLastError());
  }
  ~Opened() { CloseDbbDatabase(db, U16(path)); }
};

bool HasColumn(sqlite3* db, const char* table, const char* column) {
  return DBB_TableHasColumn(db, U16(table), U16(column));
}

const char* kSerialColumns[] = {"serial_next", "serial_prefix", "serial_increment"};
const char* kCalcColumns[] = {"calculation_expr", "generation_type", "is_cross_table_calc", "rel_id"};

}  // namespace

TEST(MetaMigrate, CurrentAndNewerFilesAreLeftAlone) {
  const std::string current = NewFolder() + "/cur.sqlite";
  Exec(current, "CREATE TABLE t (x);");
  {
    // CreateDbbSchema already writes the current version, so the upgrade has nothing to do and
    // must not leave a backup.
    Opened o(current);
    ASSERT_TRUE(CreateDbbSchema(o.db, u"1.0.0"));
    EXPECT_EQ(DBB_MigrateMetadata(U16(current), o.db, nullptr, nullptr, nullptr), DbbMigrate_Ok);
    EXPECT_FALSE(Exists(current + ".pre-migration-v3.bak"));
  }
  const std::string newer = NewFolder() + "/new.sqlite";
  // The file has no metadata tables at all; user_version alone is enough for it to count as newer.
  Exec(newer, "CREATE TABLE t (x); PRAGMA user_version = 4;");
  sqlite3* raw = nullptr;
  ASSERT_EQ(DbOpen(U16(newer), false, &raw), 0);
  EXPECT_EQ(DBB_MigrateMetadata(U16(newer), raw, nullptr, nullptr, nullptr), DbbMigrate_Newer);
  EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
            "This database was created by a newer version (version 4 > 3). Opening read-write is refused.");
  EXPECT_FALSE(Exists(newer + ".pre-migration-v4.bak"));
  DbClose(raw);
  EXPECT_EQ(DBB_MigrateMetadata(U16(newer), nullptr, nullptr, nullptr, nullptr), DbbMigrate_NoConnection);
  EXPECT_EQ(DBB_Migrate_GetLastError(), u"Database handle is null");
}

TEST(MetaMigrate, VersionOneBecomesThreeWithABackup) {
  const std::string path = VersionOneFile();
  Opened o(path);
  ASSERT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_Ok)
      << U8(DBB_Migrate_GetLastError());
  for (const char* c : kSerialColumns) EXPECT_TRUE(HasColumn(o.db, "_dbb_tables", c)) << c;
  for (const char* c : kCalcColumns) EXPECT_TRUE(HasColumn(o.db, "_dbb_fields", c)) << c;
  EXPECT_EQ(QueryInt(o.db, "PRAGMA user_version;"), 3);
  EXPECT_EQ(QueryInt(o.db, "SELECT schema_version FROM _dbb_meta;"), 3);
  // Only the version and the modification time may change in the meta row; the file keeps its
  // identity in file_uuid.
  EXPECT_NE(QueryText(o.db, "SELECT modified_at FROM _dbb_meta;"), "2000-01-01T00:00:00Z");
  EXPECT_EQ(QueryText(o.db, "SELECT file_uuid FROM _dbb_meta;"), "u-1");
  // "11" is serial_next 1, an empty prefix and serial_increment 1 joined together. A NULL in one
  // of them would make the whole text NULL, so this also proves that the old row received the
  // defaults. The "0" below works the same way.
  EXPECT_EQ(QueryText(o.db, "SELECT serial_next || serial_prefix || serial_increment FROM _dbb_tables;"), "11");
  EXPECT_EQ(QueryText(o.db, "SELECT calculation_expr || is_cross_table_calc FROM _dbb_fields;"), "0");
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM Orders;"), 2);

  // The backup is named after the version it was taken from and must show the state before the
  // first step: version 1 and no serial_next.
  const std::string backup = path + ".pre-migration-v1.bak";
  ASSERT_TRUE(Exists(backup));
  sqlite3* b = nullptr;
  ASSERT_EQ(DbOpen(U16(backup), true, &b), 0);
  EXPECT_EQ(QueryInt(b, "PRAGMA user_version;"), 1);
  EXPECT_FALSE(HasColumn(b, "_dbb_tables", "serial_next"));
  EXPECT_EQ(QueryInt(b, "SELECT count(*) FROM Orders;"), 2);
  DbClose(b);
  EXPECT_FALSE(Exists(backup + ".tmp"));
}

TEST(MetaMigrate, PartialSchemasGetOnlyWhatIsMissing) {
  // Version 2 with two of the four newer field columns already there.
  const std::string path = NewFolder() + "/v2.sqlite";
  // SQLite refuses to add a column that exists, so each one has to be checked on its own.
  // CALCULATION_EXPR is in capitals because SQLite ignores case in column names, and a
  // case-sensitive check would try to add it again. The field row is inserted before the column,
  // so it reads the default 'kept'.
  Exec(path, kMeta + kOldTables + kOldFields + kFieldRow + kUserData +
                 "ALTER TABLE _dbb_tables ADD COLUMN serial_next INTEGER NOT NULL DEFAULT 1;"
                 "ALTER TABLE _dbb_tables ADD COLUMN serial_prefix TEXT NOT NULL DEFAULT '';"
                 "ALTER TABLE _dbb_tables ADD COLUMN serial_increment INTEGER NOT NULL DEFAULT 1;"
                 "ALTER TABLE _dbb_fields ADD COLUMN CALCULATION_EXPR TEXT NOT NULL DEFAULT 'kept';"
                 "ALTER TABLE _dbb_fields ADD COLUMN rel_id TEXT NOT NULL DEFAULT '';"
                 "INSERT INTO _dbb_meta VALUES (2, 'u', 'a', 'b', 'c'); PRAGMA user_version = 2;");
  {
    Opened o(path);
    ASSERT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_Ok)
        << U8(DBB_Migrate_GetLastError());
    for (const char* c : kCalcColumns) EXPECT_TRUE(HasColumn(o.db, "_dbb_fields", c)) << c;
    EXPECT_EQ(QueryText(o.db, "SELECT calculation_expr FROM _dbb_fields;"), "kept");
    EXPECT_TRUE(Exists(path + ".pre-migration-v2.bak"));
  }
  // Version 0 with only some of the tables, migrated without a path: no backup.
  const std::string zero = NewFolder() + "/v0.sqlite";
  // No user_version is set, so it is 0, and there is no _dbb_meta either: the upgrade has to
  // create the absent tables and still add the serial columns to the old _dbb_tables.
  Exec(zero, kOldTables + "CREATE TABLE keep (x); INSERT INTO keep VALUES (5);");
  Opened o(zero);
  ASSERT_EQ(DBB_MigrateMetadata(u"", o.db, nullptr, nullptr, nullptr), DbbMigrate_Ok) << U8(DBB_Migrate_GetLastError());
  EXPECT_EQ(QueryInt(o.db, "PRAGMA user_version;"), 3);
  EXPECT_EQ(QueryInt(o.db, "SELECT schema_version FROM _dbb_meta;"), 3);
  // An underscore matches one arbitrary character in LIKE, so it is escaped to count only names
  // that begin with _dbb_.
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_dbb\\_%' ESCAPE '\\';"), 11);
  for (const char* c : kSerialColumns) EXPECT_TRUE(HasColumn(o.db, "_dbb_tables", c)) << c;
  EXPECT_EQ(QueryInt(o.db, "SELECT x FROM keep;"), 5);
  EXPECT_FALSE(Exists(zero + ".pre-migration-v0.bak"));
}

TEST(MetaMigrate, AFailingStepRollsEverythingBack) {
  // The second step succeeds, the third adds its columns but cannot stamp its version (a
  // constraint, since the upgrade runs no triggers).
  const std::string path = VersionOneFile();
  // SQLite cannot add a CHECK to an existing table, so _dbb_meta is rebuilt with its row copied
  // over. The constraint admits versions 1 and 2, which lets the second step stamp its version,
  // and fails at 3.
  Exec(path,
       "ALTER TABLE _dbb_meta RENAME TO old_meta;"
       "CREATE TABLE _dbb_meta (schema_version INTEGER PRIMARY KEY, file_uuid TEXT NOT NULL, created_at TEXT NOT NULL, "
       "modified_at TEXT NOT NULL, app_version TEXT NOT NULL, CONSTRAINT version_3_refused CHECK (schema_version < 3));"
       "INSERT INTO _dbb_meta SELECT * FROM old_meta; DROP TABLE old_meta;");
  Opened o(path);
  EXPECT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_StepFailed);
  EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
            "Failed to update _dbb_meta schema_version to 3: CHECK constraint failed: version_3_refused");
  EXPECT_FALSE(HasColumn(o.db, "_dbb_fields", "calculation_expr"));
  // user_version lies in the database header and is rolled back with the transaction, so both
  // version marks are at 1 again and a later attempt can start afresh.
  EXPECT_EQ(QueryInt(o.db, "PRAGMA user_version;"), 1);
  EXPECT_EQ(QueryInt(o.db, "SELECT schema_version FROM _dbb_meta;"), 1);
  EXPECT_FALSE(HasColumn(o.db, "_dbb_tables", "serial_next"));  // the second step was undone too
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM Orders;"), 2);
  EXPECT_TRUE(Exists(path + ".pre-migration-v1.bak"));  // the backup stays
}

TEST(MetaMigrate, TheFilesTriggersDoNotRunWithTheUpgradeButWithTheUsersWritesAfterIt) {
  // A file that brings a trigger on its metadata: the upgrade's own update of _dbb_meta would
  // empty a user table with it.
  const std::string path = VersionOneFile();
  // If wipe ran during the upgrade, Orders would be empty afterwards. The trigger noted serves to
  // show that ordinary triggers work again later.
  Exec(path,
       "CREATE TABLE audit (n INTEGER);"
       "CREATE TRIGGER wipe AFTER UPDATE ON _dbb_meta BEGIN DELETE FROM Orders; END;"
       "CREATE TRIGGER noted AFTER INSERT ON Orders BEGIN INSERT INTO audit VALUES (NEW.id); END;");
  Opened o(path);
  ASSERT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_Ok)
      << U8(DBB_Migrate_GetLastError());
  EXPECT_EQ(QueryInt(o.db, "SELECT schema_version FROM _dbb_meta;"), 3);
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM Orders;"), 2);
  // The user's own write afterwards runs the file's triggers as always.
  ASSERT_EQ(DbExec(o.db, u"INSERT INTO Orders VALUES (3, 1.0);"), 0);
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM audit WHERE n = 3;"), 1);
  // Shows that wipe was only held back, not dropped: Orders has three rows by now, and this update
  // empties it.
  ASSERT_EQ(DbExec(o.db, u"UPDATE _dbb_meta SET app_version = 'x';"), 0);
  EXPECT_EQ(QueryInt(o.db, "SELECT count(*) FROM Orders;"), 0);
}

TEST(MetaMigrate, BackupFailureAndReadOnlyFilesWriteNothing) {
  const std::string path = VersionOneFile();
  const std::string backup = path + ".pre-migration-v1.bak";
  // A file cannot be renamed over a folder, so the backup gets as far as its final replacement and
  // fails there. Nothing may be upgraded then, and the .tmp copy has to be gone.
  ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);  // a folder where the backup must go
  {
    Opened o(path);
    EXPECT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_BackupFailed);
    EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
              "Pre-migration backup failed: Failed to atomically replace backup target: " + backup);
    EXPECT_EQ(QueryInt(o.db, "PRAGMA user_version;"), 1);
    EXPECT_FALSE(Exists(backup + ".tmp"));
  }
  // Clears the way for a backup, so the next failure can only come from the cancel flag.
  rmdir(backup.c_str());

  // Set before the call, so the backup is cancelled from the start. A cancelled backup counts as a
  // failed one and stops the upgrade.
  std::atomic<int64_t> cancel{1};
  {
    Opened o(path);
    EXPECT_EQ(DBB_MigrateMetadata(U16(path), o.db, &cancel, nullptr, nullptr), DbbMigrate_BackupFailed);
    EXPECT_EQ(U8(DBB_Migrate_GetLastError()), "Pre-migration backup failed: Backup cancelled by user");
  }

  chmod(path.c_str(), 0444);
  const std::string bytes = ReadAll(path);
  sqlite3* db = nullptr;
  // Opening a write-protected file still answers Ok although writing was requested, so the upgrade
  // has to find out for itself that the connection is read-only.
  ASSERT_EQ(OpenDbbDatabase(U16(path), false, &db, 0, nullptr), DbbOpen_Ok);
  EXPECT_EQ(DBB_MigrateMetadata(U16(path), db, nullptr, nullptr, nullptr), DbbMigrate_StepFailed);
  EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
            "The database is open read-only, so its metadata cannot be upgraded from version 1 to 3.");
  EXPECT_FALSE(CreateDbbSchema(db, u"1.0.0"));
  CloseDbbDatabase(db, U16(path));
  // Compared after closing, so a write made while closing would be noticed too.
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(Exists(backup));
  chmod(path.c_str(), 0644);
}

TEST(MetaMigrate, ADamagedFileIsRefusedBeforeAnyBackup) {
  const std::string path = VersionOneFile();
  std::string bytes = ReadAll(path);
  // At least three pages of 4096 bytes are needed so that overwriting the last one leaves the
  // first page, with the header and version, readable.
  ASSERT_GE(bytes.size(), 3u * 4096);
  // Fills the last 4096 bytes with a fixed pattern, so the damage is the same on each run.
  for (size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = char((i * 131 + 7) & 0xFF);
  WriteAll(path, bytes);
  {
    Opened o(path);
    ASSERT_NE(o.db, nullptr);
    EXPECT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_StepFailed);
    // Only the beginning is compared; what follows the colon describes the particular damage.
    EXPECT_EQ(U8(DBB_Migrate_GetLastError()).rfind("The database file is damaged, so its metadata was not upgraded: ", 0),
              0u)
        << U8(DBB_Migrate_GetLastError());
  }
  EXPECT_FALSE(Exists(path + ".pre-migration-v1.bak"));
  EXPECT_FALSE(Exists(path + ".pre-migration-v1.bak.tmp"));
}

// Metadata that is a view could run any query, even an endless one: refused before any backup.
TEST(MetaMigrate, MetadataThatIsNotATableIsRefused) {
  const std::string path = NewFolder() + "/view.sqlite";
  // x starts at 1 and only grows, so x < 0 is never met and reading the view would not end. The
  // check therefore has to go by the kind of the object, without selecting from it.
  Exec(path, kOldTables + kOldFields +
                 "CREATE VIEW _dbb_meta AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                 "SELECT x AS schema_version FROM c WHERE x < 0; PRAGMA user_version = 1;");
  {
    Opened o(path);
    ASSERT_NE(o.db, nullptr);
    EXPECT_EQ(DBB_MigrateMetadata(U16(path), o.db, nullptr, nullptr, nullptr), DbbMigrate_StepFailed);
    EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
              "The DB Builder metadata of this file is not made of tables (_dbb_meta is a view), so it was not upgraded.");
    EXPECT_EQ(QueryInt(o.db, "PRAGMA user_version;"), 1);
  }
  EXPECT_FALSE(Exists(path + ".pre-migration-v1.bak"));

  // Here _dbb_meta is a proper table and only _dbb_fields is a view, so the message must name the
  // object that is at fault.
  const std::string fieldsView = VersionOneFile(true);
  Opened o(fieldsView);
  EXPECT_EQ(DBB_MigrateMetadata(U16(fieldsView), o.db, nullptr, nullptr, nullptr), DbbMigrate_StepFailed);
  EXPECT_EQ(U8(DBB_Migrate_GetLastError()),
            "The DB Builder metadata of this file is not made of tables (_dbb_fields is a view), so it was not upgraded.");
}
