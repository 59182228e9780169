// Value lists: loading a definition row and turning it into options.
#include "dbbuilder/data/lists/value_lists.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/expr_eval.h"
#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

using Json = nlohmann::ordered_json;

// Turns one stored list definition into value and display pairs. ResolveOptions loads the row,
// parses its JSON and passes it to StaticOptions, ColumnOptions or RelatedOptions by source type.
// The two lookup kinds share one path: ReadLookup settles the names, the table and columns are
// checked against the live schema, LookupQuery builds the SQL and ReadLookupRows appends the rows.
// The text held here is the state they share: a load or resolve clears it at its start and a later
// message replaces an earlier one, so read it right after the call.
std::u16string& LastError() {
  static std::u16string text;
  return text;
}

// SQLite's step result for "a row is ready"; the loops below stop at any other code.
constexpr int kRow = 100;

// A member's text when it is a JSON string; empty when absent or of another type.
std::u16string StringMember(const Json& root, const char* name) {
  auto it = root.find(name);
  // The type is tested first because get<std::string>() throws on a member that is not a string.
  if (it == root.end() || !it->is_string()) return {};
  return Utf8ToUtf16(it->get<std::string>());
}

// The first name, or the second when the first is not a member at all.
std::u16string StringMember(const Json& root, const char* first, const char* second) {
  // The fallback depends on presence, not content: a first name that is present but empty or not a
  // string still hides the second, and the result is empty.
  return root.contains(first) ? StringMember(root, first) : StringMember(root, second);
}

// The text of a "value" or "display" member of a static option object.
std::u16string OptionText(const Json& v) {
  if (v.is_string()) return Utf8ToUtf16(v.get<std::string>());
  if (v.is_boolean()) return v.get<bool>() ? u"1" : u"0";
  // The parser keeps non-negative integers as unsigned and negative ones as signed, so each is
  // read through its own type.
  if (v.is_number_integer()) return DBB_IntToText(v.is_number_unsigned() ? int64_t(v.get<uint64_t>()) : v.get<int64_t>());
  // Other numbers are reduced to an integer, so no fraction reaches the option text.
  if (v.is_number()) return DBB_IntToText(TruncToInt64(v.get<double>()));
  // Null, arrays and nested objects all become "0"; a missing member never gets here, as
  // StaticOptions handles that case itself.
  return u"0";
}

// Keeps the order and the duplicates of the definition. For example ["A", {"value": 2, "display":
// "Two"}, 5] gives A shown as "A" and 2 shown as "Two"; the bare 5 is passed over.
void StaticOptions(const Json& root, std::vector<DbbValueListOption>* options) {
  // "values" is read only when "options" is absent; an "options" member that is not an array gives
  // an empty list, not a fallback.
  const char* name = root.contains("options") ? "options" : "values";
  auto list = root.find(name);
  if (list == root.end() || !list->is_array()) return;
  for (const Json& element : *list) {
    DbbValueListOption option;
    if (element.is_string()) {
      option.value = Utf8ToUtf16(element.get<std::string>());
      option.display = option.value;
    } else if (element.is_object()) {
      // An object with only a display keeps an empty value, and one with only a value shows that
      // value.
      auto value = element.find("value");
      if (value != element.end()) option.value = OptionText(*value);
      auto display = element.find("display");
      option.display = display != element.end() ? OptionText(*display) : option.value;
    } else {
      continue;
    }
    options->push_back(std::move(option));
  }
}

// Table, value column and display column of a lookup definition.
struct Lookup {
  std::u16string table, value, display;
};

