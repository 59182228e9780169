// Parsing the in-place filter's statements; see inplace_sql_query.h.
#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/number_text.h"
#include "core/text/text_case.h"
#include "sql/filter/inplace_sql_filter.h"
#include "sql/filter/inplace_sql_query.h"
#include "sql/run/sql_text_scan.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/grid/csv_numeric_text.h"

namespace {

using View = std::u16string_view;

enum Clause { kSelect = 0, kWhere = 1, kOrderBy = 2, kLimit = 3, kClauses = 4 };
constexpr const char16_t* kClauseNames[kClauses] = {u"SELECT", u"WHERE", u"ORDER BY", u"LIMIT"};

// A piece of the query: its text and where it starts (0-based offset in the query).
struct Span {
  View text;
  size_t at = 0;
};

Span Trimmed(View text, size_t at) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return {text.substr(b, e - b), at + b};
}

View TrimSpaces(View text) { return Trimmed(text, 0).text; }

bool EndsWith(View text, View suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// One pair of the same quote, single or double, at both ends removed.
View Unquoted(View text) {
  if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

bool IsQuotedLiteral(View text) { return Unquoted(text).size() + 2 == text.size(); }

// The text a literal or a quoted name stands for: one pair of enclosing quotes removed and, inside
// them, each doubled quote of that kind read as one ('it''s' is it's), as the engine reads it.
std::u16string UnquotedText(View text) {
  const View inner = Unquoted(text);
  if (inner.size() == text.size()) return std::u16string(text);
  const char16_t quote = text.front();
  std::u16string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
  }
  return out;
}

// A name as SQL writes one without quotes: letters, digits, "_" (and any character past ASCII).
// Anything else (an operator, "*", a space before AS, a parenthesis) makes it an expression.
bool IsPlainName(View text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    const bool word = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                      c == u'_' || c == u'.' || c >= 0x80;
    if (!word) return false;
  }
  return true;
}

// A number written with an exponent ("1e3", "-2.5E+2"): a number to the engine, so a number here too.
bool IsExponentNumber(View text) {
  const size_t e = text.find_first_of(u"eE");
  if (e == View::npos || e == 0 || e + 1 >= text.size()) return false;
  View exponent = text.substr(e + 1);
  if (exponent.front() == u'+' || exponent.front() == u'-') exponent.remove_prefix(1);
  if (exponent.empty()) return false;
  for (char16_t c : exponent)
    if (c < u'0' || c > u'9') return false;
  return IsNumericText(text.substr(0, e));
}

// Follows the quote state of the scanner: a ' outside double quotes and a " outside single quotes
// open or close their stretch. True while the character at hand is outside both.
struct QuoteState {
  bool single = false, dbl = false;
  bool Step(char16_t c) {
    if (c == u'\'' && !dbl) single = !single;
    else if (c == u'"' && !single) dbl = !dbl;
    return !single && !dbl && c != u'\'' && c != u'"';
  }
};

// A keyword or word counts only at the start or after a space.
bool WordStartsAt(View text, size_t i) { return i == 0 || text[i - 1] == u' '; }

class Parser {
 public:
  Parser(const std::vector<std::u16string>& header, const std::vector<std::u16string>& names, View query,
         InPlaceSqlQuery& out, InPlaceSqlError& error)
      : header_(header), query_(query), upper_(Utf16ToUpper(query)), out_(out), error_(error) {
    lowerHeader_.reserve(header.size());
    for (const std::u16string& cell : header) lowerHeader_.push_back(Utf16ToLower(cell));
    for (const std::u16string& name : names) lowerNames_.push_back(Utf16ToLower(name));
  }

