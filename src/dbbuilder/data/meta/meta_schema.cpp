// The metadata schema (see meta_schema.h).
#include "dbbuilder/data/meta/meta_schema.h"

#include <sqlite3.h>

#include <random>

#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"

namespace Dbb {

namespace {

// Holds the metadata tables' definitions and creates, recognises and stamps them. One table of
// names and statements drives creation, the lookup of a single statement and the search for names
// taken by other objects, so the three agree on what belongs to the metadata. CreateDbbSchema may
// be called on a file that has some or all of the tables: it adds what is missing and keeps an
// existing _dbb_meta row. It opens no transaction, so a failure partway leaves the tables made so
// far unless the caller rolls back. NewUuid and NowTimestamp supply the ids and stamps that the
// other metadata modules write too.
LastErrorText g_lastError;

void SetError(const std::u16string& text) {
  g_lastError.Set(text);
}

// The name repeats the one inside the statement. The two must match, because lookups and error
// texts go by the name while SQLite acts on the statement.
struct TableStatement {
  const char16_t* name;
  const char16_t* sql;
};

// The schema, in creation order. Frozen.
const TableStatement kTables[] = {
    {u"_dbb_meta",
     u"CREATE TABLE IF NOT EXISTS _dbb_meta (schema_version INTEGER PRIMARY KEY, file_uuid TEXT NOT NULL, created_at "
     u"TEXT NOT NULL, modified_at TEXT NOT NULL, app_version TEXT NOT NULL);"},
    {u"_dbb_tables",
     u"CREATE TABLE IF NOT EXISTS _dbb_tables (table_name TEXT PRIMARY KEY, display_name TEXT NOT NULL DEFAULT '', "
     u"description TEXT NOT NULL DEFAULT '', default_form_layout TEXT NOT NULL DEFAULT '', default_list_layout TEXT "
     u"NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT '', serial_next INTEGER NOT NULL DEFAULT 1, serial_prefix "
     u"TEXT NOT NULL DEFAULT '', serial_increment INTEGER NOT NULL DEFAULT 1);"},
    {u"_dbb_fields",
     u"CREATE TABLE IF NOT EXISTS _dbb_fields (field_id TEXT PRIMARY KEY, table_name TEXT NOT NULL, column_name TEXT "
     u"NOT NULL, display_label TEXT NOT NULL DEFAULT '', widget_type TEXT NOT NULL DEFAULT 'text', format_pattern "
     u"TEXT NOT NULL DEFAULT '', display_order INTEGER NOT NULL DEFAULT 0, auto_enter_create TEXT NOT NULL DEFAULT "
     u"'', auto_enter_modify TEXT NOT NULL DEFAULT '', validation_kind TEXT NOT NULL DEFAULT '', validation_params "
     u"TEXT NOT NULL DEFAULT '', validation_message TEXT NOT NULL DEFAULT '', validation_when TEXT NOT NULL DEFAULT "
     u"'', default_value TEXT NOT NULL DEFAULT '', calculation_expr TEXT NOT NULL DEFAULT '', generation_type TEXT "
     u"NOT NULL DEFAULT '', is_cross_table_calc INTEGER NOT NULL DEFAULT 0, rel_id TEXT NOT NULL DEFAULT '');"},
    {u"_dbb_import_maps",
     u"CREATE TABLE IF NOT EXISTS _dbb_import_maps (map_id TEXT PRIMARY KEY, table_name TEXT NOT NULL, map_name TEXT "
     u"NOT NULL, column_mappings_json TEXT NOT NULL DEFAULT '{}', match_key_fields TEXT NOT NULL DEFAULT '', "
     u"last_used_mode TEXT NOT NULL DEFAULT 'add', modified_at TEXT NOT NULL DEFAULT '');"},
    {u"_dbb_layouts",
     u"CREATE TABLE IF NOT EXISTS _dbb_layouts (layout_id TEXT PRIMARY KEY, table_name TEXT NOT NULL, layout_name "
     u"TEXT NOT NULL, kind TEXT NOT NULL DEFAULT 'form', layout_def_json TEXT NOT NULL DEFAULT '{}', modified_at "
     u"TEXT NOT NULL DEFAULT '');"},
    {u"_dbb_valuelists",
     u"CREATE TABLE IF NOT EXISTS _dbb_valuelists (list_id TEXT PRIMARY KEY, list_name TEXT NOT NULL UNIQUE, "
     u"source_type TEXT NOT NULL DEFAULT 'static', source_def TEXT NOT NULL DEFAULT '', display_order INTEGER NOT "
     u"NULL DEFAULT 0);"},
    {u"_dbb_styles",
     u"CREATE TABLE IF NOT EXISTS _dbb_styles (style_id TEXT PRIMARY KEY, style_name TEXT NOT NULL UNIQUE, "
     u"widget_type TEXT NOT NULL, style_def_json TEXT NOT NULL DEFAULT '{}');"},
    {u"_dbb_relationships",
     u"CREATE TABLE IF NOT EXISTS _dbb_relationships (rel_id TEXT PRIMARY KEY, from_table TEXT NOT NULL, "
     u"from_field_id TEXT NOT NULL, to_table TEXT NOT NULL, to_field_id TEXT NOT NULL, cardinality TEXT NOT NULL "
     u"DEFAULT '1:M', cascade_delete INTEGER NOT NULL DEFAULT 0, portal_defaults_json TEXT NOT NULL DEFAULT '{}');"},
    {u"_dbb_scripts",
     u"CREATE TABLE IF NOT EXISTS _dbb_scripts (script_id TEXT PRIMARY KEY, script_name TEXT NOT NULL UNIQUE, "
     u"trigger_binding TEXT NOT NULL DEFAULT '', kind TEXT NOT NULL DEFAULT 'action_tree', body TEXT NOT NULL "
     u"DEFAULT '', modified_at TEXT NOT NULL DEFAULT '');"},
    {u"_dbb_globals",
     u"CREATE TABLE IF NOT EXISTS _dbb_globals (var_name TEXT PRIMARY KEY, var_type TEXT NOT NULL DEFAULT 'text', "
     u"var_value TEXT NOT NULL DEFAULT '', is_persistent INTEGER NOT NULL DEFAULT 0);"},
    {u"_dbb_settings",
     u"CREATE TABLE IF NOT EXISTS _dbb_settings (setting_key TEXT PRIMARY KEY, setting_val TEXT NOT NULL DEFAULT "
     u"'');"},
};

// One generator per thread, seeded on that thread's first use, so NewUuid needs no lock and
// threads do not disturb each other's state.
std::mt19937_64& Random() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

}  // namespace

// Compares the exact spelling, case included. The relationship sync uses it to make sure of its
// one table without creating the rest.
std::u16string DbbMetaTableSql(std::u16string_view table) {
  for (const TableStatement& t : kTables)
    if (table == t.name) return t.sql;
  return u"";
}

std::u16string DBB_Meta_GetLastError() { return g_lastError.Get(); }

bool CreateDbbSchema(sqlite3* db, const std::u16string& appVersion) {
  SetError(u"");
  if (!db) {
    SetError(u"Database handle is null");
    return false;
  }
  // Checked first so that the user reads a plain reason and not SQLite's error from the first
  // CREATE TABLE.
  if (DbIsReadOnly(db, u"main")) {
    SetError(u"The database is open read-only, so DB Builder metadata cannot be added to it.");
    return false;
  }
  const DbTriggersOff ownWrites(db);
  for (const TableStatement& t : kTables) {
    // IF NOT EXISTS leaves a table that is there as it is, older columns included; bringing those
    // up to date is the work of the migration steps.
    if (DbExec(db, t.sql) != SQLITE_OK) {
      SetError(u"Failed to create " + std::u16string(t.name) + u": " + DbErrorMessage(db));
      return false;
    }
  }
  sqlite3_stmt* stmt = nullptr;
  bool hasRow = false;
  if (DbPrepare(db, u"SELECT 1 FROM _dbb_meta LIMIT 1;", &stmt) == SQLITE_OK) hasRow = DbStep(stmt) == SQLITE_ROW;
  DbFinalize(stmt);
  // The row is written once in a file's life: a later call finds it and leaves file_uuid and
  // created_at alone, so the file keeps its identity.
  if (!hasRow) {
    stmt = nullptr;
    if (DbPrepare(db,
                  u"INSERT INTO _dbb_meta (schema_version, file_uuid, created_at, modified_at, app_version) VALUES "
                  u"(?, ?, ?, ?, ?);",
                  &stmt) != SQLITE_OK) {
      SetError(u"Failed to prepare _dbb_meta insert: " + DbErrorMessage(db));
      return false;
    }
    const std::u16string now = NowTimestamp();
    // The row gets the current version even when DBB_MigrateToV1 makes the call; the later steps
    // of the ladder then write 2 and finally 3 over it.
    DbBindInt(stmt, 1, kDbbSchemaVersion);
    DbBindText(stmt, 2, NewUuid());
    DbBindText(stmt, 3, now);
    DbBindText(stmt, 4, now);
    DbBindText(stmt, 5, appVersion);
    const int rc = DbStep(stmt);
    DbFinalize(stmt);
    if (rc != SQLITE_DONE) {
      SetError(u"Failed to insert initial _dbb_meta record: " + DbErrorMessage(db));
      return false;
    }
  }
  // Outside a migration this is the final stamp, and it lets DBB_MigrateMetadata return at once
  // for the file. DBB_MigrateToV1 sets it back to 1 straight after this call.
  DbExec(db, u"PRAGMA user_version = " + FormatIntU16(kDbbSchemaVersion) + u";");
  return true;
}

// _dbb_meta alone decides, and it has to be a real table: a view of that name does not count. A
// null connection or a query that cannot be prepared gives false.
bool HasDbbMetadata(sqlite3* db) {
  if (!db) return false;
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (DbPrepare(db, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '_dbb_meta';", &stmt) == SQLITE_OK)
    found = DbStep(stmt) == SQLITE_ROW;
  DbFinalize(stmt);
  return found;
}

std::u16string DbbMetaObjectNotATable(sqlite3* db) {
  if (!db) return u"";
  std::u16string found;
  sqlite3_stmt* stmt = nullptr;
  // The comparison ignores case because SQLite's own name lookup does: a view called "_DBB_META"
  // would answer a query on _dbb_meta. One statement serves all the names.
  if (DbPrepare(db, u"SELECT type FROM sqlite_schema WHERE name = ? COLLATE NOCASE AND type <> 'table';", &stmt) !=
      SQLITE_OK)
    return u"";
  for (const TableStatement& t : kTables) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset must
    // come before each new name.
    DbReset(stmt);
    DbBindText(stmt, 1, t.name);
    if (DbStep(stmt) == SQLITE_ROW) {
      // For example "_dbb_meta is a view", which DBB_MigrateMetadata puts in brackets in its
      // refusal.
      found = std::u16string(t.name) + u" is a " + DbColumnText(stmt, 0);
      break;
    }
  }
  DbFinalize(stmt);
  return found;
}

// With no prompt installed the answer is yes, so code that runs without a user interface adds the
// metadata unasked.
bool AskAddDbbMetadata(int ask) {
  if (ask == 0 || !G_DbbAskYesNo) return true;
  return G_DbbAskYesNo(u"DB Builder",
                       u"This database does not contain DB Builder metadata.\nAdd DB Builder metadata to this file?");
}

std::u16string NewUuid() {
  std::mt19937_64& rng = Random();
  // The generator gives 64 random bits and every bound used below is a power of two, so the
  // remainder favours no value.
  auto draw = [&rng](uint32_t below) { return uint32_t(rng() % below); };
  uint32_t parts[8];
  parts[0] = draw(65536);
  parts[1] = draw(65536);
  parts[2] = draw(65536);
  // The range is 0x4000 to 0x4FFF, so this group's first digit is 4, the mark of a version-4 UUID;
  // the other 12 bits are random.
  parts[3] = draw(4096) + 0x4000;
  // The range is 0x8000 to 0xBFFF, so the first digit is 8, 9, a or b, as the standard UUID
  // variant requires.
  parts[4] = draw(16384) + 0x8000;
  parts[5] = draw(65536);
  parts[6] = draw(65536);
  parts[7] = draw(65536);
  static const char16_t hex[] = u"0123456789abcdef";
  std::u16string out;
  for (int i = 0; i < 8; ++i) {
    // Each part gives four digits, and hyphens before parts 2, 3, 4 and 5 make the usual
    // 8-4-4-4-12 grouping, 36 characters in all.
    if (i == 2 || i == 3 || i == 4 || i == 5) out += u'-';
    // Goes from the highest four bits to the lowest, which keeps leading zeros: 0x00a3 gives
    // "00a3".
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(parts[i] >> shift) & 0xF];
  }
  return out;
}

// The text has a fixed width with the largest unit first, so comparing two stamps as text compares
// their times; the layout queries sort by modified_at on that ground.
std::u16string NowTimestamp() { return FormatIsoDateTime(CurrentLocalDate(), 1, 1); }

}  // namespace Dbb
