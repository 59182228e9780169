// Schema introspection (see schema_introspection.h).
#include "dbbuilder/data/meta/schema_introspection.h"

#include <sqlite3.h>

#include <memory>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/last_error_text.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/meta/schema_read_cache.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

LastErrorText g_alterError;

}  // namespace

void DBB_Alter_SetLastError(const std::u16string& text) { g_alterError.Set(text); }

std::u16string DBB_Alter_GetLastError() { return g_alterError.Get(); }

std::u16string DBB_FindFieldIdForColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  if (!db || table.empty() || column.empty()) return u"";
  DbStatement find(
      db,
      u"SELECT field_id FROM _dbb_fields WHERE table_name = ? COLLATE NOCASE AND column_name = ? COLLATE NOCASE "
      u"LIMIT 1;",
      {table, column});
  return find.Row() ? DbColumnText(find.get(), 0) : u"";
}

std::u16string DBB_GetFieldIdForColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  const std::u16string id = DBB_FindFieldIdForColumn(db, table, column);
  return id.empty() && db && !table.empty() && !column.empty() ? EnsureFieldId(db, table, column) : id;
}

int DBB_EnsureFieldIds(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns) {
  int all = 1;
  for (DbbColumnInfo& c : columns) {
    if (c.field_id.empty()) c.field_id = DBB_GetFieldIdForColumn(db, table, c.name);
    if (c.field_id.empty()) all = 0;
  }
  return all;
}

namespace {

// The table's column list (the hidden columns too where the library can list them); null when
// neither statement prepares.
std::unique_ptr<DbStatement> ColumnListStatement(sqlite3* db, const std::u16string& table) {
  auto pragma = std::make_unique<DbStatement>(db, u"PRAGMA table_xinfo(" + QuoteSqlIdent(table) + u");");
  if (!pragma->ok()) pragma = std::make_unique<DbStatement>(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
  return pragma->ok() ? std::move(pragma) : nullptr;
}

constexpr size_t kUsualColumnCount = 16;

// The columns as the table's definition gives them, without their field rows.
void ReadColumnDefinitionsUncached(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns) {
  columns.clear();
  if (!db || table.empty()) return;
  {
    const std::unique_ptr<DbStatement> pragma = ColumnListStatement(db, table);
    if (!pragma) return;
    sqlite3_stmt* s = pragma->get();
    const bool hasHidden = DbColumnCount(s) >= 7;
    columns.reserve(kUsualColumnCount);  // most tables fit: no regrowth moving every column
    while (pragma->Row()) {
      DbbColumnInfo& c = columns.emplace_back();
      c.cid = DbColumnInt(s, 0);
      c.name = DbColumnText(s, 1);
      c.type = DbColumnText(s, 2);
      for (char16_t& ch : c.type) ch = AsciiUpper(ch);
      c.notnull = DbColumnInt(s, 3);
      if (DbColumnType(s, 4) != kDbTypeNull) {
        c.has_default = 1;
        c.dflt_value = DbColumnText(s, 4);
      }
      c.pk = DbColumnInt(s, 5);
      c.pk_loaded = c.pk;
      const int64_t hidden = hasHidden ? DbColumnInt(s, 6) : 0;
      if (hidden == 2 || hidden == 3) {
        c.is_generated = 1;
        c.generated_type = hidden == 2 ? u"VIRTUAL" : u"STORED";
      }
    }
  }
}

// The definitions as the scope's cache keeps them, read at the first ask.
const std::vector<DbbColumnInfo>& CachedColumnDefinitions(DbbSchemaReadCache* cache, sqlite3* db,
                                                          const std::u16string& table) {
  const auto [it, fresh] = cache->columns.try_emplace(table);
  if (fresh) ReadColumnDefinitionsUncached(db, table, it->second);
  return it->second;
}

// The same, answered from the thread's schema read cache when one serves the connection.
void ReadColumnDefinitions(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns) {
  DbbSchemaReadCache* cache = DbbSchemaReadCache::For(db);
  if (!cache || table.empty()) return ReadColumnDefinitionsUncached(db, table, columns);
  columns = CachedColumnDefinitions(cache, db, table);
}

}  // namespace

namespace {

// Joins one _dbb_fields row of the table with its column: the first row of a column gives its
// field id; a row with a calculation or generation kind makes the column generated.
void ApplyFieldRow(const DbbFieldRow& row, std::vector<char>& idFound, std::vector<DbbColumnInfo>& columns) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (!idFound[i] && AsciiEqualIgnoreCase(columns[i].name, row.column)) {
      columns[i].field_id = row.id;
      idFound[i] = 1;
      break;
    }
  if (row.expr.empty() && row.kind.empty()) return;
  for (DbbColumnInfo& c : columns) {
    if (!AsciiEqualIgnoreCase(c.name, row.column)) continue;
    c.is_generated = 1;
    if (!row.expr.empty()) c.generated_expr = row.expr;
    if (!row.kind.empty()) c.generated_type = AsciiUpperCopy(row.kind);
    break;
  }
}

}  // namespace