  bool Run() {
    if (!ScanClauses()) return false;
    if (last_ == kWhere && clause_[kWhere].text.empty()) {
      const size_t at = query_.find(u"WHERE");
      return Fail(u"Syntax error: incomplete WHERE clause.", at == View::npos ? 0 : at, 5);
    }
    if (!ParseSelect()) return false;
    if (seen_[kWhere] && !ParseWhere()) return false;
    if (seen_[kOrderBy] && !ParseOrderBy()) return false;
    if (seen_[kLimit] && !ParseLimit()) return false;
    return true;
  }

 private:
  bool Fail(std::u16string message, size_t at, size_t length) {
    error_.message = std::move(message);
    error_.position = int64_t(at) + 1;
    error_.length = int64_t(length);
    return false;
  }
  // Marks the first place the text occurs in the query as typed (position 1 when it does not).
  bool FailAtText(std::u16string message, View marked) {
    const size_t at = query_.find(marked);
    return Fail(std::move(message), at == View::npos ? 0 : at, marked.size());
  }
  // The same, for SQL the engine reads: it answers the query instead.
  bool HandOver(std::u16string message, View marked) {
    error_.engine = true;
    return FailAtText(std::move(message), marked);
  }
  // A name that is not a column: an expression the engine reads, else the column's message.
  bool NotAColumn(View written, View name, std::u16string message) {
    if (!IsQuotedLiteral(written) && !IsPlainName(written)) return HandOver(std::move(message), written);
    return FailAtText(std::move(message) + Suggestion(name), written);
  }

  size_t KeywordAt(size_t i, Clause* clause) const {
    if (!WordStartsAt(query_, i)) return 0;
    const View rest = View(upper_).substr(i);
    auto word = [&](View w) -> size_t {
      if (rest.size() == w.size() && rest == w) return w.size();
      if (rest.size() > w.size() && rest.substr(0, w.size()) == w && rest[w.size()] == u' ') return w.size() + 1;
      return 0;
    };
    if (rest.size() > 7 && rest.substr(0, 7) == u"SELECT ") return *clause = kSelect, 7;
    if (size_t n = word(u"WHERE")) return *clause = kWhere, n;
    if (size_t n = word(u"ORDER BY")) return *clause = kOrderBy, n;
    if (size_t n = word(u"LIMIT")) return *clause = kLimit, n;
    return 0;
  }

  void Store(Clause c, size_t from, size_t to) { clause_[c] = Trimmed(query_.substr(from, to - from), from); }

  bool ScanClauses() {
    QuoteState quotes;
    Clause current = kSelect;
    size_t from = 0;
    for (size_t i = 0; i < query_.size();) {
      Clause next = kSelect;
      const size_t n = quotes.Step(query_[i]) ? KeywordAt(i, &next) : 0;
      if (!n) {
        ++i;
        continue;
      }
      const size_t keywordLength = std::u16string_view(kClauseNames[next]).size();
      if (seen_[next])
        return Fail(std::u16string(u"Syntax error: ") + kClauseNames[next] + u" appears more than once.", i,
                    keywordLength);
      if (next < current)
        return Fail(std::u16string(u"Syntax error: ") + kClauseNames[next] + u" must come before " +
                        kClauseNames[current] + u".",
                    i, keywordLength);
      // Text before a first SELECT is no clause of its own.
      if (next != kSelect) Store(current, from, i);
      seen_[next] = true;
      current = next;
      i += n;
      from = i;
    }
    Store(current, from, query_.size());
    seen_[current] = true;
    last_ = current;
    return true;
  }

  // The data column of a name, or -1.
  int64_t Resolve(View name) const {
    const std::u16string lowered = Utf16ToLower(name);
    for (size_t c = 0; c < lowerHeader_.size(); ++c)
      if (lowerHeader_[c] == lowered) return int64_t(c);
    for (size_t c = 0; c < lowerNames_.size() && c < lowerHeader_.size(); ++c)
      if (lowerNames_[c] == lowered) return int64_t(c);
    return -1;
  }
  std::u16string Suggestion(View name) const {
    int64_t best = 9999;
    size_t bestColumn = 0;
    for (size_t c = 0; c < header_.size(); ++c) {
      // A cell whose length differs by more than 2 cannot be within the suggested distance.
      const size_t a = header_[c].size(), b = name.size();
      if ((a > b ? a - b : b - a) > 2) continue;
      const int64_t d = LevenshteinDistanceUpTo(name, header_[c], 2);
      if (d < best) best = d, bestColumn = c;
    }
    if (best > 2) return {};
    return u" Did you mean '" + header_[bestColumn] + u"'?";
  }

