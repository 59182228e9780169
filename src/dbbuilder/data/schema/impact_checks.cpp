// Impact checks before a schema change.
#include "dbbuilder/data/schema/impact_checks.h"

#include "dbbuilder/data/schema/alter_ops.h"
#include "dbbuilder/data/schema/table_rebuild.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// Answers two questions before a schema change: which stored values would fail a type conversion,
// and which layouts and value lists mention a field. The first tries each value with the rebuild's
// own parsers; the second is a plain substring search over stored JSON, so it depends on how names
// are spelled and spaced there. Both clear their output before filling it, but their results
// differ. The conversion check returns 1 when it ran, even with issues found, while the reference
// search returns 1 only when it found something.
bool Has(const std::u16string& text, const std::u16string& part) { return text.find(part) != std::u16string::npos; }

}  // namespace

int DBB_Alter_FindConversionFailures(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                     const std::u16string& newType, std::vector<DbbConversionIssue>* issues) {
  if (issues) issues->clear();
  if (!db || table.empty() || column.empty() || !issues) return 0;
  const std::u16string type = AlterTypeName(newType);
  // No scan is needed here or for other types that are neither integer nor real: the rebuild
  // stores such values as text or blob, which cannot fail.
  if (type == u"TEXT" || type == u"BLOB" || type.empty()) return 1;
  const bool integer = type == u"INTEGER" || type == u"INT";
  const bool real = type == u"REAL" || type == u"FLOAT" || type == u"DOUBLE";
  if (!integer && !real) return 1;
  DbStatement q(db, u"SELECT rowid, " + QuoteSqlIdent(column) + u" FROM " + QuoteSqlIdent(table) + u";");
  if (!q.ok()) return 0;
  while (q.Row()) {
    const int stored = DbColumnType(q.get(), 1);
    if (stored == kDbTypeNull) continue;
    const std::u16string text = DbColumnText(q.get(), 1);
    int64_t n = 0;
    double d = 0;
    // 1 and 2 are SQLite's type codes for integer and float. A stored float headed for an integer
    // column is judged by its text, as the rebuild does.
    const bool passes = integer ? stored == 1 || DBB_Rebuild_ParseInteger(text, &n)
                                : stored == 1 || stored == 2 || DBB_Rebuild_ParseReal(text, &d);
    if (!passes)
      issues->push_back({DbColumnInt(q.get(), 0), text, u"Cannot convert value '" + text + u"' to " + type});
  }
  return 1;
}

int DBB_Alter_FindReferences(sqlite3* db, const std::u16string& table, const std::u16string& fieldId,
                             std::vector<DbbSchemaReference>* refs) {
  if (refs) refs->clear();
  if (!db || table.empty() || fieldId.empty() || !refs) return 0;
  // Without a metadata row for the id, the id itself is searched for as a column name.
  std::u16string column = fieldId;
  {
    DbStatement q(db, u"SELECT column_name FROM _dbb_fields WHERE field_id = ? LIMIT 1;", {fieldId});
    if (q.Row()) column = DbColumnText(q.get(), 0);
  }
  const std::u16string quotedId = u"\"" + fieldId + u"\"", quotedColumn = u"\"" + column + u"\"";
  DbStatement layouts(db, u"SELECT layout_name, kind, layout_def_json FROM _dbb_layouts WHERE table_name = ?;",
                      {table});
  while (layouts.Row()) {
    const std::u16string name = DbColumnText(layouts.get(), 0), kind = DbColumnText(layouts.get(), 1);
    const std::u16string json = DbColumnText(layouts.get(), 2);
    const bool mentions = !column.empty() && (Has(json, u"[" + column + u"]") || Has(json, quotedColumn));
    auto add = [&](const char16_t* ref, const char16_t* description) {
      refs->push_back({name, kind, ref, description});
    };
    // One widget entry at most per layout, with the id match taking precedence over the column
    // match.
    if (Has(json, quotedId) || Has(json, u"\"field_id\": " + quotedId))
      add(u"widget", u"Widget bound to field in layout");
    else if (!column.empty() && (Has(json, u"\"column_name\": " + quotedColumn) || Has(json, u"\"column\": " + quotedColumn)))
      add(u"widget", u"Widget bound to column in layout");
    // The keyword and the field are looked for separately anywhere in the JSON, so a hit means the
    // layout holds both, not that the expression itself uses the field.
    if (Has(json, u"hide_when") && (mentions || Has(json, u"[" + fieldId + u"]")))
      add(u"hide_when", u"Used in hide_when expression");
    if (Has(json, u"conditional_format") && (mentions || Has(json, u"[" + fieldId + u"]")))
      add(u"conditional_format", u"Used in conditional_format rule");
    if ((Has(json, u"setField") || Has(json, u"action_tree")) && (mentions || Has(json, quotedId)))
      add(u"action_tree", u"Used in action_tree setField node");
  }
  DbStatement lists(db, u"SELECT list_name, source_def FROM _dbb_valuelists;");
  while (lists.Row()) {
    const std::u16string def = DbColumnText(lists.get(), 1);
    // Both the table and the column must appear in quotes, since the same column name may exist in
    // other tables.
    if (Has(def, u"\"" + table + u"\"") && !column.empty() && Has(def, quotedColumn))
      refs->push_back({DbColumnText(lists.get(), 0), u"valuelist", u"value_list", u"Used in a value_list definition"});
  }
  return refs->empty() ? 0 : 1;
}

}  // namespace Dbb
