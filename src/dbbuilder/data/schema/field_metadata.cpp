// Field metadata after schema changes.
#include "dbbuilder/data/schema/field_metadata.h"

#include "dbbuilder/data/meta/meta_schema.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// Carries a batch of schema operations into the _dbb_ metadata tables, one operation at a time in
// batch order, then stamps the database. The kind of each operation picks its SQL, and every
// statement goes through one helper that turns a failed prepare or execution into error text and a
// false result. The first false ends the batch with 0 and skips the stamp; rows already written
// stay until the caller rolls back. A kind that matches no branch writes nothing and counts as
// success.
bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// Runs one metadata statement; the message names the statement ("_dbb_fields add_column" ...).
bool Run(sqlite3* db, const std::u16string& what, std::u16string_view sql,
         std::initializer_list<std::u16string_view> values) {
  // The values are views, so their strings must live until the statement has run. Temporaries in a
  // caller's braced list last to the end of that full expression, which covers this whole call.
  DbStatement s(db, sql, values);
  if (!s.ok()) {
    DBB_Alter_SetLastError(u"Failed to prepare " + what + u": " + s.error());
    return false;
  }
  if (!s.Run()) {
    DBB_Alter_SetLastError(u"Failed to execute " + what + u": " + s.error());
    return false;
  }
  return true;
}

}  // namespace

// Substring tests in a fixed order, and the first hit wins: BIGINT contains INT and gives
// number_int, DATETIME gives date_iso. The parts are upper case, so a match depends on the case
// AlterTypeName returns. An empty type or one with no known part falls through to text.
std::u16string DBB_WidgetTypeForSqlType(const std::u16string& sqlType) {
  const std::u16string t = AlterTypeName(sqlType);
  if (Has(t, u"INT")) return u"number_int";
  if (Has(t, u"REAL") || Has(t, u"FLOA") || Has(t, u"DOUB")) return u"number_real";
  if (Has(t, u"DATE") || Has(t, u"TIME")) return u"date_iso";
  if (Has(t, u"BLOB")) return u"attachment";
  if (Has(t, u"BOOL")) return u"boolean";
  return u"text";
}

int DBB_Alter_SyncMetadata(sqlite3* db, const std::vector<DbbAlterOp>& ops) {
  if (!db) return 0;
  // Held until the function returns, so it spans each metadata write below, the final stamp
  // included.
  const DbTriggersOff ownWrites(db);
  for (const DbbAlterOp& op : ops) {
    const std::u16string& table = op.table_name;
    const std::u16string& column = op.column_name;
    std::u16string id = op.field_id;
    // An add that finds an id for the same table and column reuses it; a new one is made only when
    // this lookup also comes back empty.
    if (id.empty() && !table.empty() && !column.empty()) id = DBB_GetFieldIdForColumn(db, table, column);
    const std::u16string k = AlterOpKind(op);
    bool ok = true;
    if (k == u"add_column" || k == u"add_generated_column") {
      if (id.empty()) id = NewUuid();
      // The label starts as the column name, which is how rename_column later recognises a label
      // nobody edited: renaming qty to amount turns the label qty into amount but leaves Quantity
      // alone.
      const std::u16string widget = DBB_WidgetTypeForSqlType(op.column_type);
      if (k == u"add_column")
        ok = Run(db, u"_dbb_fields insert for add_column",
                 u"INSERT OR REPLACE INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type) "
                 u"VALUES (?, ?, ?, ?, ?);",
                 {id, table, column, column, widget});
      else
        ok = Run(db, u"_dbb_fields insert for add_generated_column",
                 u"INSERT OR REPLACE INTO _dbb_fields (field_id, table_name, column_name, display_label, widget_type, "
                 u"calculation_expr, generation_type) VALUES (?, ?, ?, ?, ?, ?, ?);",
                 {id, table, column, column, widget, op.generated_expr,
                  AlterGeneratedStored(op) ? u"STORED" : u"VIRTUAL"});
    } else if (k == u"rename_column") {
      // A label the user gave stays; a label that only repeated the old name follows the new one.
      ok = Run(db, u"_dbb_fields rename_column",
               u"UPDATE _dbb_fields SET column_name = ?1, display_label = CASE WHEN display_label = '' OR "
               u"display_label = ?3 THEN ?1 ELSE display_label END WHERE table_name = ?2 AND column_name = ?3;",
               {op.new_name, table, column});
    } else if (k == u"drop_column") {
      ok = Run(db, u"_dbb_fields drop_column", u"DELETE FROM _dbb_fields WHERE table_name = ? AND column_name = ?;",
               {table, column});
    } else if (k == u"change_type") {
      // The widget is derived again from the new type and replaces whatever widget the field had.
      ok = Run(db, u"_dbb_fields change_type",
               u"UPDATE _dbb_fields SET widget_type = ? WHERE table_name = ? AND column_name = ?;",
               {DBB_WidgetTypeForSqlType(op.column_type), table, column});
    } else if (k == u"rename_table") {
      // The && chain stops at the first failed statement. A relationship may name the table at
      // either end or at both, so each end has its own CASE and the other table's name is kept.
      const std::u16string& to = op.new_name;
      ok = Run(db, u"_dbb_fields rename_table", u"UPDATE _dbb_fields SET table_name = ? WHERE table_name = ?;",
               {to, table}) &&
           Run(db, u"_dbb_tables rename_table", u"UPDATE _dbb_tables SET table_name = ? WHERE table_name = ?;",
               {to, table}) &&
           Run(db, u"_dbb_layouts rename_table", u"UPDATE _dbb_layouts SET table_name = ? WHERE table_name = ?;",
               {to, table}) &&
           Run(db, u"_dbb_relationships rename_table",
               u"UPDATE _dbb_relationships SET from_table = CASE WHEN from_table = ?2 THEN ?1 ELSE from_table END, "
               u"to_table = CASE WHEN to_table = ?2 THEN ?1 ELSE to_table END WHERE from_table = ?2 OR to_table = ?2;",
               {to, table}) &&
           Run(db, u"_dbb_import_maps rename_table",
               u"UPDATE _dbb_import_maps SET table_name = ? WHERE table_name = ?;", {to, table});
    } else if (k == u"drop_table") {
      ok = Run(db, u"_dbb_fields drop_table", u"DELETE FROM _dbb_fields WHERE table_name = ?;", {table}) &&
           Run(db, u"_dbb_tables drop_table", u"DELETE FROM _dbb_tables WHERE table_name = ?;", {table}) &&
           Run(db, u"_dbb_layouts drop_table", u"DELETE FROM _dbb_layouts WHERE table_name = ?;", {table});
    }
    if (!ok) return 0;
  }
  // The stamp is also written for an empty batch, and its own failure makes the result 0.
  return Run(db, u"_dbb_meta modified_at update", u"UPDATE _dbb_meta SET modified_at = ?;", {NowTimestamp()}) ? 1 : 0;
}

}  // namespace Dbb