  bool ParseSelect() {
    View text = clause_[kSelect].text;
    if (text.size() >= 7 && View(Utf16ToUpper(text.substr(0, 7))) == u"SELECT ") text = TrimSpaces(text.substr(7));
    const size_t from = Utf16ToUpper(text).find(u" FROM ");
    if (from != std::u16string::npos) text = TrimSpaces(text.substr(0, from));
    const std::u16string upper = Utf16ToUpper(text);
    if (text.empty() || text == u"*" || upper == u"SELECT *") return true;
    for (size_t start = 0; start <= text.size();) {
      size_t comma = text.find(u',', start);
      if (comma == View::npos) comma = text.size();
      const View item = TrimSpaces(text.substr(start, comma - start));
      if (item.empty()) break;
      std::u16string name = UnquotedText(item);
      const size_t dot = name.find(u'.');
      if (dot != View::npos) name = name.substr(dot + 1);
      const int64_t column = Resolve(name);
      if (column < 0) {
        if (item.find(u'(') != View::npos)
          return HandOver(u"SQL functions in SELECT clause ('" + std::u16string(item) +
                              u"') are not supported by the in-place filter -- this should have been routed to "
                              u"the analytical engine. Please report this as a bug.",
                          item);
        return NotAColumn(item, name, u"Column '" + std::u16string(item) + u"' not found.");
      }
      out_.Columns.push_back(column);
      if (!out_.ColumnsText.empty()) out_.ColumnsText += u',';
      for (char c : std::to_string(column)) out_.ColumnsText += char16_t(c);
      start = comma + 1;
    }
    return true;
  }