// Fills gaps in a fixed order: the specific names win, "column" fills whichever is still empty,
// then each side borrows from the other. With value_column "id" and column "name", the value is id
// and the display name; with display_column "name" alone, both are name. On return the two columns
// are either both set or both empty.
Lookup ReadLookup(const Json& root) {
  Lookup l{StringMember(root, "table"), StringMember(root, "value_column"), StringMember(root, "display_column")};
  auto column = root.find("column");
  if (column != root.end() && column->is_string()) {
    const std::u16string c = Utf8ToUtf16(column->get<std::string>());
    if (l.value.empty()) l.value = c;
    if (l.display.empty()) l.display = c;
  }
  if (l.value.empty()) l.value = l.display;
  if (l.display.empty()) l.display = l.value;
  return l;
}

// The distinct-values query; filterColumn non-empty adds a bound equality on it.
std::u16string LookupQuery(const Lookup& l, const std::u16string& filterColumn) {
  // The filter comes first in the WHERE clause and holds the only placeholder, which is why
  // ReadLookupRows binds index 1.
  const std::u16string where =
      filterColumn.empty() ? u" WHERE " : u" WHERE " + QuoteSqlIdent(filterColumn) + u" = ? AND ";
  // A placeholder can stand only for a value, never for a table or column name, so the names are
  // quoted into the text.
  const std::u16string v = QuoteSqlIdent(l.value), t = QuoteSqlIdent(l.table);
  // One shared column gives a one-column result, which ReadLookupRows recognises by its column
  // count.
  if (l.value == l.display)
    return u"SELECT DISTINCT " + v + u" FROM " + t + where + v + u" IS NOT NULL AND length(" + v + u") > 0 ORDER BY " +
           v + u" ASC;";
  const std::u16string d = QuoteSqlIdent(l.display);
  // DISTINCT works on the pair here: value 1 with displays "A" and "B" gives two options. Blank
  // displays are filtered out and the order is that of the display, not the value.
  return u"SELECT DISTINCT " + v + u", " + d + u" FROM " + t + where + d + u" IS NOT NULL AND length(" + d +
         u") > 0 ORDER BY " + d + u" ASC;";
}

// Runs the query (binding filter when given) and appends its rows; false when it does not prepare.
bool ReadLookupRows(sqlite3* db, const std::u16string& sql, const std::u16string* filter,
                    std::vector<DbbValueListOption>* options) {
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, sql, &stmt) != 0 || !stmt) return false;
  // The caller must pass a filter exactly when the query was built with a filter column; otherwise
  // the placeholder and the binding do not match.
  if (filter) DbBindText(stmt, 1, *filter);
  const bool twoColumns = DbColumnCount(stmt) > 1;
  while (DbStep(stmt) == kRow) {
    DbbValueListOption option;
    option.value = DbColumnText(stmt, 0);
    option.display = twoColumns ? DbColumnText(stmt, 1) : option.value;
    // Rows are added to what the vector already holds; ResolveOptions has emptied it beforehand.
    options->push_back(std::move(option));
  }
  DbFinalize(stmt);
  return true;
}

// The filter value of a related list: the text of FS evaluated on the record; empty for none.
std::u16string FilterValue(const std::u16string& source, const ExprContext* context) {
  // Each way of having no usable value (no record, no source, a compile or evaluation failure, a
  // null or error result) ends as empty text, which RelatedOptions takes as "no options".
  if (!context || source.empty()) return {};
  ExprPtr expr(ExprCompile(source));
  if (!expr || !ExprIsOk(expr.get())) return {};
  ExprValue value;
  if (!ExprEvaluate(expr.get(), context, &value)) return {};
  if (value.kind == Value_Null || value.kind == Value_Error || value.isError) return {};
  return ExprValueToText(&value);
}

// Looks both columns up before the query is built. Where names are double-quoted, SQLite may read
// one that matches no column as a string literal, so a missing column need not make the prepare
// fail.
bool CheckLookupColumns(sqlite3* db, const Lookup& l, const std::u16string& tableWord) {
  // Starts with the quote that closes the column name, so the message reads: Referenced value
  // column 'id' does not exist in table 'people'.
  const std::u16string in = u"' does not exist in " + tableWord + u"'" + l.table + u"'";
  if (!ValueListColumnExists(db, l.table, l.value)) {
    DBB_ValueList_SetLastError(u"Referenced value column '" + l.value + in);
    return false;
  }
  if (!ValueListColumnExists(db, l.table, l.display)) {
    DBB_ValueList_SetLastError(u"Referenced display column '" + l.display + in);
    return false;
  }
  return true;
}

