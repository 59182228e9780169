// Import values: testing one source text against its target column and binding it.
//
// The record import takes every source value as text. Before a row is written each mapped value
// is checked by its field type (or, for text-like fields, its declared type) and by the column's
// validation rule; the first failure stops the import with one whole-sentence message (the
// column's own validation message when it has one). A valid value is then bound as an integer,
// a real, NULL or text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace Dbb {

struct ImportColumn {
  std::u16string column_name;
  int64_t src_idx = 0;
  std::u16string widget_type = u"text";
  std::u16string declared_type;
  int64_t not_null = 0;
  std::u16string validation_kind;
  std::u16string validation_params;
  std::u16string validation_message;
  int64_t is_key = 0;
};

// True when value is acceptable; otherwise *message (when given) says why. separator "" is the
// user's decimal separator.
bool DBB_ValidateImportValue(const ImportColumn* column, std::u16string_view value, std::u16string* message,
                             std::u16string_view separator);

// Binds value to parameter `index` by field type and declared type; an empty value binds NULL.
void DBB_BindImportValue(sqlite3_stmt* stmt, int index, std::u16string_view value, std::u16string_view fieldType,
                         std::u16string_view declaredType, std::u16string_view separator);

// What a column's values are checked and bound as, decided once per column for a whole import
// (the functions above decide it for every value they are given).
enum class ImportValueKind { Int, Real, Currency, Bool, Date, Text };
struct ImportValuePlan {
  ImportValueKind check = ImportValueKind::Text;
  ImportValueKind bind = ImportValueKind::Text;
  // Checked and bound as text with no rule: a value needs no decoding, only its emptiness matters.
  bool plainText = true;
};
ImportValuePlan DBB_PlanImportColumn(const ImportColumn& column);

// A number the check read, kept for the bind so a value is parsed once.
struct ImportNumber {
  bool read = false;
  int64_t isInt = 0, i = 0;
  double r = 0;
};

// As DBB_ValidateImportValue and DBB_BindImportValue with the column's plan; separator must be
// the resolved one (not ""). number (optional) carries a number the check read to the bind of
// the same value.
bool DBB_ValidatePlannedValue(const ImportColumn& column, const ImportValuePlan& plan, std::u16string_view value,
                              std::u16string* message, std::u16string_view separator, ImportNumber* number = nullptr);
void DBB_BindPlannedValue(sqlite3_stmt* stmt, int index, const ImportValuePlan& plan, std::u16string_view value,
                          std::u16string_view separator, const ImportNumber* number = nullptr);
// Binds UTF-8 text of a plain-text column as it is (an empty value binds NULL). The bytes must
// stay unchanged until the statement has stepped.
void DBB_BindPlainUtf8(sqlite3_stmt* stmt, int index, std::string_view value);

}  // namespace Dbb
