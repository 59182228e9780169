// Field types: the vocabulary that decides how a column's text is shown and which texts it takes,
// the validation of a value before it is staged or committed, and SQLite's constraint failures
// told as sentences about fields.
//
// | field type (synonyms)                   | derived from the declared type   | display of a value          |
// | "number_int" ("integer")                | contains "INT"                   | the integer part            |
// | "number_real" ("real", "float", "double")| contains "REAL", "FLOA", "DOUB" | trailing zeros removed      |
// | "currency"                              | metadata only                    | amount and code ("USD")     |
// | "boolean" ("bool")                      | contains "BOOL"                  | "1" or "0"                  |
// | "date_iso" ("date", "datetime")         | contains "DATE" or "TIME"        | date, or date and time      |
// | "attachment"                            | contains "BLOB"                  | unchanged                   |
// | "text" ("text_single", "text_multi")    | anything else                    | unchanged                   |
// | "lookup_combo"                          | a text or integer foreign key    | unchanged                   |
// | "calculation"                           | a calculated field, no column    | unchanged                   |
// Any other name (a widget of the form designer) shows its text unchanged and is checked by the
// declared type. Field types compare without regard to case; declared types are upper-cased.
//
// A currency column stores minor units as an integer (the commit and the import write it so):
// a stored INTEGER 1234 shows as "12.34 USD", and a typed value must be a number with an
// optional currency sign before it or a three-letter code after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dbb {

struct DbbTableSource;

std::u16string DbbFieldTypeFromDeclType(std::u16string_view declType);

// Declared types, upper-cased or not.
bool DbbDeclTypeIsInteger(std::u16string_view declType);  // contains "INT"
bool DbbDeclTypeIsReal(std::u16string_view declType);     // "REAL", "FLOA" or "DOUB"
// Field types, in any case.
bool DbbIsIntegerFieldType(std::u16string_view fieldType);
bool DbbIsRealFieldType(std::u16string_view fieldType);
bool DbbIsBooleanFieldType(std::u16string_view fieldType);
bool DbbIsDateFieldType(std::u16string_view fieldType);
bool DbbIsTextFieldType(std::u16string_view fieldType);

// A currency text the commit stores as what the user meant: a number (grouping allowed, the
// given decimal separator, "" = the user's) with an optional "$", "€", "£", "¥" or "￥" before
// it or a blank and a three-letter code after it.
bool DbbIsCurrencyText(std::u16string_view value, std::u16string_view separator);
// A stored amount in minor units as the user would type it ("12.34" for 1234, user's separator).
std::u16string DbbCurrencyMinorUnitsText(int64_t minorUnits);

struct DbbColumn;
struct DbbStoredValue;

// A stored value as the user would type it, so that reading it back stores the same value: a
// currency column's integer minor units as the amount ("12.34" for 1234), a real in full with
// the user's decimal separator, an integer as its digits, NULL as "", anything else unchanged.
std::u16string DbbTypedValue(const DbbColumn& column, const DbbStoredValue& value);

// How one column shows its values, worked out once (a page reads it for every cell of the column).
struct DbbDisplayRule {
  int kind = 0;              // 0 unchanged, 1 integer, 2 real, 3 currency, 4 boolean, 5 date
  bool dateOnly = false;     // the field type "date": date-times show their date
  std::u16string separator;  // the user's decimal separator
};
DbbDisplayRule DbbDisplayRuleOf(const DbbColumn& column);
std::u16string DbbFormatDisplay(const DbbDisplayRule& rule, const std::u16string& value);
std::u16string DbbFormatStoredDisplay(const DbbDisplayRule& rule, int64_t storageClass, const std::u16string& value);

// Display text of a value (a staged or stored text) for a column.
std::u16string DbbTableSource_DisplayText(DbbTableSource* ts, int64_t column, const std::u16string& value);
// Display text of a stored cell, knowing its storage class (1 integer, 2 real, 3 text, 4 blob,
// 5 NULL): a stored integer of a currency column is minor units.
std::u16string DbbStoredCellDisplayText(DbbTableSource* ts, int64_t column, int64_t storageClass,
                                        const std::u16string& value);

// 1 valid, 0 invalid with the message in *message (when given). moment: "exit" or "commit";
// rowid below 1 for the pending new row (the "unique" rule).
int64_t DbbTableSource_ValidateValue(DbbTableSource* ts, int64_t column, const std::u16string& value, int64_t rowid,
                                     const std::u16string& moment, std::u16string* message);

// The sentence for a failed statement; sets LastErrorColumn when it can name a column. columns
// are the ones the statement wrote (none for an INSERT).
std::u16string DbbTableSource_ConstraintMessage(DbbTableSource* ts, const std::u16string& errorText, int64_t count,
                                                const std::vector<int64_t>& columns);

}  // namespace Dbb
