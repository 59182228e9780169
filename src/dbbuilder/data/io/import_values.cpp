// Import value validation and binding.
#include "dbbuilder/data/io/import_values.h"

#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/sql/db_access.h"

namespace Dbb {

namespace {

using Kind = ImportValueKind;

bool IsAscii(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return false;
  return true;
}

// What a field type behaves as; text-like fields follow the declared type. Checkbox fields bind
// as booleans but validate by their declared type. Asked for every value of an import: ASCII
// names (all of the field types, nearly every declared type) are compared without a copy.
Kind KindOf(std::u16string_view fieldType, std::u16string_view declaredType, bool binding) {
  using namespace std::literals;  // names of known length: most comparisons end at the size
  const bool ascii = IsAscii(fieldType) && IsAscii(declaredType);
  const std::u16string f = ascii ? std::u16string() : Utf16ToLower(fieldType);
  const std::u16string d = ascii ? std::u16string() : Utf16ToUpper(declaredType);
  auto is = [&](std::u16string_view name) { return ascii ? AsciiEqualIgnoreCase(fieldType, name) : f == name; };
  if (is(u"number_int"sv) || is(u"integer"sv)) return Kind::Int;
  if (is(u"number_real"sv) || is(u"real"sv) || is(u"float"sv) || is(u"double"sv)) return Kind::Real;
  if (is(u"currency"sv)) return Kind::Currency;
  if (is(u"boolean"sv) || is(u"bool"sv) || (binding && is(u"checkbox"sv))) return Kind::Bool;
  if (is(u"date"sv) || is(u"date_iso"sv) || is(u"datetime"sv)) return Kind::Date;
  auto has = [&](std::u16string_view part) {
    return (ascii ? AsciiFindIgnoreCase(declaredType, part) : d.find(part)) != std::u16string::npos;
  };
  if (has(u"INT"sv)) return Kind::Int;
  if (has(u"REAL"sv) || has(u"FLOA"sv) || has(u"DOUB"sv)) return Kind::Real;
  return Kind::Text;
}

bool ParseNumber(std::u16string_view value, std::u16string_view sep, int64_t* isInt, int64_t* i, double* r) {
  return ParseNumberText(value, isInt, i, r, sep) != 0;
}

bool ParseCurrency(std::u16string_view value, std::u16string_view sep, CurrencyAmount* out) {
  return ParseCurrencyText(value, out, u"USD", 2, sep) != 0;
}

// The type check; empty message when the value fits.
std::u16string TypeMessage(const ImportColumn& c, Kind kind, std::u16string_view value, std::u16string_view sep,
                           ImportNumber* number) {
  auto invalid = [&](const char16_t* what) {  // made only for a value that does not fit
    return u"Invalid " + std::u16string(what) + u" value '" + std::u16string(value) + u"' for column '" + c.column_name +
           u"'.";
  };
  int64_t isInt = 0, i = 0, date = 0, flag = 0;
  double r = 0;
  CurrencyAmount amount;
  auto readNumber = [&] {
    const bool read = ParseNumber(value, sep, &isInt, &i, &r);
    if (number) *number = {read, isInt, i, r};
    return read;
  };
  switch (kind) {
    case Kind::Int:
      return readNumber() && isInt ? u"" : invalid(u"integer");
    case Kind::Real:
      return readNumber() ? u"" : invalid(u"numeric");
    case Kind::Currency:
      return ParseCurrency(value, sep, &amount) ? u"" : invalid(u"currency");
    case Kind::Bool:
      return ParseBoolText(value, &flag) ? u"" : invalid(u"boolean");
    case Kind::Date:
      return ParseIsoDateTime(value, &date) ? u"" : invalid(u"date/time");
    case Kind::Text:
      break;
  }
  return {};
}

// The bound after a "min:"/"min=" (or "max") marker; false when neither occurs.
bool NamedBound(const std::u16string& params, std::u16string_view name, double* out) {
  for (const char16_t* mark : {u":", u"="}) {
    const size_t at = params.find(std::u16string(name) + mark);
    if (at != std::u16string::npos) {
      *out = LeadingDouble(TrimSpaces(std::u16string_view(params).substr(at + 4)));
      return true;
    }
  }
  return false;
}

std::u16string RuleMessage(const ImportColumn& c, std::u16string_view value, std::u16string_view sep) {
  if (c.validation_kind.empty()) return {};  // most columns: no rule, nothing to copy
  const std::u16string kind = Utf16ToLower(c.validation_kind), v(value);
  if (kind == u"not_empty") return TrimSpaces(value).empty() ? u"Column '" + c.column_name + u"' cannot be empty." : u"";
  if (kind == u"range" || kind == u"numeric_range") {
    int64_t isInt = 0, i = 0;
    double n = 0;
    if (value.empty() || !ParseNumber(value, sep, &isInt, &i, &n)) return {};
    if (isInt) n = double(i);
    const std::u16string params = Utf16ToLower(c.validation_params);
    bool hasMin = false, hasMax = false;
    double min = 0, max = 0;
    if (const size_t dots = params.find(u".."); dots != std::u16string::npos) {
      const std::u16string_view lo = TrimSpaces(std::u16string_view(params).substr(0, dots));
      const std::u16string_view hi = TrimSpaces(std::u16string_view(params).substr(dots + 2));
      if ((hasMin = !lo.empty())) min = LeadingDouble(lo);
      if ((hasMax = !hi.empty())) max = LeadingDouble(hi);
    } else {
      hasMin = NamedBound(params, u"min", &min);
      hasMax = NamedBound(params, u"max", &max);
    }
    std::u16string message;
    if (hasMin && n < min) message = u"Value " + v + u" is below minimum allowed value " + DBB_FormatReal(min, -1, u".");
    if (hasMax && n > max) message = u"Value " + v + u" exceeds maximum allowed value " + DBB_FormatReal(max, -1, u".");
    return message;
  }
  if (kind == u"valuelist" || kind == u"member_of_list") {
    if (value.empty() || c.validation_params.empty()) return {};
    const std::u16string wanted = Utf16ToLower(TrimSpaces(value));
    std::u16string_view rest = c.validation_params;
    for (;;) {
      const size_t comma = rest.find(u',');
      if (Utf16ToLower(TrimSpaces(rest.substr(0, comma))) == wanted) return {};
      if (comma == std::u16string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    return u"Value '" + v + u"' is not a member of the allowed value list.";
  }
  return {};
}

}  // namespace

ImportValuePlan DBB_PlanImportColumn(const ImportColumn& column) {
  ImportValuePlan plan;
  plan.check = KindOf(column.widget_type, column.declared_type, false);
  plan.bind = KindOf(column.widget_type, column.declared_type, true);
  plan.plainText = plan.check == Kind::Text && plan.bind == Kind::Text && column.validation_kind.empty();
  return plan;
}

bool DBB_ValidatePlannedValue(const ImportColumn& column, const ImportValuePlan& plan, std::u16string_view value,
                              std::u16string* message, std::u16string_view separator, ImportNumber* number) {
  if (number) number->read = false;
  std::u16string text;
  if (value.empty()) {
    if (column.not_null) text = u"Column '" + column.column_name + u"' cannot be NULL.";
  } else {
    text = TypeMessage(column, plan.check, value, separator, number);
  }
  if (text.empty()) text = RuleMessage(column, value, separator);
  if (text.empty()) return true;
  if (message) *message = column.validation_message.empty() ? text : column.validation_message;
  return false;
}

bool DBB_ValidateImportValue(const ImportColumn* column, std::u16string_view value, std::u16string* message,
                             std::u16string_view separator) {
  if (!column) return true;
  const std::u16string sep = separator.empty() ? LocaleDecimalSeparator() : std::u16string(separator);
  return DBB_ValidatePlannedValue(*column, DBB_PlanImportColumn(*column), value, message, sep);
}

void DBB_BindPlannedValue(sqlite3_stmt* stmt, int index, const ImportValuePlan& plan, std::u16string_view value,
                          std::u16string_view separator, const ImportNumber* number) {
  if (value.empty()) {
    DbBindNull(stmt, index);
    return;
  }
  int64_t isInt = 0, i = 0, flag = 0;
  double r = 0;
  CurrencyAmount amount;
  // The check read the number when the value was checked as one, with the same separator.
  auto readNumber = [&] {
    if (!number || !number->read) return ParseNumber(value, separator, &isInt, &i, &r);
    isInt = number->isInt;
    i = number->i;
    r = number->r;
    return true;
  };
  switch (plan.bind) {
    case Kind::Int:
      DbBindInt(stmt, index, readNumber() ? (isInt ? i : TruncToInt64(r)) : LeadingInt(value));
      return;
    case Kind::Real:
      DbBindDouble(stmt, index, readNumber() ? (isInt ? double(i) : r) : LeadingDouble(value));
      return;
    case Kind::Currency:
      DbBindInt(stmt, index, ParseCurrency(value, separator, &amount) ? amount.amount : LeadingInt(value));
      return;
    case Kind::Bool:
      DbBindInt(stmt, index, ParseBoolText(value, &flag) ? flag : LeadingInt(value));
      return;
    case Kind::Date:
      DbBindText(stmt, index, TrimSpaces(value));
      return;
    case Kind::Text:
      DbBindText(stmt, index, value);
      return;
  }
}

void DBB_BindImportValue(sqlite3_stmt* stmt, int index, std::u16string_view value, std::u16string_view fieldType,
                         std::u16string_view declaredType, std::u16string_view separator) {
  ImportValuePlan plan;
  plan.bind = KindOf(fieldType, declaredType, true);
  DBB_BindPlannedValue(stmt, index, plan, value, separator);
}

void DBB_BindPlainUtf8(sqlite3_stmt* stmt, int index, std::string_view value) {
  if (value.empty()) DbBindNull(stmt, index);
  else sqlite3_bind_text(stmt, index, value.data(), int(value.size()), SQLITE_STATIC);
}

}  // namespace Dbb
