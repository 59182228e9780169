// Metadata row accessors (see meta_rows.h).
#include "dbbuilder/data/meta/meta_rows.h"

#include <sqlite3.h>

#include "core/text/number_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

// Reads and writes single metadata rows through short prepared statements, with each value bound
// as a parameter. A null connection or an empty table name or key is turned away before any SQL
// runs, and the readers then give the same default as for a missing row. The writers turn triggers
// off for their own statement and report success when it ran to completion. None of them opens a
// transaction, so a caller that needs several calls to stand or fall together must hold one.
std::u16string GetDbbSetting(sqlite3* db, const std::u16string& key, const std::u16string& fallback) {
  if (!db || key.empty()) return fallback;
  DbStatement s(db, u"SELECT setting_val FROM _dbb_settings WHERE setting_key = ?;", {key});
  return s.Row() ? DbColumnText(s.get(), 0) : fallback;
}

// Relies on setting_key being the primary key: OR REPLACE removes the old row and inserts the new
// one, so a key has one value. An empty value is stored as such, and GetDbbSetting then returns ""
// and not its fallback.
bool SetDbbSetting(sqlite3* db, const std::u16string& key, const std::u16string& value) {
  if (!db || key.empty()) return false;
  const DbTriggersOff ownWrite(db);
  DbStatement s(db, u"INSERT OR REPLACE INTO _dbb_settings (setting_key, setting_val) VALUES (?, ?);", {key, value});
  return s.Step() == SQLITE_DONE;
}

// Takes the newest row should a file hold several for the pair; the stamps are fixed-width text,
// so ordering them as text orders them by time. The kind is matched as given, without
// SaveDbbLayout's change of an empty kind to "form".
std::u16string GetLayoutJson(sqlite3* db, const std::u16string& table, const std::u16string& kind) {
  if (!db || table.empty()) return u"";
  DbStatement s(db,
                u"SELECT layout_def_json FROM _dbb_layouts WHERE table_name = ? AND kind = ? ORDER BY modified_at DESC "
                u"LIMIT 1;",
                {table, kind});
  return s.Row() ? DbColumnText(s.get(), 0) : u"";
}

// Tells a layout with empty JSON from no layout at all, which GetLayoutJson answers alike with "".
bool DbbLayoutExists(sqlite3* db, const std::u16string& table, const std::u16string& kind) {
  if (!db || table.empty()) return false;
  DbStatement s(db, u"SELECT 1 FROM _dbb_layouts WHERE table_name = ? AND kind = ? LIMIT 1;", {table, kind});
  return s.Row();
}

// The answer for a table without layouts is "form", the same kind SaveDbbLayout uses when it is
// given none.
std::u16string GetLatestLayoutKind(sqlite3* db, const std::u16string& table) {
  if (!db || table.empty()) return u"form";
  DbStatement s(db, u"SELECT kind FROM _dbb_layouts WHERE table_name = ? ORDER BY modified_at DESC LIMIT 1;", {table});
  return s.Row() ? DbColumnText(s.get(), 0) : u"form";
}

bool SaveDbbLayout(sqlite3* db, const std::u16string& table, const std::u16string& nameIn, const std::u16string& kindIn,
                   const std::u16string& json, std::u16string* error) {
  if (error) error->clear();
  if (!db || table.empty()) return false;
  // Both writes end here: a statement that did not prepare or did not finish gives false, and its
  // text is copied while the statement still exists.
  const auto done = [error](DbStatement& s) {
    if (s.ok() && s.Step() == SQLITE_DONE) return true;
    if (error) *error = s.error();
    return false;
  };
  // Defaults for empty arguments: table "Orders" gets the name "Orders Form" and the kind "form".
  const std::u16string name = nameIn.empty() ? table + u" Form" : nameIn;
  const std::u16string kind = kindIn.empty() ? u"form" : kindIn;
  std::u16string existing;
  {
    // The inner scope closes the search before the write begins. The table has no unique
    // constraint on table and kind, so this lookup is what keeps the pair to one row.
    DbStatement find(db, u"SELECT layout_id FROM _dbb_layouts WHERE table_name = ? AND kind = ?;", {table, kind});
    if (find.Row()) existing = DbColumnText(find.get(), 0);
  }
  const std::u16string now = NowTimestamp();
  const DbTriggersOff ownWrite(db);
  // Updating by layout_id keeps the id, so whatever refers to the layout stays valid. The new
  // stamp also makes this the row GetLayoutJson prefers.
  if (!existing.empty()) {
    DbStatement update(
        db, u"UPDATE _dbb_layouts SET layout_name = ?, layout_def_json = ?, modified_at = ? WHERE layout_id = ?;",
        {name, json, now, existing});
    return done(update);
  }
  DbStatement insert(
      db,
      u"INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json, modified_at) "
      u"VALUES (?, ?, ?, ?, ?, ?);",
      {u"lay_" + NewUuid(), table, name, kind, json, now});
  return done(insert);
}

