// Text steps of the SQL runner's scans; see sql_query_text.h.
#include "sql/run/sql_query_text.h"

#include "core/text/ascii_text.h"

namespace {

bool IsNameChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 0x80;
}

// Walks the quote state as the blanking scan does: a single quote counts outside double-quoted
// parts, a double quote outside single-quoted parts.
template <typename Visit>
void WalkQuotes(std::u16string_view query, Visit visit) {
  bool inSingle = false, inDouble = false;
  for (size_t i = 0; i < query.size(); ++i) {
    const char16_t c = query[i];
    if (c == u'\'' && !inDouble) {
      inSingle = !inSingle;
      visit(i, true);
    } else if (c == u'"' && !inSingle) {
      inDouble = !inDouble;
      visit(i, true);
    } else {
      visit(i, inSingle || inDouble);
    }
  }
}

}  // namespace

std::u16string NormalizeSqlWhitespace(std::u16string_view query) {
  std::u16string out(query);
  WalkQuotes(query, [&](size_t i, bool quoted) {
    if (!quoted && (out[i] == u'\r' || out[i] == u'\n' || out[i] == u'\t')) out[i] = u' ';
  });
  return out;
}

std::vector<bool> QuotedMask(std::u16string_view query) {
  std::vector<bool> mask(query.size(), false);
  WalkQuotes(query, [&](size_t i, bool quoted) { mask[i] = quoted; });
  return mask;
}

size_t FindSqlWord(std::u16string_view upper, std::u16string_view word, size_t from) {
  for (size_t p = upper.find(word, from); p != std::u16string_view::npos; p = upper.find(word, p + 1)) {
    const size_t after = p + word.size();
    if (p > 0 && IsNameChar(upper[p - 1])) continue;
    if (after >= upper.size() || upper[after] != u' ') continue;
    return p;
  }
  return std::u16string_view::npos;
}

std::u16string TrimSqlQuery(std::u16string_view query) {
  // Line breaks and tabs at the end go too, so a query pasted with its final newline still loses
  // its ";"; at the start only spaces go, as error positions count from the query's start.
  auto trimEnd = [](std::u16string_view t) {
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n')) t.remove_suffix(1);
    return t;
  };
  std::u16string_view q = trimEnd(TrimBlanks(query));
  while (!q.empty() && q.back() == u';') q = trimEnd(TrimBlanks(q.substr(0, q.size() - 1)));
  return std::u16string(q);
}
