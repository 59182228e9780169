// Relationships (see relationships.h).
#include "dbbuilder/data/meta/relationships.h"

#include <sqlite3.h>

#include <unordered_map>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

LastErrorText g_lastError;

void SetError(const std::u16string& text) {
  g_lastError.Set(text);
}

const char16_t kSelectRelationships[] =
    u"SELECT r.rel_id, r.from_table, r.from_field_id, r.to_table, r.to_field_id, r.cardinality, r.cascade_delete, "
    u"r.portal_defaults_json, COALESCE(ff.column_name, ''), COALESCE(tf.column_name, '') FROM _dbb_relationships r "
    u"LEFT JOIN _dbb_fields ff ON r.from_field_id = ff.field_id LEFT JOIN _dbb_fields tf ON r.to_field_id = "
    u"tf.field_id";

DbbRelationship ReadRelationship(sqlite3_stmt* s) {
  DbbRelationship r;
  r.rel_id = DbColumnText(s, 0);
  r.from_table = DbColumnText(s, 1);
  r.from_field_id = DbColumnText(s, 2);
  r.to_table = DbColumnText(s, 3);
  r.to_field_id = DbColumnText(s, 4);
  r.cardinality = DbColumnText(s, 5);
  r.cascade_delete = DbColumnInt(s, 6);
  r.portal_defaults_json = DbColumnText(s, 7);
  r.from_column = DbColumnText(s, 8);
  r.to_column = DbColumnText(s, 9);
  return r;
}

// The actions of the first foreign key of from_table that matches the relationship; fills the
// column names the metadata no longer knows.
void AddForeignKeyActions(sqlite3* db, DbbRelationship& r, std::vector<DbbForeignKeyInfo>& storage) {
  for (const DbbForeignKeyInfo& fk : DBB_ForeignKeysOf(db, r.from_table, storage)) {
    if (!AsciiEqualIgnoreCase(fk.table, r.to_table)) continue;
    if (!r.from_column.empty() && !AsciiEqualIgnoreCase(fk.from, r.from_column)) continue;
    r.on_delete = fk.on_delete;
    r.on_update = fk.on_update;
    if (r.from_column.empty()) r.from_column = fk.from;
    if (r.to_column.empty()) r.to_column = fk.to;
    return;
  }
}

struct RelationshipKey {
  std::u16string fromTable, fromId, toTable, toId;
  bool operator==(const RelationshipKey&) const = default;
};

struct RelationshipKeyHash {
  size_t operator()(const RelationshipKey& k) const {
    const std::hash<std::u16string> h;
    return ((h(k.fromTable) * 31 + h(k.fromId)) * 31 + h(k.toTable)) * 31 + h(k.toId);
  }
};

// What the sync needs of a stored row: its id and whether it already says what a key says.
struct StoredRelationship {
  std::u16string relId;
  std::u16string cardinality;  // "" unless stored as text
  bool textCardinality = false;
  int64_t cascade = 0;
  bool integerCascade = false;
  bool Says(const std::u16string& card, int64_t cascadeDelete) const {
    return textCardinality && cardinality == card && integerCascade && cascade == cascadeDelete;
  }
};

// What the sync knows of one key (the texts of a stored row's key columns, or a foreign key's):
// the first stored row in row order whose key columns are all text and say it, as a search would
// meet it (none when there is no such row), and whether a foreign key has the key.
struct KeyState {
  bool hasRow = false;
  StoredRelationship row;
  bool backed = false;
};

// Every stored row read in one pass (was one search of the table per foreign key): the state of
// every key, and every row's id with its key's state for the check of unbacked rows. One lookup
// per foreign key finds its row and marks it backed.
struct StoredRelationships {
  std::unordered_map<RelationshipKey, KeyState, RelationshipKeyHash> byKey;  // elements stay put
  std::vector<std::pair<std::u16string, const KeyState*>> all;
};

bool ReadStoredRelationships(sqlite3* db, StoredRelationships& out, std::u16string* error) {
  DbStatement rows(db,
                   u"SELECT rel_id, from_table, from_field_id, to_table, to_field_id, cardinality, cascade_delete "
                   u"FROM _dbb_relationships ORDER BY rowid;");
  while (rows.Row()) {
    sqlite3_stmt* s = rows.get();
    std::u16string relId = DbColumnText(s, 0);
    const bool textKey = DbColumnType(s, 1) == SQLITE_TEXT && DbColumnType(s, 2) == SQLITE_TEXT &&
                         DbColumnType(s, 3) == SQLITE_TEXT && DbColumnType(s, 4) == SQLITE_TEXT;
    KeyState& state =
        out.byKey.try_emplace({DbColumnText(s, 1), DbColumnText(s, 2), DbColumnText(s, 3), DbColumnText(s, 4)})
            .first->second;
    if (textKey && !state.hasRow) {
      state.hasRow = true;
      state.row.relId = relId;
      state.row.textCardinality = DbColumnType(s, 5) == SQLITE_TEXT;
      if (state.row.textCardinality) state.row.cardinality = DbColumnText(s, 5);
      state.row.integerCascade = DbColumnType(s, 6) == SQLITE_INTEGER;
      state.row.cascade = DbColumnInt(s, 6);
    }
    out.all.emplace_back(std::move(relId), &state);
  }
  if (rows.code() != 0) *error = rows.error();
  return rows.code() == 0;
}

