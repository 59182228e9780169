// Field types, validation and constraint messages (see field_types.h).
#include "dbbuilder/data/source/field_types.h"

#include <sqlite3.h>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "dbbuilder/data/expr/user_locale.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != text.npos; }

// The text must already be in lower case, as must the names; the callers pass an AsciiLowerCopy.
bool IsOneOf(const std::u16string& lower, std::initializer_list<std::u16string_view> names) {
  for (std::u16string_view n : names)
    if (lower == n) return true;
  return false;
}

// Tests the index against both ColumnCount and the real vector size, so a count that is ahead of
// the vector cannot cause a read past its end. The pointer leads into ts->Columns and lasts only
// until that vector changes.
const DbbColumn* ColumnOf(DbbTableSource* ts, int64_t column) {
  if (!ts || column < 0 || column >= ts->ColumnCount || column >= int64_t(ts->Columns.size())) return nullptr;
  return &ts->Columns[size_t(column)];
}

std::u16string LabelOf(const DbbColumn& c) { return c.Label.empty() ? c.Name : c.Label; }

bool IsCurrencySign(char16_t c) {
  return c == u'$' || c == u'\u20ac' || c == u'\u00a3' || c == u'\u00a5' || c == u'\uffe5';
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The bounds of a range rule; a bound is set only when its part is there.
void RangeBounds(const std::u16string& paramsIn, bool& hasMin, double& min, bool& hasMax, double& max) {
  // Two notations are read, and ".." wins when present: "1..10" sets both bounds, "..5" only the
  // maximum. Otherwise "min=3; max=8" gives 3 and 8, in either order of the parts.
  const std::u16string params = Utf16ToLower(paramsIn);
  const size_t dots = params.find(u"..");
  if (dots != params.npos) {
    const std::u16string_view lo = TrimSpaces(std::u16string_view(params).substr(0, dots));
    const std::u16string_view hi = TrimSpaces(std::u16string_view(params).substr(dots + 2));
    // The assignment inside the condition is intended: it records whether the part is there and
    // reads the number only if it is.
    if ((hasMin = !lo.empty())) min = LeadingDouble(lo);
    if ((hasMax = !hi.empty())) max = LeadingDouble(hi);
    return;
  }
  // Both spellings of a marker must have the same length, since the number's start is computed
  // from colon.size() whichever one matched. A missing marker leaves the flag and the value
  // untouched.
  auto bound = [&params](std::u16string_view colon, std::u16string_view equals, bool& has, double& value) {
    size_t at = params.find(colon);
    if (at == params.npos) at = params.find(equals);
    if (at == params.npos) return;
    std::u16string_view rest = std::u16string_view(params).substr(at + colon.size());
    size_t end = rest.find(u',');
    if (end == rest.npos) end = rest.find(u';');
    has = true;
    value = LeadingDouble(TrimSpaces(rest.substr(0, end)));
  };
  bound(u"min:", u"min=", hasMin, min);
  bound(u"max:", u"max=", hasMax, max);
}

}  // namespace

// A substring test, as in SQLite's own affinity rules: "BIGINT" matches, and so does "FLOATING
// POINT".
bool DbbDeclTypeIsInteger(std::u16string_view declType) { return Contains(AsciiUpperCopy(declType), u"INT"); }

bool DbbDeclTypeIsReal(std::u16string_view declType) {
  const std::u16string d = AsciiUpperCopy(declType);
  return Contains(d, u"REAL") || Contains(d, u"FLOA") || Contains(d, u"DOUB");
}

bool DbbIsIntegerFieldType(std::u16string_view ft) { return IsOneOf(AsciiLowerCopy(ft), {u"number_int", u"integer"}); }

bool DbbIsRealFieldType(std::u16string_view ft) {
  return IsOneOf(AsciiLowerCopy(ft), {u"number_real", u"real", u"float", u"double"});
}

bool DbbIsBooleanFieldType(std::u16string_view ft) { return IsOneOf(AsciiLowerCopy(ft), {u"boolean", u"bool"}); }

bool DbbIsDateFieldType(std::u16string_view ft) {
  return IsOneOf(AsciiLowerCopy(ft), {u"date_iso", u"date", u"datetime"});
}

bool DbbIsTextFieldType(std::u16string_view ft) {
  return IsOneOf(AsciiLowerCopy(ft), {u"text", u"text_single", u"text_multi"});
}