  // The pieces of the WHERE text between its " AND "s outside quotes.
  std::vector<Span> SplitConditions() const {
    std::vector<Span> pieces;
    const Span where = clause_[kWhere];
    const std::u16string upper = Utf16ToUpper(where.text);
    QuoteState quotes;
    size_t from = 0;
    for (size_t i = 0; i < where.text.size(); ++i) {
      if (!quotes.Step(where.text[i])) continue;
      if (View(upper).substr(i, 5) != u" AND ") continue;
      pieces.push_back(Trimmed(where.text.substr(from, i - from), where.at + from));
      from = i + 5;
      i += 4;
    }
    pieces.push_back(Trimmed(where.text.substr(from), where.at + from));
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Span& s) { return s.text.empty(); }),
                 pieces.end());
    return pieces;
  }

  // OR, NOT and BETWEEN read nothing the filter can do; they are refused rather than read as part
  // of a value. `end` leaves out a closing "IS NOT NULL".
  bool RefuseUnsupportedWords(Span piece, size_t end, const std::vector<View>& words) {
    const std::u16string upper = Utf16ToUpper(piece.text.substr(0, end));
    QuoteState quotes;
    for (size_t i = 0; i < upper.size(); ++i) {
      if (!quotes.Step(upper[i]) || !WordStartsAt(upper, i)) continue;
      for (View w : words) {
        if (View(upper).substr(i, w.size()) != w) continue;
        const size_t after = i + w.size();
        if (after < upper.size() && upper[after] != u' ' && upper[after] != u'(') continue;
        error_.engine = true;
        return Fail(u"Syntax error: " + std::u16string(w) + u" is not supported by the in-place filter.",
                    piece.at + i, w.size());
      }
    }
    return true;
  }

  bool ResolveConditionColumn(View columnText, InPlaceSqlCondition& c) {
    const std::u16string name = UnquotedText(columnText);
    c.Column = Resolve(name);
    if (c.Column >= 0) return true;
    if (name.find(u'(') != View::npos)
      return HandOver(u"SQL functions in WHERE clause ('" + name +
                          u"') are not supported by the in-place filter -- this should have been routed to the "
                          u"analytical engine. Please report this as a bug.",
                      columnText);
    return NotAColumn(columnText, name, u"Column '" + name + u"' in WHERE clause not found.");
  }

  bool ParseCondition(Span piece) {
    InPlaceSqlCondition c;
    const std::u16string upper = Utf16ToUpper(piece.text);
    const bool isNotNull = EndsWith(upper, u"IS NOT NULL");
    const size_t wordsEnd = isNotNull ? upper.size() - 11 : upper.size();
    if (!RefuseUnsupportedWords(piece, wordsEnd, {u"OR", u"NOT", u"BETWEEN"})) return false;
    if (isNotNull || EndsWith(upper, u"IS NULL")) {
      c.op = isNotNull ? InPlaceSqlOp::IsNotNull : InPlaceSqlOp::IsNull;
      c.Operator = isNotNull ? u"IS NOT NULL" : u"IS NULL";
      if (!ResolveConditionColumn(TrimSpaces(piece.text.substr(0, upper.size() - (isNotNull ? 11 : 7))), c))
        return false;
      out_.Conditions.push_back(std::move(c));
      return true;
    }
    struct OperatorForm {
      View text;
      InPlaceSqlOp op;
      const char16_t* name;
    };
    static const OperatorForm kForms[] = {
        {u" LIKE ", InPlaceSqlOp::Like, u"LIKE"}, {u" IN ", InPlaceSqlOp::In, u"IN"},
        {u" IN(", InPlaceSqlOp::In, u"IN"},       {u"!=", InPlaceSqlOp::NotEqual, u"!="},
        {u"<>", InPlaceSqlOp::NotEqual, u"!="},   {u"<=", InPlaceSqlOp::LessEqual, u"<="},
        {u">=", InPlaceSqlOp::GreaterEqual, u">="}, {u"=", InPlaceSqlOp::Equal, u"="},
        {u"<", InPlaceSqlOp::Less, u"<"},         {u">", InPlaceSqlOp::Greater, u">"}};
    QuoteState quotes;
    size_t at = View::npos, length = 0;
    for (size_t i = 0; i < upper.size() && at == View::npos; ++i) {
      if (!quotes.Step(upper[i])) continue;
      for (const OperatorForm& f : kForms) {
        if (View(upper).substr(i, f.text.size()) != f.text) continue;
        at = i;
        // " IN(" keeps its "(" in the value.
        length = f.text == View(u" IN(") ? 3 : f.text.size();
        c.op = f.op;
        c.Operator = f.name;
        break;
      }
    }
    if (at == View::npos)
      return FailAtText(u"Syntax error: invalid condition '" + std::u16string(piece.text) + u"'", piece.text);
    const View columnText = TrimSpaces(piece.text.substr(0, at));
    const View valueText = TrimSpaces(piece.text.substr(at + length));
    if (!ResolveConditionColumn(columnText, c)) return false;
    if (c.op == InPlaceSqlOp::In) {
      if (valueText.size() < 2 || valueText.front() != u'(' || valueText.back() != u')')
        return FailAtText(u"Syntax error: IN list must be enclosed in parentheses.", valueText);
      const View list = valueText.substr(1, valueText.size() - 2);
      for (size_t start = 0; start <= list.size();) {
        size_t comma = start;
        for (QuoteState inList; comma < list.size(); ++comma)
          if (inList.Step(list[comma]) && list[comma] == u',') break;  // a quoted comma is the value's
        const View member = TrimSpaces(list.substr(start, comma - start));
        if (member.empty()) break;
        // IN compares texts here; the engine reads such a member as the number it writes.
        if (IsExponentNumber(member))
          return HandOver(u"Syntax error: numbers with an exponent in an IN list are read by the engine.", member);
        c.InValues.push_back(UnquotedText(member));
        c.loweredInValues.push_back(Utf16ToLower(c.InValues.back()));
        start = comma + 1;
      }
      out_.Conditions.push_back(std::move(c));
      return true;
    }
    const bool quoted = IsQuotedLiteral(valueText);
    c.Value = UnquotedText(valueText);
    // An unquoted word that names a column compares two columns: the engine's work.
    if (!quoted && !IsNumericText(c.Value) && Resolve(c.Value) >= 0)
      return HandOver(u"Syntax error: comparing two columns is not supported by the in-place filter.", valueText);
    c.loweredValue = Utf16ToLower(c.Value);
    c.Numeric = !quoted && (IsNumericText(c.Value) || IsExponentNumber(c.Value)) ? 1 : 0;
    const bool ordered = c.op == InPlaceSqlOp::Less || c.op == InPlaceSqlOp::Greater ||
                         c.op == InPlaceSqlOp::LessEqual || c.op == InPlaceSqlOp::GreaterEqual;
    if (!quoted && !c.Numeric && ordered)
      return FailAtText(u"Invalid numeric literal '" + c.Value + u"' for comparison operator " + c.Operator,
                        valueText);
    if (c.Numeric) c.number = ReadNumericText(c.Value);
    if (c.op == InPlaceSqlOp::Like) c.like = CompileLikePattern(c.Value);
    out_.Conditions.push_back(std::move(c));
    return true;
  }

  bool ParseWhere() {
    for (const Span& piece : SplitConditions())
      if (!ParseCondition(piece)) return false;
    return true;
  }

  bool ParseOrderBy() {
    View text = clause_[kOrderBy].text;
    const std::u16string upper = Utf16ToUpper(text);
    if (EndsWith(upper, u" DESC")) {
      out_.OrderAscending = 0;
      text = TrimSpaces(text.substr(0, text.size() - 5));
    } else if (EndsWith(upper, u" ASC")) {
      text = TrimSpaces(text.substr(0, text.size() - 4));
    }
    const std::u16string name = UnquotedText(text);
    out_.OrderColumn = Resolve(name);
    if (out_.OrderColumn >= 0) return true;
    std::u16string message = u"Column '" + name + u"' in ORDER BY clause not found.";
    if (!IsQuotedLiteral(text) && !IsPlainName(text)) return HandOver(std::move(message), text);
    return FailAtText(message + Suggestion(name), text);
  }

  bool ParseLimit() {
    const Span limit = clause_[kLimit];
    if (!RefuseUnsupportedWords(limit, limit.text.size(), {u"OFFSET"})) return false;
    out_.Limit = std::max<int64_t>(0, ReadLimitNumber(limit.text));
    return true;
  }

 public:
  // Leading spaces and tabs, an optional sign, then digits (after "$" hexadecimal, after "%"
  // binary) up to the first other character; no digits give 0.
  static int64_t ReadLimitNumber(View text) { return LeadingInt(text); }

 private:
  const std::vector<std::u16string>& header_;
  std::vector<std::u16string> lowerHeader_;
  std::vector<std::u16string> lowerNames_;  // the columns' names where the header cells say more
  View query_;
  std::u16string upper_;
  InPlaceSqlQuery& out_;
  InPlaceSqlError& error_;
  Span clause_[kClauses];
  bool seen_[kClauses] = {false, false, false, false};
  Clause last_ = kSelect;
};

}  // namespace