// Leaves options empty and sets the last error at the first check that fails. The table is checked
// before its columns, so a missing table is named as such and not as a missing column.
void ColumnOptions(sqlite3* db, const Json& root, std::vector<DbbValueListOption>* options) {
  const Lookup l = ReadLookup(root);
  if (l.table.empty() || l.value.empty() || l.display.empty()) {
    DBB_ValueList_SetLastError(u"Missing table or column in dynamic lookup definition");
    return;
  }
  if (!ValueListTableExists(db, l.table)) {
    DBB_ValueList_SetLastError(u"Referenced table '" + l.table + u"' does not exist");
    return;
  }
  if (!CheckLookupColumns(db, l, u"table ")) return;
  if (!ReadLookupRows(db, LookupQuery(l, {}), nullptr, options))
    DBB_ValueList_SetLastError(u"Failed to query dynamic lookup: " + DbErrorMessage(db));
}

// Follows the same checks as ColumnOptions, plus the filter column. These run before the filter is
// evaluated, so a broken definition is reported even when the record gives no value.
void RelatedOptions(sqlite3* db, const Json& root, const ExprContext* context,
                    std::vector<DbbValueListOption>* options) {
  const Lookup l = ReadLookup(root);
  // "foreign_key" and "filter_field" are accepted as second names for these members.
  const std::u16string filterColumn = StringMember(root, "filter_column", "foreign_key");
  const std::u16string filterSource = StringMember(root, "filter_source_field", "filter_field");
  if (l.table.empty() || l.value.empty() || l.display.empty() || filterColumn.empty()) {
    DBB_ValueList_SetLastError(u"Missing table, column or filter_column in conditional related definition");
    return;
  }
  if (!ValueListTableExists(db, l.table)) {
    DBB_ValueList_SetLastError(u"Referenced related table '" + l.table + u"' does not exist");
    return;
  }
  if (!CheckLookupColumns(db, l, u"related table ")) return;
  if (!ValueListColumnExists(db, l.table, filterColumn)) {
    DBB_ValueList_SetLastError(u"Referenced filter column '" + filterColumn + u"' does not exist in related table '" +
                               l.table + u"'");
    return;
  }
  const std::u16string filter = FilterValue(filterSource, context);
  // No filter value means no choices yet, not an error: the query is skipped and the last error
  // stays empty.
  if (filter.empty()) return;
  if (!ReadLookupRows(db, LookupQuery(l, filterColumn), &filter, options))
    DBB_ValueList_SetLastError(u"Failed to query related conditional list: " + DbErrorMessage(db));
}

}  // namespace

void DBB_ValueList_SetLastError(std::u16string_view text) { LastError() = std::u16string(text); }
std::u16string DBB_ValueList_GetLastError() { return LastError(); }

// A failed prepare also answers false, so callers report it as a table that does not exist.
bool ValueListTableExists(sqlite3* db, std::u16string_view name) {
  if (!db || name.empty()) return false;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db,
                u"SELECT 1 FROM sqlite_master WHERE (type = 'table' OR type = 'view') AND lower(name) = lower(?) "
                u"LIMIT 1;",
                &stmt) != 0 ||
      !stmt)
    return false;
  DbBindText(stmt, 1, name);
  const bool found = DbStep(stmt) == kRow;
  DbFinalize(stmt);
  return found;
}

