// Saving and loading scripts (see script_storage.h).
#include "dbbuilder/reports/scripts/script_storage.h"

#include <ctime>
#include <random>

#include "core/text/number_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/reports/scripts/action_tree_parse.h"

namespace Dbb {

namespace {

// The id decides between insert and update, so saving a known id under a new name renames that
// script instead of adding a second one.
constexpr char16_t kSaveSql[] =
    u"INSERT INTO _dbb_scripts (script_id, script_name, trigger_binding, kind, body, modified_at) "
    u"VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(script_id) DO UPDATE SET script_name = excluded.script_name, "
    u"trigger_binding = excluded.trigger_binding, kind = excluded.kind, body = excluded.body, "
    u"modified_at = excluded.modified_at;";

// An id match ranks before a name match, so a script named like another one's id cannot shadow it.
constexpr char16_t kLoadSql[] =
    u"SELECT script_id, script_name, trigger_binding, kind, body, modified_at FROM _dbb_scripts "
    u"WHERE script_id = ? OR script_name = ? ORDER BY script_id = ? DESC LIMIT 1;";

// "scr_", the local clock's seconds since 1970, "_", a random 0..99999.
std::u16string NewScriptId() {
  // Each thread seeds its own generator once, so draws need no lock.
  thread_local std::mt19937 random{std::random_device{}()};
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  // Adds the zone's offset to the UTC seconds: two hours east of UTC adds 7200.
  const int64_t seconds = int64_t(now) + int64_t(local.tm_gmtoff);
  std::uniform_int_distribution<int> draw(0, 99999);
  return u"scr_" + FormatIntU16(seconds) + u"_" + FormatIntU16(draw(random));
}

// Returns 0 so that a caller can report and leave in one statement; a null `error` just drops the
// message.
int Fail(std::u16string* error, std::u16string message) {
  if (error) *error = std::move(message);
  return 0;
}

}  // namespace

std::u16string DBB_ScriptTimestampNow() { return NowTimestamp(); }

int DBB_SaveScript(sqlite3* db, DbbScriptRecord* record, std::u16string* error) {
  if (error) error->clear();
  if (!db) return Fail(error, u"Database handle is null");
  if (!record) return Fail(error, u"Script record pointer is null");
  // The trimmed copy is what gets stored: " Report " is saved as "Report", while the caller's
  // record keeps its spaces.
  const std::u16string name(TrimSpaces(record->script_name));
  if (name.empty()) return Fail(error, u"Script name cannot be empty");
  // The new id is written into the caller's record, so saving that record again updates the same
  // row. It stays there even if this save fails, and a retry uses it again.
  if (record->script_id.empty()) record->script_id = NewScriptId();
  if (record->kind.empty()) record->kind = u"action_tree";
  // Set at every save; a time the caller put in the record is overwritten.
  record->modified_at = DBB_ScriptTimestampNow();

  // Must be a named local declared ahead of the statement: it then lives until the function
  // returns and is destroyed after the statement.
  const DbTriggersOff ownWrite(db);
  DbStatement save(db, kSaveSql,
                   {record->script_id, name, record->trigger_binding, record->kind, record->body, record->modified_at});
  if (!save.ok()) return Fail(error, u"Prepare error: " + save.error());
  if (!save.Run()) return Fail(error, u"Failed to save script: " + save.error());
  return 1;
}

int DBB_LoadScript(sqlite3* db, std::u16string_view idOrName, DbbScriptRecord* record) {
  if (!db || idOrName.empty() || !record) return 0;
  // The text is bound three times: for the id test, the name test and the ordering. If one script
  // has the id "x" and another the name "x", the ordering test gives 1 and 0, so the first is
  // loaded.
  DbStatement load(db, kLoadSql, {idOrName, idOrName, idOrName});
  // Leaves before any member is assigned, so the caller's record is unchanged when nothing is
  // found.
  if (!load.ok() || !load.Row()) return 0;
  sqlite3_stmt* row = load.get();
  // The column numbers follow the SELECT list of kLoadSql; a change to the order there must be
  // repeated here.
  record->script_id = DbColumnText(row, 0);
  record->script_name = DbColumnText(row, 1);
  record->trigger_binding = DbColumnText(row, 2);
  record->kind = DbColumnText(row, 3);
  record->body = DbColumnText(row, 4);
  record->modified_at = DbColumnText(row, 5);
  return 1;
}

}  // namespace Dbb