int DBB_LoadTableColumns(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns) {
  ReadColumnDefinitions(db, table, columns);
  if (columns.empty()) return 0;
  // The field ids are looked up only: a read leaves the file as it was (a read-only file
  // included). One pass over the table's field rows, in the order a lookup per column would meet
  // them (the first row of a column gives its id), instead of one scan per column.
  DbStatement meta(
      db,
      u"SELECT column_name, calculation_expr, generation_type, field_id FROM _dbb_fields WHERE table_name = ? "
      u"COLLATE NOCASE;",
      {table});
  std::vector<char> idFound(columns.size(), 0);
  while (meta.Row()) {
    const DbbFieldRow row{DbColumnText(meta.get(), 0), DbColumnText(meta.get(), 1), DbColumnText(meta.get(), 2),
                          DbColumnText(meta.get(), 3)};
    ApplyFieldRow(row, idFound, columns);
  }
  return 1;
}

void DBB_LoadAllFieldRows(sqlite3* db, DbbFieldRows& rows) {
  rows.clear();
  if (!db) return;
  DbStatement meta(db,
                   u"SELECT table_name, column_name, calculation_expr, generation_type, field_id FROM _dbb_fields "
                   u"WHERE table_name IS NOT NULL ORDER BY rowid;");
  // A table's rows mostly follow each other: the list of the row before serves without a lookup.
  std::u16string lastTable;
  std::vector<DbbFieldRow>* last = nullptr;
  while (meta.Row()) {
    sqlite3_stmt* s = meta.get();
    std::u16string table = DbColumnText(s, 0);
    if (!last || table != lastTable) {
      last = &rows[AsciiLowerCopy(table)];  // the map's elements stay put as it grows
      lastTable = std::move(table);
    }
    last->push_back({DbColumnText(s, 1), DbColumnText(s, 2), DbColumnText(s, 3), DbColumnText(s, 4)});
  }
}

int DBB_LoadTableColumns(sqlite3* db, const std::u16string& table, const DbbFieldRows& fieldRows,
                         std::vector<DbbColumnInfo>& columns) {
  ReadColumnDefinitions(db, table, columns);
  if (columns.empty()) return 0;
  const auto it = fieldRows.find(AsciiLowerCopy(table));
  if (it == fieldRows.end()) return 1;
  std::vector<char> idFound(columns.size(), 0);
  for (const DbbFieldRow& row : it->second) ApplyFieldRow(row, idFound, columns);
  return 1;
}