// The field ids of the columns as one pass over the field rows finds them (a column's first row
// gives its id, as DBB_FindFieldIdForColumn's lookup does), instead of one search per column; a
// column with no row gets one from DBB_GetFieldIdForColumn, which stores it.
class FieldIds {
 public:
  FieldIds(sqlite3* db, const DbbFieldRows& rows) : db_(db), rows_(rows) {}
  // The id ("" when there is none and none could be made); it lives as long as this and the rows.
  const std::u16string& Get(const std::u16string& table, const std::u16string& column) {
    // SQLite's NOCASE folds ASCII letters only, as the rows' keys and AsciiEqualIgnoreCase do.
    if (const auto it = rows_.find(AsciiLowerCopy(table)); it != rows_.end())
      for (const DbbFieldRow& row : it->second)
        if (AsciiEqualIgnoreCase(row.column, column)) return row.id;
    std::u16string key = AsciiUpperCopy(table) + u'\0' + AsciiUpperCopy(column);
    if (const auto it = made_.find(key); it != made_.end()) return it->second;
    std::u16string id = DBB_GetFieldIdForColumn(db_, table, column);
    if (id.empty()) return none_;
    return made_.emplace(std::move(key), std::move(id)).first->second;
  }
  bool made() const { return !made_.empty(); }

 private:
  sqlite3* db_;
  const DbbFieldRows& rows_;
  std::unordered_map<std::u16string, std::u16string> made_;  // the ids made here; elements stay put
  const std::u16string none_;
};

// Undoes the sync's writes and reports why.
bool FailSync(sqlite3* db, const std::u16string& message) {
  DbExec(db, u"ROLLBACK TO sync_relationships;");
  DbExec(db, u"RELEASE sync_relationships;");
  SetError(u"Failed to sync relationships: " + message);
  return false;
}

}  // namespace

std::u16string DBB_Relationships_GetLastError() { return g_lastError.Get(); }

bool LoadRelationships(sqlite3* db, std::vector<DbbRelationship>& out) {
  out.clear();
  if (!db) return false;
  {
    DbStatement s(db, std::u16string(kSelectRelationships) + u" ORDER BY r.from_table, r.to_table;");
    if (!s.ok()) {
      SetError(u"Failed to load relationships: " + s.error());
      return false;
    }
    while (s.Row()) out.push_back(ReadRelationship(s.get()));
  }
  std::vector<DbbForeignKeyInfo> storage;  // one list for every row: its texts' room is reused
  for (DbbRelationship& r : out) AddForeignKeyActions(db, r, storage);
  return true;
}

bool LoadRelationshipById(sqlite3* db, const std::u16string& relId, DbbRelationship* out) {
  if (!db || relId.empty() || !out) return false;
  {
    DbStatement s(db, std::u16string(kSelectRelationships) + u" WHERE r.rel_id = ?;", {relId});
    if (!s.ok()) {
      SetError(u"Failed to load relationship by ID: " + s.error());
      return false;
    }
    if (!s.Row()) return false;
    *out = ReadRelationship(s.get());
  }
  std::vector<DbbForeignKeyInfo> fks;
  AddForeignKeyActions(db, *out, fks);
  return true;
}

std::u16string RelationshipCardinality(sqlite3* db, const std::u16string& fromTable, const std::u16string& fromColumn,
                                       const std::u16string& toTable, const std::u16string& toColumn) {
  if (!db || fromTable.empty() || fromColumn.empty() || toTable.empty() || toColumn.empty()) return u"1:M";
  return DBB_IsKeyOrUniqueColumn(db, fromTable, fromColumn) ? u"1:1" : u"1:M";
}

bool SyncFromSchema(sqlite3* db) {
  DbbFieldRows fieldRows;
  DBB_LoadAllFieldRows(db, fieldRows);
  return SyncFromSchema(db, fieldRows, nullptr);
}

