// Impact checks before a schema change, for the Edit Schema dialog to show: the stored values
// of a column that would not convert to its new type (by the rebuild's own rules), and the
// layouts and value lists that refer to a field about to be dropped or renamed. Read only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace Dbb {

struct DbbConversionIssue {
  int64_t row_id = 0;
  std::u16string value;
  std::u16string message;
};

struct DbbSchemaReference {
  std::u16string source_name;
  std::u16string source_kind;
  std::u16string ref_kind;  // "widget", "hide_when", "conditional_format", "action_tree", "value_list"
  std::u16string description;
};

int DBB_Alter_FindConversionFailures(sqlite3* db, const std::u16string& table, const std::u16string& column,
                                     const std::u16string& newType, std::vector<DbbConversionIssue>* issues);
int DBB_Alter_FindReferences(sqlite3* db, const std::u16string& table, const std::u16string& fieldId,
                             std::vector<DbbSchemaReference>* refs);

}  // namespace Dbb
