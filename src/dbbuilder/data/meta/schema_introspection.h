// What a table looks like right now: its columns, keys and foreign keys as SQLite's schema
// pragmas report them, joined with the field metadata in _dbb_fields; and the error text of the
// schema-change module.
//
// GUI thread, on the shared DB Builder connection; nothing here opens a transaction or shows a
// message, and only the field-id makers write. Names compare as SQLite compares them: ASCII
// letters without regard to case, every other character exactly. Declared types are upper-cased
// the same way.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace Dbb {

struct DbbColumnInfo {
  int64_t cid = 0;                // column index the pragma reports
  std::u16string name;            // as declared
  std::u16string type;            // declared type, upper-cased; "" for none
  int64_t notnull = 0;            // 1: NOT NULL
  int64_t has_default = 0;        // 1: the schema gives a DEFAULT
  std::u16string dflt_value;      // that DEFAULT as SQL text; "" for none
  int64_t pk = 0;                 // 1-based position in the primary key; 0 = not part of it
  int64_t pk_loaded = 0;          // pk as loaded
  std::u16string check_expr;      // set only by schema changes
  std::u16string field_id;        // of the column's _dbb_fields row
  int64_t dropped = 0;            // set only by schema changes
  int64_t is_generated = 0;       // generated column, from the schema or _dbb_fields
  std::u16string generated_expr;  // calculation_expr of _dbb_fields
  std::u16string generated_type;  // "VIRTUAL", "STORED" or generation_type upper-cased
};

// One row of PRAGMA foreign_key_list, under the pragma's column names.
struct DbbForeignKeyInfo {
  int64_t id = 0;                  // constraint number; the rows of a multi-column key share it
  int64_t seq = 0;                 // position within the key
  std::u16string table, from, to;  // parent table, child column, parent column ("" when unnamed)
  std::u16string on_update, on_delete, match;
};

// 1 when at least one column was read. Reads only: a column without a _dbb_fields row has an
// empty field id (DBB_EnsureFieldIds makes the rows, on a road that changes the file).
int DBB_LoadTableColumns(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns);
// The _dbb_fields rows of every table, read in one pass: by table name with its ASCII letters in
// lower case (as the tables' own reads compare names), each table's rows in row order.
struct DbbFieldRow {
  std::u16string column, expr, kind, id;  // column_name, calculation_expr, generation_type, field_id
};
using DbbFieldRows = std::unordered_map<std::u16string, std::vector<DbbFieldRow>>;
void DBB_LoadAllFieldRows(sqlite3* db, DbbFieldRows& rows);
// The same columns as above, joined with field rows read beforehand (a load of many tables reads
// _dbb_fields once instead of once per table).
int DBB_LoadTableColumns(sqlite3* db, const std::u16string& table, const DbbFieldRows& fieldRows,
                         std::vector<DbbColumnInfo>& columns);
// Gives every listed column without a field id its _dbb_fields row and id; 1 when all have one.
int DBB_EnsureFieldIds(sqlite3* db, const std::u16string& table, std::vector<DbbColumnInfo>& columns);
// 1 when the pragma ran (also with no foreign keys, and for a table that does not exist).
int DBB_LoadForeignKeys(sqlite3* db, const std::u16string& table, std::vector<DbbForeignKeyInfo>& fks);
// The same rows without a copy: the list the thread's DbbSchemaReadCache keeps when one serves the
// connection, else `storage` filled. Valid while that scope (or storage) lives; a load that only
// reads the lists of many tables asks this.
const std::vector<DbbForeignKeyInfo>& DBB_ForeignKeysOf(sqlite3* db, const std::u16string& table,
                                                        std::vector<DbbForeignKeyInfo>& storage);
// 1 when the column is part of the primary key or of any UNIQUE index of the table.
int DBB_IsKeyOrUniqueColumn(sqlite3* db, const std::u16string& table, const std::u16string& column);
int DBB_IsPrimaryKeyColumn(const std::vector<DbbColumnInfo>& columns, const std::u16string& name);
// The column's field id, made when it has none; "" when there is none and none could be made.
std::u16string DBB_GetFieldIdForColumn(sqlite3* db, const std::u16string& table, const std::u16string& column);
// The column's field id without making one ("" when it has none).
std::u16string DBB_FindFieldIdForColumn(sqlite3* db, const std::u16string& table, const std::u16string& column);

void DBB_Alter_SetLastError(const std::u16string& text);
std::u16string DBB_Alter_GetLastError();

}  // namespace Dbb