std::u16string EnsureFieldId(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  if (!db || table.empty() || column.empty()) return u"";
  {
    // SQLite's names ignore ASCII case: "Qty" and "qty" are one column and get one id.
    DbStatement find(db,
                     u"SELECT field_id FROM _dbb_fields WHERE table_name = ? COLLATE NOCASE AND column_name = ? "
                     u"COLLATE NOCASE;",
                     {table, column});
    if (find.Row()) return DbColumnText(find.get(), 0);
  }
  // The new row takes the column's name as its first label and an explicit empty widget_type,
  // which overrides the schema's default of 'text'.
  const std::u16string id = u"fld_" + NewUuid();
  const DbTriggersOff ownWrite(db);
  DbStatement insert(db,
                     u"INSERT INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type) VALUES "
                     u"(?, ?, ?, ?, ?);",
                     {id, table, column, column, u""});
  // An id that was never stored names nothing: callers must not link rows to it.
  return insert.Step() == SQLITE_DONE ? id : u"";
}

// field_id is the primary key, so at most one row matches. A given table is an extra condition: an
// id that belongs to another table gives "".
std::u16string FieldIdToColumnName(sqlite3* db, const std::u16string& table, const std::u16string& fieldId) {
  if (!db || fieldId.empty()) return u"";
  if (table.empty()) {
    DbStatement s(db, u"SELECT column_name FROM _dbb_fields WHERE field_id = ?;", {fieldId});
    return s.Row() ? DbColumnText(s.get(), 0) : u"";
  }
  DbStatement s(db, u"SELECT column_name FROM _dbb_fields WHERE table_name = ? AND field_id = ?;", {table, fieldId});
  return s.Row() ? DbColumnText(s.get(), 0) : u"";
}

// With serial_next 7, prefix "A-" and increment 5 the text is "A-7" and the stored counter becomes
// 12. Reading and advancing are two statements, so the caller's transaction is what makes them one
// reservation.
bool NextSerial(sqlite3* db, const std::u16string& table, std::u16string* outText) {
  if (!db || table.empty() || !outText) return false;
  int64_t next = 0, increment = 1;
  std::u16string prefix;
  {
    DbStatement s(db, u"SELECT serial_next, serial_prefix, serial_increment FROM _dbb_tables WHERE table_name = ?;",
                  {table});
    if (!s.Row()) return false;
    next = DbColumnInt(s.get(), 0);
    prefix = DbColumnText(s.get(), 1);
    increment = DbColumnInt(s.get(), 2);
  }
  // An increment of 0 or less would repeat numbers or run backwards, so it counts as 1; the stored
  // setting is not changed.
  if (increment < 1) increment = 1;
  *outText = prefix + FormatIntU16(next);
  const DbTriggersOff ownWrite(db);
  sqlite3_stmt* update = nullptr;
  if (DbPrepare(db, u"UPDATE _dbb_tables SET serial_next = serial_next + ? WHERE table_name = ?;", &update) !=
      SQLITE_OK) {
    DbFinalize(update);
    return false;
  }
  DbBindInt(update, 1, increment);
  DbBindText(update, 2, table);
  // A counter that did not move would hand the same number out again.
  const int rc = DbStep(update);
  DbFinalize(update);
  return rc == SQLITE_DONE;
}

// Gives "<A-7>" for prefix "A-" and next value 7. The number is for display: a NextSerial call in
// between takes it, and the record then gets a later one.
std::u16string PeekNextSerialText(sqlite3* db, const std::u16string& table) {
  if (!db || table.empty()) return u"";
  DbStatement s(db, u"SELECT serial_next, serial_prefix FROM _dbb_tables WHERE table_name = ?;", {table});
  if (!s.Row()) return u"";
  return u"<" + DbColumnText(s.get(), 1) + FormatIntU16(DbColumnInt(s.get(), 0)) + u">";
}

}  // namespace Dbb