int64_t LevenshteinDistance(std::u16string_view a, std::u16string_view b) {
  if (a.empty()) return int64_t(b.size());
  if (b.empty()) return int64_t(a.size());
  const std::u16string x = Utf16ToLower(a), y = Utf16ToLower(b);
  std::vector<int64_t> previous(y.size() + 1), row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) previous[j] = int64_t(j);
  for (size_t i = 1; i <= x.size(); ++i) {
    row[0] = int64_t(i);
    for (size_t j = 1; j <= y.size(); ++j)
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
    std::swap(previous, row);
  }
  return previous[y.size()];
}

int64_t LevenshteinDistanceUpTo(std::u16string_view a, std::u16string_view b, int64_t limit) {
  limit = std::max<int64_t>(0, limit);
  const int64_t n = int64_t(a.size()), m = int64_t(b.size());
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  if (n == 0 || m == 0) return std::max(n, m);
  const std::u16string x = Utf16ToLower(a), y = Utf16ToLower(b);
  // band[d] holds the cell of column j = i + d - limit of row i; cells off the table are "far".
  const int64_t width = 2 * limit + 1, far = limit + 1;
  std::vector<int64_t> previous(size_t(width), far), row(size_t(width), far);
  for (int64_t d = limit; d < width && d - limit <= m; ++d) previous[size_t(d)] = d - limit;  // row 0
  for (int64_t i = 1; i <= n; ++i) {
    int64_t best = far;
    for (int64_t d = 0; d < width; ++d) {
      const int64_t j = i + d - limit;
      int64_t v = far;
      if (j == 0) {
        v = std::min(i, far);
      } else if (j > 0 && j <= m) {
        const int64_t up = d + 1 < width ? previous[size_t(d + 1)] + 1 : far;
        const int64_t left = d > 0 ? row[size_t(d - 1)] + 1 : far;
        const int64_t diagonal = previous[size_t(d)] + (x[size_t(i - 1)] == y[size_t(j - 1)] ? 0 : 1);
        v = std::min({up, left, diagonal, far});
      }
      row[size_t(d)] = v;
      best = std::min(best, v);
    }
    if (best >= far) return far;
    std::swap(previous, row);
  }
  return std::min(previous[size_t(m - n + limit)], far);
}