// The order of the tests decides when several words occur: INT comes first, so "FLOATING POINT"
// gives "number_int" and not "number_real". "TIMESTAMP" gives "date_iso" through TIME;
// "VARCHAR(20)", "DECIMAL(10,2)" and an empty type fall through to "text".
std::u16string DbbFieldTypeFromDeclType(std::u16string_view declType) {
  const std::u16string d = AsciiUpperCopy(declType);
  if (Contains(d, u"INT")) return u"number_int";
  if (DbbDeclTypeIsReal(d)) return u"number_real";
  if (Contains(d, u"BOOL")) return u"boolean";
  if (Contains(d, u"DATE") || Contains(d, u"TIME")) return u"date_iso";
  if (Contains(d, u"BLOB")) return u"attachment";
  return u"text";
}

// Strips the optional sign, then the optional code, then the grouping, and lets ParseNumberText
// judge the rest. With "." as separator, "$1,234.50" is tested as "1234.50".
bool DbbIsCurrencyText(std::u16string_view value, std::u16string_view separator) {
  std::u16string_view t = TrimSpaces(value);
  if (!t.empty() && IsCurrencySign(t.front())) t = TrimSpaces(t.substr(1));
  const size_t blank = t.rfind(u' ');
  // The last blank must be followed by exactly three ASCII letters: in "12.50 EUR" it is at 5 of 9
  // characters, and 9 - 5 = 4. The letters are not compared with a list of currencies.
  if (blank != t.npos && t.size() - blank == 4 && IsAsciiLetter(t[blank + 1]) && IsAsciiLetter(t[blank + 2]) &&
      IsAsciiLetter(t[blank + 3]))
    t = TrimSpaces(t.substr(0, blank));
  const std::u16string sep = separator.empty() ? LocaleDecimalSeparator() : std::u16string(separator);
  const char16_t grouping = sep == u"," ? u'.' : u',';
  std::u16string number;
  // An input of nothing but grouping or blanks leaves number empty, and that test must stay first
  // below, because t.front() needs a text that is not empty.
  for (char16_t c : t)
    if (c != grouping) number += c;
  // A number right after the grouping is taken out; anything else (a second sign, letters, a
  // symbol after the sign) is not an amount.
  return !number.empty() && t.front() != grouping && ParseNumberText(number, nullptr, nullptr, nullptr, sep) == 1;
}

std::u16string DbbCurrencyMinorUnitsText(int64_t minorUnits) {
  CurrencyAmount amount;
  amount.amount = minorUnits;
  amount.decimals = 2;
  return FormatCurrencyAmount(&amount, LocaleDecimalSeparator());
}

// Field types not named here, such as "text" or "attachment", keep kind 0 and show unchanged. The
// separator is captured now, so a rule kept across a change of the user's locale still formats
// with the old one.
DbbDisplayRule DbbDisplayRuleOf(const DbbColumn& c) {
  DbbDisplayRule rule;
  const std::u16string ft = AsciiLowerCopy(c.FieldType);
  if (DbbIsIntegerFieldType(ft)) {
    rule.kind = 1;
  } else if (DbbIsRealFieldType(ft)) {
    rule.kind = 2;
  } else if (ft == u"currency") {
    rule.kind = 3;
  } else if (DbbIsBooleanFieldType(ft)) {
    rule.kind = 4;
  } else if (DbbIsDateFieldType(ft)) {
    rule.kind = 5;
    rule.dateOnly = ft == u"date";
  }
  rule.separator = LocaleDecimalSeparator();
  return rule;
}

// A value that its kind cannot parse leaves the switch and is returned as it came, so a wrong
// entry stays visible instead of turning into zero or a blank.
std::u16string DbbFormatDisplay(const DbbDisplayRule& rule, const std::u16string& value) {
  if (value.empty()) return u"";
  int64_t isInt = 0, i = 0;
  double r = 0;
  switch (rule.kind) {
    case 1:
      // Uses the integer part even when isInt is 0, so a fraction in an integer column is shown
      // without its decimals.
      if (ParseNumberText(value, &isInt, &i, &r, rule.separator)) return DBB_IntToText(i);
      break;
    case 2:
      if (ParseNumberText(value, &isInt, &i, &r, rule.separator)) return DBB_FormatReal(r, -1, rule.separator);
      break;
    case 3: {
      CurrencyAmount amount;
      if (ParseCurrencyText(value, &amount, u"USD", 2, rule.separator))
        return FormatCurrencyAmount(&amount, rule.separator);
      break;
    }
    case 4: {
      int64_t b = 0;
      if (ParseBoolText(value, &b)) return DBB_BoolToText(b);
      break;
    }
    case 5: {
      int64_t date = 0;
      if (ParseIsoDateTime(value, &date)) {
        // Ten characters are exactly YYYY-MM-DD, so "2024-05-01" is not given a time that was
        // never entered, while "2024-05-01 08:30" keeps its time unless the field type is "date".
        if (rule.dateOnly || TrimSpaces(value).size() == 10) return DBB_FormatDateIso(date);
        return FormatIsoDateTime(date, 0, 0);
      }
      break;
    }
    default:
      break;
  }
  return value;
}

