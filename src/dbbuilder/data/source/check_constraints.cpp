// CHECK constraints from CREATE TABLE text (see check_constraints.h).
#include "dbbuilder/data/source/check_constraints.h"

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"

namespace Dbb {

namespace {

// Finds the CHECK expressions of a table by scanning its stored CREATE text, without a full SQL
// parser. The reader cuts the body into definitions and hands each to the parser, which tells
// table-level checks from column definitions by the leading word and adds what it finds to the
// shared map. Text that does not fit is passed over without an error, so an empty map can mean no
// checks, no such table or text that could not be read.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

std::u16string Trimmed(std::u16string_view text) { return std::u16string(TrimBlanks(text)); }

// The text inside the parentheses that open at `open` (balanced, or to the end).
std::u16string Parenthesised(const std::u16string& text, size_t open) {
  // The opening parenthesis counts as depth 1. In "CHECK (a > 0 AND (b < 5))" the inner pair goes
  // to 2 and back, and the last one reaches 0, giving "a > 0 AND (b < 5)".
  int depth = 1;
  size_t i = open + 1;
  for (; i < text.size(); ++i) {
    if (text[i] == u'(') ++depth;
    if (text[i] == u')' && --depth == 0) break;
  }
  return Trimmed(std::u16string_view(text).substr(open + 1, i - open - 1));
}

}  // namespace

void DbbTableSource_ParseCheckDefinition(const std::u16string& definitionIn,
                                         std::map<std::u16string, std::u16string>& checks) {
  const std::u16string definition = Trimmed(definitionIn);
  if (definition.empty()) return;
  // Used for searching only; positions found here index definition too, from which names and
  // expressions are taken in their original case.
  const std::u16string upper = AsciiUpperCopy(definition);
  size_t checkAt = std::u16string::npos;
  if (upper.rfind(u"CHECK", 0) == 0) {
    checkAt = 0;
  } else if (upper.rfind(u"CONSTRAINT", 0) == 0) {
    size_t blank = std::u16string::npos;
    for (size_t i = 0; i + 5 < upper.size(); ++i)
      if (IsBlank(upper[i]) && upper.compare(i + 1, 5, u"CHECK") == 0) {
        blank = i;
        break;
      }
    const size_t paren = upper.find(u'(');
    // CHECK must come before the first parenthesis, so the word inside another constraint's body
    // does not count. In "CONSTRAINT pos CHECK (a > 0)" the blank is at 14 and the parenthesis at
    // 21, so checkAt is 15.
    if (blank != std::u16string::npos && (paren == std::u16string::npos || blank < paren)) checkAt = blank + 1;
  }
  if (checkAt != std::u16string::npos) {
    const size_t open = definition.find(u'(', checkAt);
    if (open == std::u16string::npos) return;
    const std::u16string expr = Parenthesised(definition, open);
    // The size is taken before the insertion: with two entries present the key is
    // "__table_check_2". Column entries count too, so the numbers may have gaps.
    if (!expr.empty()) checks[u"__table_check_" + FormatIntU16(int64_t(checks.size()))] = expr;
    return;
  }

  // A column definition: its name, then its first CHECK that stands as a word.
  size_t i = 0;
  std::u16string name;
  const char16_t first = definition[0];
  if (first == u'"' || first == u'`' || first == u'[') {
    const char16_t close = first == u'[' ? u']' : first;
    const size_t end = definition.find(close, 1);
    if (end == std::u16string::npos) return;
    name = definition.substr(1, end - 1);
    i = end + 1;
  } else {
    while (i < definition.size() && !IsBlank(definition[i]) && definition[i] != u'(') ++i;
    name = definition.substr(0, i);
  }
  name = Trimmed(name);
  if (name.empty()) return;
  // Starts behind the name, so a column called check is not taken for the keyword; the tests below
  // also pass over words such as checked or x_check.
  for (size_t at = upper.find(u"CHECK", i); at != std::u16string::npos; at = upper.find(u"CHECK", at + 5)) {
    const bool startsWord = at == 0 || !IsWordChar(upper[at - 1]);
    const char16_t after = at + 5 < upper.size() ? upper[at + 5] : u'\0';
    if (!startsWord || !(IsBlank(after) || after == u'(')) continue;
    const size_t open = definition.find(u'(', at);
    if (open != std::u16string::npos) {
      const std::u16string expr = Parenthesised(definition, open);
      if (!expr.empty()) checks[name] = expr;
    }
    return;
  }
}

void DbbTableSource_ReadCheckConstraints(sqlite3* db, const std::u16string& table,
                                         std::map<std::u16string, std::u16string>& checks) {
  // Cleared before the early returns, so no entries of a previous table remain.
  checks.clear();
  if (!db || table.empty()) return;
  std::u16string sql;
  {
    DbStatement s(db, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?;", {table});
    if (s.Row()) sql = DbColumnText(s.get(), 0);
  }
  const size_t open = sql.find(u'('), close = sql.rfind(u')');
  if (open == std::u16string::npos || close == std::u16string::npos || close <= open) return;
  const std::u16string body = sql.substr(open + 1, close - open - 1);
  std::u16string current;
  int depth = 0;
  char16_t quoteEnd = 0;
  for (char16_t c : body) {
    if (quoteEnd) {
      current += c;
      // A doubled quote ends the quoted part and the next character opens it again, so 'it''s, ok'
      // is not split at its comma.
      if (c == quoteEnd) quoteEnd = 0;
    } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
      quoteEnd = c == u'[' ? u']' : c;
      current += c;
    } else if (c == u'(') {
      current += c;
      ++depth;
    } else if (c == u')') {
      current += c;
      if (depth > 0) --depth;
    } else if (c == u',' && depth == 0) {
      // In "price DECIMAL(10,2), qty INT" the first comma is at depth 1 and stays; the second is
      // at depth 0 and ends the definition.
      DbbTableSource_ParseCheckDefinition(Trimmed(current), checks);
      current.clear();
    } else {
      current += c;
    }
  }
  // No comma follows the last definition, so it is handed over here.
  if (!Trimmed(current).empty()) DbbTableSource_ParseCheckDefinition(Trimmed(current), checks);
}

}  // namespace Dbb
