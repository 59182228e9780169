// Value lists: the named sources of choices for dropdowns and radio sets.
//
// A list is one row of _dbb_valuelists: a source type and a definition JSON. "static" lists
// hold their options in the definition; "column" lists read the distinct values of a column of
// a table or view; "related" lists read those of the rows whose filter column equals a value
// computed from the current record. Nothing is cached: every call reads the row, parses the
// definition and runs its query again. Values are only bound, names only quoted.
//
// The module keeps one last-error text, cleared when a call starts. ResolveOptions is false only
// for invalid parameters or a list that cannot be loaded; later failures answer true with no
// options and the reason in the last-error text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Dbb {

struct ExprContext;

struct DbbValueList {
  std::u16string list_id;
  std::u16string list_name;
  std::u16string source_type;
  std::u16string source_def;
  int64_t display_order = 0;
};

struct DbbValueListOption {
  std::u16string display;
  std::u16string value;
};

// context is only read by "related" lists; without one they give no options (and no error).
bool ResolveOptions(std::u16string_view listId, sqlite3* db, const ExprContext* context,
                    std::vector<DbbValueListOption>* options);
bool DBB_ValueList_Load(sqlite3* db, std::u16string_view listId, DbbValueList* record);

// A table or view of that name, in any letter case.
bool ValueListTableExists(sqlite3* db, std::u16string_view name);
// A column of that table, in any letter case.
bool ValueListColumnExists(sqlite3* db, std::u16string_view table, std::u16string_view column);

void DBB_ValueList_SetLastError(std::u16string_view text);
std::u16string DBB_ValueList_GetLastError();

}  // namespace Dbb