std::u16string DbbFormatStoredDisplay(const DbbDisplayRule& rule, int64_t storageClass, const std::u16string& value) {
  // A stored integer already reads as its own display in an integer column.
  if (rule.kind == 1 && storageClass == SQLITE_INTEGER) return value;
  // The storage class tells minor units from typed amounts: a stored integer 1234 is 12.34, but
  // the same digits as text are 1234 whole units and go through DbbFormatDisplay. Stored reals and
  // texts take that path too.
  if (rule.kind == 3 && storageClass == SQLITE_INTEGER) {
    CurrencyAmount amount;
    amount.amount = LeadingInt(value);
    amount.currencyCode = u"USD";
    amount.decimals = 2;
    return FormatCurrencyAmount(&amount, rule.separator);
  }
  return DbbFormatDisplay(rule, value);
}

// No storage class is known here, so digits in a currency column are read as a typed amount; use
// DbbStoredCellDisplayText for a cell read from the table. An invalid column returns the value
// unchanged.
std::u16string DbbTableSource_DisplayText(DbbTableSource* ts, int64_t column, const std::u16string& value) {
  const DbbColumn* c = ColumnOf(ts, column);
  return c ? DbbFormatDisplay(DbbDisplayRuleOf(*c), value) : value;
}

std::u16string DbbStoredCellDisplayText(DbbTableSource* ts, int64_t column, int64_t storageClass,
                                        const std::u16string& value) {
  const DbbColumn* c = ColumnOf(ts, column);
  return c ? DbbFormatStoredDisplay(DbbDisplayRuleOf(*c), storageClass, value) : value;
}

