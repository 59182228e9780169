// The Edit Schema dialog's columns and batch; see dbb_edit_schema_model.h.
#include "dbbuilder/ui/schema/dbb_edit_schema_model.h"

#include <sqlite3.h>

#include <map>

#include "core/text/ascii_text.h"
#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/data/source/check_constraints.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// The column's own CHECK: its entry by name, else one whose name differs only in case.
std::u16string OwnCheck(const std::map<std::u16string, std::u16string>& checks, const std::u16string& name) {
  // An exact match wins; the scan after it covers a CHECK stored under another casing of the
  // column name. The result is trimmed, so it compares equal to the trimmed text the dialog
  // stores.
  auto it = checks.find(name);
  if (it != checks.end()) return std::u16string(TrimBlanks(it->second));
  for (const auto& [key, expr] : checks)
    if (AsciiEqualIgnoreCase(key, name)) return std::u16string(TrimBlanks(expr));
  return {};
}

DbbAlterOp Op(const std::u16string& table, const char16_t* kind, const std::u16string& column,
              const std::u16string& fieldId) {
  // Fills what the operations share; the new name, type, default or CHECK is added by the caller.
  // The field id is empty for table operations and new columns.
  DbbAlterOp op;
  op.table_name = table;
  op.op = kind;
  op.column_name = column;
  op.field_id = fieldId;
  return op;
}

}  // namespace

int EditSchemaTypeIndex(const std::u16string& type) {
  // Whole names are compared, not parts: "int" gives 1, while "BIGINT" and "VARCHAR(20)" fall
  // through to 0.
  const std::u16string t = AsciiUpperCopy(type);
  if (t == u"INTEGER" || t == u"INT") return 1;
  if (t == u"REAL" || t == u"FLOAT" || t == u"DOUBLE") return 2;
  if (t == u"BLOB") return 3;
  return 0;
}

bool DBB_EditSchema_LoadColumns(sqlite3* db, const std::u16string& table, std::vector<DbbSchemaEditColumn>* columns) {
  columns->clear();
  if (!db || table.empty()) return false;
  // Read once for the whole table and matched by name below, because table_info does not report
  // CHECK constraints.
  std::map<std::u16string, std::u16string> checks;
  DbbTableSource_ReadCheckConstraints(db, table, checks);
  std::vector<DbbSchemaEditColumn> read;
  {
    // The inner block ends the statement's life before the field ids are fetched, so no read of
    // the table's layout is left open while metadata rows may be written.
    DbStatement info(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");");
    if (!info.ok()) return false;
    while (info.Row()) {
      DbbSchemaEditColumn c;
      sqlite3_stmt* row = info.get();
      c.orig_name = c.name = DbColumnText(row, 1);
      c.orig_type = c.type = AsciiUpperCopy(DbColumnText(row, 2));
      c.orig_not_null = c.not_null = DbColumnInt(row, 3) != 0;
      // NULL here means the column has no DEFAULT clause. DEFAULT '' arrives as the two quote
      // characters, so has_default tells the cases apart.
      if (DbColumnType(row, 4) != SQLITE_NULL) {
        c.orig_has_default = c.has_default = 1;
        c.orig_default = c.default_value = DbColumnText(row, 4);
      }
      c.pk = c.orig_pk = DbColumnInt(row, 5);
      c.orig_check = c.check_expr = OwnCheck(checks, c.name);
      read.push_back(std::move(c));
    }
  }
  // After the read: the field ids may write missing metadata rows.
  for (DbbSchemaEditColumn& c : read) c.field_id = DBB_GetFieldIdForColumn(db, table, c.name);
  *columns = std::move(read);
  // A missing table gives no rows rather than an error, so an empty list is what reports it.
  return !columns->empty();
}

std::u16string DBB_EditSchema_RowText(const DbbSchemaEditColumn& c) {
  // Empty cells keep their line feed, or the later ones would move left in the grid: a nullable
  // key column id gives "id\nINTEGER\nPK\n\n\n".
  return c.name + u"\n" + c.type + u"\n" + (c.pk ? u"PK" : u"") + u"\n" + (c.not_null ? u"NOT NULL" : u"") + u"\n" +
         (c.has_default ? c.default_value : u"") + u"\n" + c.check_expr;
}

int DBB_EditSchema_BuildBatch(const std::u16string& table, const std::u16string& newName, bool tableDeleted,
                              const std::vector<DbbSchemaEditColumn>& columns, std::vector<DbbAlterOp>* ops) {
  ops->clear();
  // Dropping the table makes the other edits pointless, so a new name and changed columns are left
  // out.
  if (tableDeleted) {
    ops->push_back(Op(table, u"drop_table", u"", u""));
    return 1;
  }
  // The rename goes first and the operations after it use the new name: renaming orders to sales
  // gives rename_table on orders, then column operations on sales.
  std::u16string current = table;
  if (!newName.empty() && newName != table) {
    DbbAlterOp rename = Op(table, u"rename_table", u"", u"");
    rename.new_name = newName;
    ops->push_back(std::move(rename));
    current = newName;
  }
  for (const DbbSchemaEditColumn& c : columns) {
    // Added and dropped again before Apply: the database has no such column, so there is nothing
    // to do.
    if (c.dropped && c.is_new) continue;
    if (c.dropped) {
      // Uses the loaded name, as a rename typed before the removal gets no operation of its own.
      ops->push_back(Op(current, u"drop_column", c.orig_name, c.field_id));
      continue;
    }
    if (c.is_new) {
      DbbAlterOp add = Op(current, u"add_column", c.name, u"");
      add.column_type = c.type;
      add.not_null = c.not_null;
      add.has_default = c.has_default;
      add.default_sql = c.default_value;
      add.check_expr = c.check_expr;
      ops->push_back(std::move(add));
      continue;
    }
    // Comes before the column's other changes, which name it by its new name. Turning qty INTEGER
    // into amount REAL gives rename_column on qty, then change_type on amount.
    if (c.orig_name != c.name) {
      DbbAlterOp rename = Op(current, u"rename_column", c.orig_name, c.field_id);
      rename.new_name = c.name;
      ops->push_back(std::move(rename));
    }
    if (AsciiUpperCopy(c.orig_type) != AsciiUpperCopy(c.type)) {
      DbbAlterOp change = Op(current, u"change_type", c.name, c.field_id);
      change.column_type = c.type;
      ops->push_back(std::move(change));
    }
    if (c.not_null != c.orig_not_null)
      ops->push_back(Op(current, c.not_null ? u"set_not_null" : u"clear_not_null", c.name, c.field_id));
    if (c.check_expr != c.orig_check) {
      // The expression differs from the loaded one here; a blank one means that the CHECK was
      // removed.
      const bool set = !TrimBlanks(c.check_expr).empty();
      DbbAlterOp check = Op(current, set ? u"set_check" : u"clear_check", c.name, c.field_id);
      if (set) check.check_expr = c.check_expr;
      ops->push_back(std::move(check));
    }
  }
  return int(ops->size());
}

}  // namespace Dbb