namespace {

// The pragma's rows into fks; 1 when it ran (also with no rows). *complete: every row was read,
// so the list may be kept (a failed read is asked again).
int ReadForeignKeys(sqlite3* db, const std::u16string& table, std::vector<DbbForeignKeyInfo>& fks, bool* complete) {
  *complete = false;
  fks.clear();
  if (!db || table.empty()) return 0;
  DbStatement pragma(db, u"PRAGMA foreign_key_list(" + QuoteSqlIdent(table) + u");");
  if (!pragma.ok()) return 0;
  sqlite3_stmt* s = pragma.get();
  while (pragma.Row()) {
    DbbForeignKeyInfo& fk = fks.emplace_back();
    fk.id = DbColumnInt(s, 0);
    fk.seq = DbColumnInt(s, 1);
    fk.table = DbColumnText(s, 2);
    fk.from = DbColumnText(s, 3);
    fk.to = DbColumnText(s, 4);
    fk.on_update = DbColumnText(s, 5);
    fk.on_delete = DbColumnText(s, 6);
    fk.match = DbColumnText(s, 7);
  }
  *complete = pragma.code() == 0;
  return 1;
}

// The table's list: the one the read cache keeps (read into the cache at the first ask), else
// `storage` filled; *ran as ReadForeignKeys answers (1 for a kept list).
const std::vector<DbbForeignKeyInfo>& ForeignKeys(sqlite3* db, const std::u16string& table,
                                                  std::vector<DbbForeignKeyInfo>& storage, int* ran) {
  DbbSchemaReadCache* cache = DbbSchemaReadCache::For(db);
  bool complete = false;
  if (cache && !table.empty())
    if (const auto it = cache->foreign_keys.find(table); it != cache->foreign_keys.end()) {
      *ran = 1;
      return it->second;
    }
  *ran = ReadForeignKeys(db, table, storage, &complete);
  if (!cache || table.empty() || !complete) return storage;
  return cache->foreign_keys.emplace(table, std::move(storage)).first->second;  // elements stay put
}

}  // namespace

int DBB_LoadForeignKeys(sqlite3* db, const std::u16string& table, std::vector<DbbForeignKeyInfo>& fks) {
  int ran = 0;
  const std::vector<DbbForeignKeyInfo>& list = ForeignKeys(db, table, fks, &ran);
  if (&list != &fks) fks = list;  // a list the caller reuses keeps its texts' room
  return ran;
}

const std::vector<DbbForeignKeyInfo>& DBB_ForeignKeysOf(sqlite3* db, const std::u16string& table,
                                                        std::vector<DbbForeignKeyInfo>& storage) {
  int ran = 0;
  return ForeignKeys(db, table, storage, &ran);
}

int DBB_IsPrimaryKeyColumn(const std::vector<DbbColumnInfo>& columns, const std::u16string& name) {
  for (const DbbColumnInfo& c : columns)
    if (c.pk > 0 && AsciiEqualIgnoreCase(c.name, name)) return 1;
  return 0;
}

int DBB_IsKeyOrUniqueColumn(sqlite3* db, const std::u16string& table, const std::u16string& column) {
  if (!db || table.empty() || column.empty()) return 0;
  if (DbbSchemaReadCache* cache = DbbSchemaReadCache::For(db)) {
    // The columns the scope already read (the first column of the name decides).
    const std::vector<DbbColumnInfo>& columns = CachedColumnDefinitions(cache, db, table);
    if (columns.empty()) return 0;
    for (const DbbColumnInfo& c : columns)
      if (AsciiEqualIgnoreCase(c.name, column)) {
        if (c.pk > 0) return 1;
        break;
      }
  } else {
    // The name and key flag of each column only (the relationship sync asks this of every key).
    const std::unique_ptr<DbStatement> pragma = ColumnListStatement(db, table);
    if (!pragma) return 0;
    bool any = false, found = false;
    while (pragma->Row()) {
      any = true;
      if (found || !AsciiEqualIgnoreCase(DbColumnText(pragma->get(), 1), column)) continue;
      found = true;  // the first column of the name decides, as a lookup in the list would
      if (DbColumnInt(pragma->get(), 5) > 0) return 1;
    }
    if (!any) return 0;
  }
  std::vector<std::u16string> uniqueIndexes;
  {
    DbStatement list(db, u"PRAGMA index_list(" + QuoteSqlIdent(table) + u");");
    while (list.Row())
      if (DbColumnInt(list.get(), 2) != 0) uniqueIndexes.push_back(DbColumnText(list.get(), 1));
  }
  for (const std::u16string& index : uniqueIndexes) {
    DbStatement info(db, u"PRAGMA index_info(" + QuoteSqlIdent(index) + u");");
    while (info.Row())
      if (AsciiEqualIgnoreCase(DbColumnText(info.get(), 2), column)) return 1;
  }
  return 0;
}

}  // namespace Dbb