bool SyncFromSchema(sqlite3* db, const DbbFieldRows& fieldRows, bool* fieldRowsAdded) {
  if (fieldRowsAdded) *fieldRowsAdded = false;
  SetError(u"");
  if (!db) {
    SetError(u"Null database pointer passed to SyncFromSchema");
    return false;
  }
  std::u16string message;
  if (DbExecReport(db, DbbMetaTableSql(u"_dbb_relationships"), &message) != SQLITE_OK) {
    SetError(u"Failed to ensure _dbb_relationships table: " + message);
    return false;
  }
  std::vector<std::u16string> tables;
  {
    DbStatement list(db,
                     u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND "
                     u"substr(name, 1, 5) <> '_dbb_' ORDER BY name;");
    if (!list.ok()) {
      SetError(u"Failed to list user tables: " + list.error());
      return false;
    }
    while (list.Row()) tables.push_back(DbColumnText(list.get(), 0));
    if (list.code() != 0) {
      SetError(u"Failed to list user tables: " + list.error());
      return false;
    }
  }
  if (DbExecReport(db, u"SAVEPOINT sync_relationships;", &message) != SQLITE_OK) {
    SetError(u"Failed to start savepoint for sync: " + message);
    return false;
  }
  const DbTriggersOff ownWrites(db);

  StoredRelationships stored;
  {
    std::u16string error;
    if (!ReadStoredRelationships(db, stored, &error)) return FailSync(db, error);
  }
  FieldIds fieldIds(db, fieldRows);
  // Rows it stored stay reported even when the sync fails and undoes them: a re-read is harmless.
  struct ReportMade {
    const FieldIds& ids;
    bool* out;
    ~ReportMade() {
      if (out) *out = ids.made();
    }
  } reportMade{fieldIds, fieldRowsAdded};
  std::vector<DbbForeignKeyInfo> storage;  // where no read cache keeps the lists
  for (const std::u16string& table : tables) {
    for (const DbbForeignKeyInfo& fk : DBB_ForeignKeysOf(db, table, storage)) {
      if (fk.from.empty() || fk.table.empty() || fk.to.empty()) continue;
      const std::u16string* fromId = nullptr;
      const std::u16string* toId = nullptr;
      {
        DbLock lock(db);  // the message of a failed insert stays the one read here
        fromId = &fieldIds.Get(table, fk.from);
        if (!fromId->empty()) toId = &fieldIds.Get(fk.table, fk.to);
        if (!toId || toId->empty()) return FailSync(db, DbErrorMessage(db));
      }
      const std::u16string cardinality = RelationshipCardinality(db, table, fk.from, fk.table, fk.to);
      const int64_t cascade = AsciiUpperCopy(TrimBlanks(fk.on_delete)) == u"CASCADE" ? 1 : 0;
      KeyState& state = stored.byKey.try_emplace(RelationshipKey{table, *fromId, fk.table, *toId}).first->second;
      state.backed = true;
      if (state.hasRow && state.row.Says(cardinality, cascade)) continue;  // nothing to write
      if (state.hasRow) {
        DbStatement update(db, u"UPDATE _dbb_relationships SET cardinality = ?, cascade_delete = ? WHERE rel_id = ?;",
                           {cardinality});
        DbBindInt(update.get(), 2, cascade);
        DbBindText(update.get(), 3, state.row.relId);
        if (!update.Run()) return FailSync(db, update.error());
      } else {
        state.row.relId = u"rel_" + NewUuid();
        DbStatement insert(db,
                           u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id, "
                           u"cardinality, cascade_delete, portal_defaults_json) VALUES (?, ?, ?, ?, ?, ?, ?, '{}');",
                           {state.row.relId, table, *fromId, fk.table, *toId, cardinality});
        DbBindInt(insert.get(), 7, cascade);
        if (!insert.Run()) return FailSync(db, insert.error());
        state.hasRow = true;  // a second key like it finds this row
      }
      state.row.cardinality = cardinality;
      state.row.textCardinality = state.row.integerCascade = true;
      state.row.cascade = cascade;
    }
  }

  // The rows no foreign key backs: every row read at the start (the rows added since are backed).
  std::vector<std::u16string> unbacked;
  for (const auto& [relId, state] : stored.all)
    if (!state->backed) unbacked.push_back(relId);
  for (const std::u16string& id : unbacked) {
    DbStatement del(db, u"DELETE FROM _dbb_relationships WHERE rel_id = ?;", {id});
    if (!del.Run()) return FailSync(db, del.error());
  }
  if (DbExecReport(db, u"RELEASE sync_relationships;", &message) != SQLITE_OK) return FailSync(db, message);
  return true;
}

}  // namespace Dbb