bool ValueListColumnExists(sqlite3* db, std::u16string_view table, std::u16string_view column) {
  if (!db || table.empty() || column.empty() || !ValueListTableExists(db, table)) return false;
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db, u"PRAGMA table_info(" + QuoteSqlIdent(table) + u");", &stmt) != 0 || !stmt) return false;
  const std::u16string wanted = Utf16ToLower(column);
  // table_info returns one row per column with the name at index 1; the loop stops at the first
  // match.
  bool found = false;
  while (!found && DbStep(stmt) == kRow) found = Utf16ToLower(DbColumnText(stmt, 1)) == wanted;
  DbFinalize(stmt);
  return found;
}

// Writes to record only when the row is found; on failure its earlier contents stay.
bool DBB_ValueList_Load(sqlite3* db, std::u16string_view listId, DbbValueList* record) {
  LastError().clear();
  // The lookup uses the trimmed id, while the "not found" message shows the id as it was passed.
  const std::u16string_view id = TrimSpaces(listId);
  if (!db || !record || id.empty()) {
    DBB_ValueList_SetLastError(u"Invalid parameters for DBB_ValueList_Load");
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  if (DbPrepare(db,
                u"SELECT list_id, list_name, source_type, source_def, display_order FROM _dbb_valuelists "
                u"WHERE list_id = ? LIMIT 1;",
                &stmt) != 0 ||
      !stmt) {
    DBB_ValueList_SetLastError(u"Prepare failed for DBB_ValueList_Load: " + DbErrorMessage(db));
    return false;
  }
  DbBindText(stmt, 1, id);
  bool found = DbStep(stmt) == kRow;
  if (found) {
    record->list_id = DbColumnText(stmt, 0);
    record->list_name = DbColumnText(stmt, 1);
    record->source_type = DbColumnText(stmt, 2);
    record->source_def = DbColumnText(stmt, 3);
    record->display_order = DbColumnInt(stmt, 4);
  } else {
    DBB_ValueList_SetLastError(u"Value list not found: " + std::u16string(listId));
  }
  DbFinalize(stmt);
  return found;
}

// False means the list could not be loaded; true with no options can mean a faulty definition, so
// a caller that must tell the cases apart reads the last error too.
bool ResolveOptions(std::u16string_view listId, sqlite3* db, const ExprContext* context,
                    std::vector<DbbValueListOption>* options) {
  LastError().clear();
  // Emptied before the parameter check, so a refused call leaves no options from an earlier one.
  if (options) options->clear();
  if (!db || !options || TrimSpaces(listId).empty()) {
    DBB_ValueList_SetLastError(u"Invalid parameters for ResolveOptions");
    return false;
  }
  DbbValueList list;
  if (!DBB_ValueList_Load(db, listId, &list)) {
    // Replaces the more detailed message DBB_ValueList_Load has just set.
    DBB_ValueList_SetLastError(u"Could not load value list: " + std::u16string(listId));
    return false;
  }
  const std::u16string type = Utf16ToLower(TrimSpaces(list.source_type));
  std::u16string def(TrimSpaces(list.source_def));
  // An empty definition counts as an empty object, so it passes the parse: a static list then has
  // no options and no error, while a lookup reports its missing table.
  if (def.empty()) def = u"{}";
  Json root;
  try {
    root = Json::parse(Utf16ToUtf8(def));
  } catch (const std::exception&) {
    DBB_ValueList_SetLastError(u"Malformed definition_json in value list: " + std::u16string(listId));
    return true;
  }
  // Valid JSON such as [] or 5 gets past the parse but has no members to read, so it is refused
  // here.
  if (!root.is_object()) {
    DBB_ValueList_SetLastError(u"Root definition_json must be an object");
    return true;
  }
  // The type was trimmed and lower-cased above, so " Static " is accepted.
  if (type == u"static") StaticOptions(root, options);
  else if (type == u"column") ColumnOptions(db, root, options);
  else if (type == u"related") RelatedOptions(db, root, context, options);
  else DBB_ValueList_SetLastError(u"Unknown value list source_type: " + type);
  return true;
}

}  // namespace Dbb