// Runs the type check first and the column's own rule second, and the first failure ends it. The
// rule may be put off until the commit, the type check may not. A rule kind that is not listed
// below accepts the value.
int64_t DbbTableSource_ValidateValue(DbbTableSource* ts, int64_t column, const std::u16string& value, int64_t rowid,
                                     const std::u16string& moment, std::u16string* message) {
  const DbbColumn* c = ColumnOf(ts, column);
  if (!c) {
    if (message) *message = u"Invalid column index";
    return 0;
  }
  const std::u16string& name = c->Name;
  const std::u16string ft = AsciiLowerCopy(c->FieldType);
  const std::u16string decl = AsciiUpperCopy(c->DeclType);
  const std::u16string kind = AsciiLowerCopy(c->ValidationKind);
  const std::u16string sep = LocaleDecimalSeparator();
  // The column's own ValidationMessage replaces the built-in sentence for every failure reported
  // through here, type errors included.
  auto fail = [&](const std::u16string& text) {
    if (message) *message = c->ValidationMessage.empty() ? text : c->ValidationMessage;
    return int64_t(0);
  };
  const std::u16string quoted = u"'" + value + u"' for column '" + name + u"'.";

  // The type check.
  if (value.empty()) {
    // An empty string satisfies NOT NULL in a text column, so only columns that are text neither
    // by field type nor by declared type are refused. Nullable columns accept an empty value.
    if (c->NotNull && !DbbIsTextFieldType(ft) && !Contains(decl, u"TEXT") && !Contains(decl, u"CHAR") &&
        !Contains(decl, u"CLOB"))
      return fail(u"Column '" + name + u"' cannot be NULL.");
  } else {
    int64_t isInt = 0;
    // The two results are kept apart because "3.5" is a number but not an integer: a real column
    // takes it, an integer column refuses it.
    const bool number = ParseNumberText(value, &isInt, nullptr, nullptr, sep) == 1;
    bool byDecl = false;
    if (DbbIsIntegerFieldType(ft)) {
      if (!number || !isInt) return fail(u"Invalid integer value " + quoted);
    } else if (DbbIsRealFieldType(ft)) {
      if (!number) return fail(u"Invalid numeric value " + quoted);
    } else if (ft == u"currency") {
      if (!DbbIsCurrencyText(value, sep)) return fail(u"Invalid currency value " + quoted);
    } else if (DbbIsBooleanFieldType(ft)) {
      int64_t b = 0;
      if (!ParseBoolText(value, &b)) return fail(u"Invalid boolean value " + quoted);
    } else if (DbbIsDateFieldType(ft)) {
      int64_t date = 0;
      if (!ParseIsoDateTime(value, &date))
        return fail(u"Invalid date/time value " + quoted + u" Expected ISO-8601 (YYYY-MM-DD).");
    } else {
      // Known types such as "text" and "lookup_combo" arrive here as well as unknown names, so a
      // lookup on an INTEGER column still accepts only integers.
      byDecl = true;
    }
    if (byDecl && Contains(decl, u"INT") && (!number || !isInt)) return fail(u"Invalid integer value " + quoted);
    // INT is ruled out first, in the same order as DbbFieldTypeFromDeclType, so a declared type
    // with both words is checked as an integer only.
    if (byDecl && !Contains(decl, u"INT") && DbbDeclTypeIsReal(decl) && !number)
      return fail(u"Invalid numeric value " + quoted);
  }

  // Placed after the type check on purpose: leaving a field still reports a malformed number or
  // date, and only the rule below waits for the commit.
  if (AsciiLowerCopy(c->ValidationWhen) == u"commit" && moment == u"exit") return 1;

  if (kind == u"not_empty") {
    if (TrimSpaces(value).empty()) return fail(u"Column '" + name + u"' cannot be empty.");
  } else if (kind == u"unique") {
    // Empty values are not compared, so several records may leave a unique field blank.
    if (!value.empty() && ts->Db) {
      const std::u16string base =
          u"SELECT 1 FROM " + QuoteSqlIdent(ts->TableName) + u" WHERE " + QuoteSqlIdent(name) + u" = ?";
      // A stored record is left out of its own search; otherwise saving it with the value
      // unchanged would be reported as a duplicate. The pending new row has no stored row to leave
      // out.
      DbStatement s(ts->Db, rowid < 1 ? base + u" LIMIT 1;" : base + u" AND rowid != ? LIMIT 1;", {value});
      // The second placeholder exists only in the longer statement, so this condition must stay
      // the opposite of the one that picks the short one.
      if (rowid >= 1) DbBindInt(s.get(), 2, rowid);
      if (s.Row()) return fail(u"Value '" + value + u"' already exists in column '" + name + u"'.");
    }
  } else if (kind == u"range" || kind == u"numeric_range") {
    int64_t isInt = 0, i = 0;
    double r = 0;
    // An empty value or one that is not a number passes the range rule; refusing such texts is
    // left to the type check. Both bounds are inclusive: with "1..10", 10 passes and 10.5 fails.
    if (!value.empty() && ParseNumberText(value, &isInt, &i, &r, sep)) {
      const double x = isInt ? double(i) : r;
      bool hasMin = false, hasMax = false;
      double min = 0, max = 0;
      RangeBounds(c->ValidationParams, hasMin, min, hasMax, max);
      if (hasMin && min > x)
        return fail(u"Value '" + value + u"' is less than minimum allowed (" + DBB_FormatReal(min, 2, u".") + u").");
      if (hasMax && max < x)
        return fail(u"Value '" + value + u"' exceeds maximum allowed (" + DBB_FormatReal(max, 2, u".") + u").");
    }
  } else if (kind == u"valuelist" || kind == u"member_of_list") {
    const std::u16string& params = c->ValidationParams;
    if (!value.empty() && !params.empty()) {
      // One "|" anywhere makes it the separator, which lets entries contain commas: "red,
      // dark|blue" has two entries.
      const char16_t separator = params.find(u'|') != params.npos ? u'|' : u',';
      const std::u16string wanted = Utf16ToLower(value);
      bool found = false;
      size_t start = 0;
      // The <= lets start equal the size, where substr is still valid and gives an empty entry.
      // For "a,b" start runs 0, 2 and then 4, which is past the size 3 and ends the loop.
      while (!found && start <= params.size()) {
        size_t end = params.find(separator, start);
        if (end == params.npos) end = params.size();
        // Entries are trimmed but the value is not: "Red" matches the entry " red ", while "red "
        // with a trailing blank matches nothing.
        found = Utf16ToLower(TrimSpaces(std::u16string_view(params).substr(start, end - start))) == wanted;
        start = end + 1;
      }
      if (!found) return fail(u"Value '" + value + u"' is not a permitted value.");
    }
  } else if (kind == u"expression" || kind == u"custom") {
    if (c->ValidationParams == u"fail" || c->ValidationParams == u"invalid")
      return fail(u"Custom expression validation failed for column '" + name + u"'.");
  }
  return 1;
}