bool ParseInPlaceSqlText(const std::vector<std::u16string>& header, std::u16string_view query, InPlaceSqlQuery& out,
                         InPlaceSqlError& error, const std::vector<std::u16string>& names) {
  out = InPlaceSqlQuery{};
  error = InPlaceSqlError{};
  // A closing ";" and trailing spaces are no part of the last clause.
  // Comments read as the engine reads them: as spaces (so every position stays where it was typed).
  size_t unterminated = std::u16string::npos;
  std::u16string text = BlankSqlComments(query, &unterminated);
  // Line breaks and tabs between words separate them as spaces do (a query of several lines).
  QuoteState quotes;
  for (char16_t& c : text)
    if (quotes.Step(c) && (c == u'\n' || c == u'\r' || c == u'\t')) c = u' ';
  if (unterminated != std::u16string::npos) {
    error.message = u"Syntax error: unterminated /* comment.";
    error.position = int64_t(unterminated) + 1;
    error.length = 2;
    return false;
  }
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u';')) --end;
  return Parser(header, names, View(text).substr(0, end), out, error).Run();
}

bool ParseInPlaceSqlQuery(EditorSession* s, std::u16string_view query, InPlaceSqlQuery& out, InPlaceSqlError& error) {
  out = InPlaceSqlQuery{};
  error = InPlaceSqlError{};
  if (!s) return error.message = u"No active session.", false;
  if (!TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return error.message = u"CSV mode not active.", false;
  std::vector<std::u16string> header;
  const int64_t columns = GetCsvColumnCount(s, 0);
  header.reserve(size_t(columns));
  for (int64_t c = 0; c < columns; ++c) header.push_back(GetCsvCellText(s, 0, c));
  const auto& names = G_InPlaceSqlViewSlots.recordGridColumnNames;
  return ParseInPlaceSqlText(header, query, out, error, names ? names(s) : std::vector<std::u16string>{});
}
