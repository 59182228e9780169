// SQL read as text; see sql_text_scan.h.
#include "sql/run/sql_text_scan.h"

#include "core/text/ascii_text.h"

namespace {

// Reads SQL and engine messages character by character, keeping nothing between calls. The
// blanking functions return copies of the same length, so an offset found in a blanked copy is
// valid in the original; SqlLikeAsIlike is built on that. QuoteState decides what counts as quoted
// wherever quotes matter, while the word, phrase and call searches know nothing of quotes and need
// text that is already blanked and upper-cased. For error messages, SqlErrorForUserQuery rewrites
// the wording, and LocateSqlErrorInQuery finds the place in the query, with
// CaretThroughContextLine translating the caret.
constexpr size_t npos = std::u16string_view::npos;

// The characters that join a keyword to its neighbours. Lower-case letters do not: the text
// searched is upper-cased by the caller.
bool BlocksBoundary(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The quote flags shared by the scanners: a single quote counts outside double-quoted parts, a
// double quote outside single-quoted parts.
struct QuoteState {
  bool inSingle = false;
  bool inDouble = false;
  // Feeds one character; true when it is a quote that changed the state.
  bool Feed(char16_t c) {
    // The other kind of quote inside a quoted part is plain text: Feed answers false and Inside
    // stays true. A doubled quote closes and reopens at once, so the text after it still counts as
    // quoted.
    if (c == u'\'' && !inDouble) {
      inSingle = !inSingle;
      return true;
    }
    if (c == u'"' && !inSingle) {
      inDouble = !inDouble;
      return true;
    }
    return false;
  }
  bool Inside() const { return inSingle || inDouble; }
};

// Start of line `number` (counted from 1) of text, or npos when the text has fewer lines.
size_t LineStart(std::u16string_view text, long number) {
  size_t start = 0;
  for (long line = 1; line < number; ++line) {
    const size_t lf = text.find(u'\n', start);
    if (lf == npos) return npos;
    start = lf + 1;
  }
  return start;
}

// The engine prints the failing line as "LINE <n>: <text>" above the caret line, cut to a window
// with "..." at a cut end. Answers the caret's position in the query (from 1); 0 when the context
// line's text is not found in the query; -1 when the line above the caret is no context line.
int CaretThroughContextLine(std::u16string_view query, std::u16string_view errorText, size_t caretLineStart,
                            size_t caretColumn0) {
  if (caretLineStart == 0) return -1;
  size_t contextEnd = caretLineStart - 1;  // the LF (or CR) ending the context line
  // For a CR LF break the end moves back onto the CR, so neither character is left in the context
  // text, where it would spoil the search in the query.
  if (contextEnd > 0 && errorText[contextEnd] == u'\n' && errorText[contextEnd - 1] == u'\r') --contextEnd;
  size_t contextStart = contextEnd;
  while (contextStart > 0 && errorText[contextStart - 1] != u'\n' && errorText[contextStart - 1] != u'\r') {
    --contextStart;
  }
  std::u16string_view context = errorText.substr(contextStart, contextEnd - contextStart);
  if (context.substr(0, 5) != u"LINE ") return -1;
  size_t p = 5;
  long lineNumber = 0;
  while (p < context.size() && IsDigit(context[p]) && lineNumber < 1000000000) lineNumber = lineNumber * 10 + (context[p++] - u'0');
  if (p == 5 || context.substr(p, 2) != u": ") return -1;
  size_t prefix = p + 2;
  if (caretColumn0 < prefix) return 0;
  size_t offsetInShown = caretColumn0 - prefix;
  std::u16string_view shown = context.substr(prefix);
  if (shown.substr(0, 3) == u"...") {
    // The leading dots are not in the query, so they leave both the text and the offset; a caret
    // under the dots themselves has no place to point at.
    shown.remove_prefix(3);
    if (offsetInShown < 3) return 0;
    offsetInShown -= 3;
  }
  if (shown.size() >= 3 && shown.substr(shown.size() - 3) == u"...") shown.remove_suffix(3);

  const size_t lineStart = LineStart(query, lineNumber);
  if (lineStart == npos) return 0;
  size_t lineEnd = query.find(u'\n', lineStart);
  if (lineEnd == npos) lineEnd = query.size();
  const size_t found = query.substr(lineStart, lineEnd - lineStart).find(shown);
  if (found == npos) return 0;
  const size_t position = lineStart + found + offsetInShown + 1;
  // A caret just past the query's last character has nothing to mark and gives 0.
  return position <= query.size() ? static_cast<int>(position) : 0;
}

}  // namespace

// Comments are not recognised here, so an apostrophe in one would open a quoted part; run
// BlankSqlComments first where comments may occur. Line breaks become spaces because FindSqlPhrase
// accepts only spaces between words.
std::u16string BlankSqlLiterals(std::u16string_view query) {
  std::u16string out(query);
  QuoteState quotes;
  for (char16_t& c : out) {
    if (quotes.Feed(c)) continue;
    if (quotes.Inside() || c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
  }
  return out;
}

std::u16string BlankSqlComments(std::u16string_view query, size_t* unterminatedAt) {
  std::u16string out(query);
  if (unterminatedAt) *unterminatedAt = npos;
  QuoteState quotes;
  for (size_t i = 0; i < out.size(); ++i) {
    // Quotes are tested before comment marks, so '--' in a string stays. The comment loops below
    // never feed quotes, so an apostrophe in a comment opens nothing.
    if (quotes.Feed(out[i]) || quotes.Inside()) continue;
    const bool line = out.compare(i, 2, u"--") == 0;
    if (!line && out.compare(i, 2, u"/*") != 0) continue;
    const size_t start = i;
    if (line) {
      while (i < out.size() && out[i] != u'\n' && out[i] != u'\r') out[i++] = u' ';
      // Steps back because the for loop adds one; the line break is then read as an ordinary
      // character.
      --i;
      continue;
    }
    int depth = 0;
    while (i < out.size()) {
      if (out.compare(i, 2, u"/*") == 0) {
        ++depth;
        out[i] = out[i + 1] = u' ';
        i += 2;
      } else if (out.compare(i, 2, u"*/") == 0) {
        out[i] = out[i + 1] = u' ';
        i += 2;
        if (--depth == 0) break;
      } else {
        if (out[i] != u'\n' && out[i] != u'\r') out[i] = u' ';
        ++i;
      }
    }
    if (depth > 0 && unterminatedAt && *unterminatedAt == npos) *unterminatedAt = start;
    --i;
  }
  return out;
}

std::u16string SqlErrorForUserQuery(std::u16string_view errorText, std::u16string_view table) {
  // The lines, without a context line and the caret line below it.
  std::u16string kept;
  bool skipCaret = false;
  for (size_t start = 0; start <= errorText.size();) {
    size_t end = errorText.find(u'\n', start);
    if (end == npos) end = errorText.size();
    std::u16string_view line = errorText.substr(start, end - start);
    start = end + 1;
    const std::u16string_view bare = TrimBlanks(line);
    const bool context = line.substr(0, 5) == u"LINE " && line.find(u": ") != npos;
    const bool caret = skipCaret && !bare.empty() && bare.find_first_not_of(u'^') == npos;
    // Set after `caret` is worked out, so it holds for the very next line only; a row of "^"
    // anywhere else stays in the message.
    skipCaret = context;
    if (context || caret) continue;
    if (!kept.empty() || !bare.empty()) kept.append(line).push_back(u'\n');
    if (end == errorText.size()) break;
  }
  while (!kept.empty() && (kept.back() == u'\n' || kept.back() == u'\r' || kept.back() == u' ')) kept.pop_back();
  // Source expressions: the call's name, its parenthesised arguments (quotes respected).
  std::u16string out;
  // The opening parenthesis is part of each name, so "read_csv(" cannot match "read_csv_auto(". In
  // read_csv('a(1).csv') the quoted parentheses are not counted, and the whole call becomes
  // `table`.
  for (size_t i = 0; i < kept.size();) {
    size_t name = npos;
    for (std::u16string_view call : {u"read_csv(", u"read_parquet(", u"read_json(", u"read_csv_auto("})
      if (std::u16string_view(kept).substr(i, call.size()) == call) name = call.size();
    if (name == npos) {
      out += kept[i++];
      continue;
    }
    size_t j = i + name;
    int depth = 1;
    QuoteState quotes;
    for (; j < kept.size() && depth > 0; ++j) {
      if (quotes.Feed(kept[j]) || quotes.Inside()) continue;
      if (kept[j] == u'(') ++depth;
      else if (kept[j] == u')') --depth;
    }
    if (depth > 0) {  // no end: left as it is
      out.append(kept, i, npos);
      break;
    }
    out += table;
    i = j;
  }
  return out;
}

int ContainsSqlWord(std::u16string_view text, std::u16string_view word) {
  // An empty word would be found at every position.
  if (word.empty()) return 0;
  for (size_t p = text.find(word); p != npos; p = text.find(word, p + 1)) {
    const size_t after = p + word.size();
    if (p > 0 && BlocksBoundary(text[p - 1])) continue;
    if (after < text.size() && BlocksBoundary(text[after])) continue;
    return 1;
  }
  return 0;
}

size_t FindSqlPhrase(std::u16string_view text, std::u16string_view phrase, size_t from, size_t* length) {
  // The search jumps to the phrase's first word together with its leading space, hence the find
  // from 1: " GROUP" for " GROUP BY ". In "  GROUP   BY " the match starts at 1, not 0, and its
  // length is 12, since the last space of the phrase takes in the whole run.
  for (size_t p = text.find(phrase.substr(0, phrase.find(u' ', 1)), from); p != npos;
       p = text.find(phrase.substr(0, phrase.find(u' ', 1)), p + 1)) {
    size_t t = p, k = 0;
    while (k < phrase.size() && t < text.size()) {
      if (phrase[k] == u' ') {
        if (text[t] != u' ') break;
        while (t < text.size() && text[t] == u' ') ++t;
        ++k;
      } else if (text[t] == phrase[k]) {
        ++t, ++k;
      } else {
        break;
      }
    }
    if (k < phrase.size()) continue;
    if (length) *length = t - p;
    return p;
  }
  return npos;
}

std::u16string SqlLikeAsIlike(std::u16string_view statement) {
  // Comments are blanked before literals, and every step must keep the length, because offsets in
  // `words` cut `statement`.
  const std::u16string words = AsciiUpperCopy(BlankSqlLiterals(BlankSqlComments(statement)));
  std::u16string out;
  out.reserve(statement.size() + 8);
  size_t copied = 0;
  for (size_t p = words.find(u"LIKE"); p != npos; p = words.find(u"LIKE", p + 4)) {
    if (p > 0 && BlocksBoundary(words[p - 1])) continue;
    if (p + 4 < words.size() && BlocksBoundary(words[p + 4])) continue;
    out.append(statement.substr(copied, p - copied));
    out += u'I';
    // The original word is copied with the next piece, its case untouched: "a like 'x'" becomes "a
    // Ilike 'x'".
    copied = p;
  }
  out.append(statement.substr(copied));
  return out;
}

int ContainsSqlCall(std::u16string_view text, std::u16string_view name) {
  if (name.empty()) return 0;
  for (size_t p = text.find(name); p != npos; p = text.find(name, p + 1)) {
    if (p > 0 && BlocksBoundary(text[p - 1])) continue;
    // Anything but blanks before the parenthesis fails, so COUNT matches "COUNT (" but not
    // "COUNT_X(".
    size_t q = p + name.size();
    while (q < text.size() && (text[q] == u' ' || text[q] == u'\t')) ++q;
    if (q < text.size() && text[q] == u'(') return 1;
  }
  return 0;
}

void SplitSqlListTopLevel(std::u16string_view text, std::vector<std::u16string>& items) {
  items.clear();
  QuoteState quotes;
  int depth = 0;
  size_t itemStart = 0;
  auto take = [&](size_t end) {
    const std::u16string_view item = TrimBlanks(text.substr(itemStart, end - itemStart));
    // Empty items vanish: "a,,b" gives two, while "a, f(b, c), 'x,y'" gives three.
    if (!item.empty()) items.emplace_back(item);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (quotes.Feed(c) || quotes.Inside()) continue;
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      // A stray ")" must not take the depth below 0, or no later comma would split at the top
      // level.
      if (depth > 0) --depth;
    } else if (c == u',' && depth == 0) {
      take(i);
      itemStart = i + 1;
    }
  }
  take(text.size());
}

std::u16string UnquoteSqlName(std::u16string_view text) {
  std::u16string flat(text);
  for (char16_t& c : flat) {
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  }
  std::u16string_view name = TrimBlanks(flat);
  // The size test keeps a lone quote from counting as its own pair. Doubled quotes inside the name
  // are left as they are.
  if (name.size() >= 2 && ((name.front() == u'"' && name.back() == u'"') || (name.front() == u'\'' && name.back() == u'\''))) {
    name = TrimBlanks(name.substr(1, name.size() - 2));
  }
  return std::u16string(name);
}

void LocateSqlErrorInQuery(std::u16string_view query, std::u16string_view errorText, int& position, int& length) {
  position = 0;
  length = 0;
  if (query.empty() || errorText.empty()) return;

  // A name the message quotes, where the query has it.
  const size_t open = errorText.find(u'"');
  // Only the first quoted name is tried, with its case as written. For "foo" and the query SELECT
  // foo, the answer is position 8, length 3; a name the query lacks falls through to the caret.
  if (open != npos) {
    const size_t close = errorText.find(u'"', open + 1);
    if (close != npos && close > open + 1) {
      const std::u16string_view name = errorText.substr(open + 1, close - open - 1);
      const size_t found = query.find(name);
      if (found != npos) {
        position = static_cast<int>(found + 1);
        length = static_cast<int>(name.size());
        return;
      }
    }
  }

  // The caret marker under the failing character.
  const size_t caret = errorText.find(u'^');
  if (caret == npos) return;
  size_t lineStart = caret;
  while (lineStart > 0 && errorText[lineStart - 1] != u'\n' && errorText[lineStart - 1] != u'\r') --lineStart;
  const size_t column0 = caret - lineStart;
  int at = CaretThroughContextLine(query, errorText, lineStart, column0);
  // A bare caret line: its column is the query's column.
  if (at < 0) at = column0 + 1 <= query.size() ? static_cast<int>(column0 + 1) : 0;
  if (at > 0) {
    position = at;
    length = 1;
  }
}