// Chooses the sentence by searching SQLite's English error text, then tries to tie it to one
// column. Any other error is passed on behind "Cannot save record".
std::u16string DbbTableSource_ConstraintMessage(DbbTableSource* ts, const std::u16string& errorText, int64_t count,
                                                const std::vector<int64_t>& columns) {
  std::vector<const DbbColumn*> given;
  // Indices that are out of range are dropped, so given may be shorter than count.
  for (int64_t i = 0; i < count && i < int64_t(columns.size()); ++i)
    if (const DbbColumn* c = ColumnOf(ts, columns[size_t(i)])) given.push_back(c);
  const DbbColumn* found = nullptr;
  // The table column SQLite names after "table." (or after the ":").
  auto named = [&]() -> const DbbColumn* {
    // From "UNIQUE constraint failed: orders.code" this takes "code". When the error lists several
    // columns, as in "t.a, t.b", the last dot makes it the last one, "b".
    size_t at = errorText.rfind(u'.');
    if (at == errorText.npos) at = errorText.find(u':');
    const std::u16string name(TrimBlanks(at == errorText.npos ? u"" : std::u16string_view(errorText).substr(at + 1)));
    // Searches the whole table and not just the written columns, because an INSERT passes none. If
    // no name matches, a single written column is taken as the culprit.
    if (ts)
      for (const DbbColumn& c : ts->Columns)
        if (AsciiEqualIgnoreCase(c.Name, name)) return &c;
    return given.size() == 1 ? given[0] : nullptr;
  };
  std::u16string text;
  if (Contains(errorText, u"CHECK constraint failed")) {
    const size_t colon = errorText.find(u':');
    const std::u16string rule(colon == errorText.npos ? u""
                                                      : TrimBlanks(std::u16string_view(errorText).substr(colon + 1)));
    // SQLite gives the constraint's name or its expression after the colon. The first written
    // column whose name occurs in it is blamed, such as "qty" for "qty > 0".
    for (const DbbColumn* c : given)
      if (!found && (Contains(rule, c->Name) || rule == c->Name)) found = c;
    if (!found && given.size() == 1) found = given[0];
    if (found) {
      text = rule.empty() ? u"Field '" + LabelOf(*found) + u"' violates CHECK constraint."
                          : u"Field '" + LabelOf(*found) + u"' violates rule (" + rule + u").";
    } else {
      text = rule.empty() ? u"Record violates database CHECK constraint." : u"Record violates rule (" + rule + u").";
    }
  } else if (Contains(errorText, u"NOT NULL constraint failed")) {
    found = named();
    text = found ? u"Field '" + LabelOf(*found) + u"' cannot be empty (NOT NULL constraint)."
                 : u"Record has required fields that cannot be empty (NOT NULL constraint).";
  } else if (Contains(errorText, u"UNIQUE constraint failed")) {
    found = named();
    text = found ? u"Field '" + LabelOf(*found) + u"' must be unique. A record with this value already exists."
                 : u"A record with these unique values already exists (UNIQUE constraint).";
  } else if (Contains(errorText, u"FOREIGN KEY constraint failed")) {
    // SQLite's foreign key error names no column, so the first written foreign key column is
    // assumed; without one the general sentence is used.
    for (const DbbColumn* c : given)
      if (!found && c->IsForeignKey) found = c;
    if (!found) {
      text = u"Record references a related record that does not exist (FOREIGN KEY constraint).";
    } else if (!found->FkTable.empty()) {
      text = u"Field '" + LabelOf(*found) + u"' references a record in '" + found->FkTable + u"' that does not exist.";
    } else {
      text = u"Field '" + LabelOf(*found) + u"' references a related record that does not exist.";
    }
  } else {
    text = u"Cannot save record: " + errorText;
  }
  // When no column was found, LastErrorColumn keeps whatever value it had before the call.
  if (found && ts) ts->LastErrorColumn = found->Index;
  return text;
}

// The currency case must come before the switch: an integer 1234 would otherwise be offered as
// "1234" and read back as 1234 whole units instead of 12.34.
std::u16string DbbTypedValue(const DbbColumn& c, const DbbStoredValue& v) {
  if (AsciiLowerCopy(c.FieldType) == u"currency" && v.type == SQLITE_INTEGER)
    return DbbCurrencyMinorUnitsText(v.intValue);
  switch (v.type) {
    case SQLITE_INTEGER:
      return FormatIntU16(v.intValue);
    case SQLITE_FLOAT:
      return DBB_FormatReal(v.realValue, -1, LocaleDecimalSeparator());
    // NULL and a stored empty text both come out as "", so the caller cannot tell them apart by
    // the result.
    case SQLITE_NULL:
      return u"";
    default:
      return v.text;
  }
}

}  // namespace Dbb
