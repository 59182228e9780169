// The SQL tokenizer and its colours; see sql_tokenizer.h.
#include "sql/bar/sql_tokenizer.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"

namespace {

// Splits SQL into classified tokens and maps each class to a colour. ScanUnit holds all the
// lexical rules and reads one unit at a time without carrying state from one unit to the next.
// TokenizeSql loops it over the whole text, while RetokenizeSql restarts it near an edit and
// reuses old tokens once the scans line up. Both build the word table first, because ScanUnit
// looks names up in it.
constexpr std::u16string_view kKeywords =
    u"select,from,where,join,inner,left,right,full,outer,cross,natural,on,using,group,by,order,having,limit,"
    u"offset,as,and,or,not,in,is,null,like,ilike,similar,to,between,exists,case,when,then,else,end,union,all,"
    u"intersect,except,distinct,asc,desc,nulls,first,last,true,false,create,table,view,drop,insert,into,values,"
    u"update,set,delete,with,recursive,window,partition,over,filter,cast,collate,pragma";
constexpr std::u16string_view kFunctions =
    u"count,sum,avg,min,max,coalesce,nullif,round,abs,floor,ceil,ceiling,lower,upper,trim,ltrim,rtrim,substr,"
    u"substring,length,len,concat,replace,regexp_match,regexp_replace,date,time,now,strftime,strptime,date_trunc,"
    u"date_add,date_sub,date_diff,age,row_number,rank,dense_rank,ntile,lag,lead,first_value,last_value,nth_value,"
    u"read_csv,read_csv_auto,read_parquet,read_json,read_json_auto";

// Maps a lower-case word to its token class; ScanUnit lowers each word before the lookup, so
// entries added to the lists must be lower case.
std::unordered_map<std::u16string, int> g_words;
size_t g_keywords = 0, g_functions = 0;
bool g_built = false;

size_t AddWords(std::u16string_view list, int tokenClass) {
  size_t added = 0;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(u',', at);
    if (comma == std::u16string_view::npos) comma = list.size();
    // Empty pieces are skipped, and emplace leaves an existing word alone: a word in both lists
    // would stay a keyword, as those are added first, and would not count as a function.
    if (comma > at && g_words.emplace(std::u16string(list.substr(at, comma - at)), tokenClass).second) ++added;
    at = comma + 1;
  }
  return added;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Every unit from 128 up counts as part of a word, so accented names and surrogate pairs are never
// split.
bool IsWordChar(char16_t c) {
  return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 128;
}
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

}  // namespace

void InitSqlWordTables() {
  // A plain flag without a lock: the first call must finish before another thread calls in.
  if (g_built) return;
  g_keywords = AddWords(kKeywords, kSqlTokenKeyword);
  g_functions = AddWords(kFunctions, kSqlTokenFunction);
  g_built = true;
}

// Both counts are 0 until InitSqlWordTables has run.
size_t SqlKeywordCount() { return g_keywords; }
size_t SqlFunctionCount() { return g_functions; }

namespace {

// One unit of the scan at p (p < text.size()): a blank, a token (then *token is set and true
// answered in *hasToken) or a plain name. Answers where the next unit starts. A unit reads at most
// the one unit past its end, so a scan restarted at a token's end goes on as the whole scan did.
size_t ScanUnit(std::u16string_view text, size_t p, std::u16string& word, SqlToken& token, bool& hasToken) {
  const size_t n = text.size();
  hasToken = true;
  const auto make = [&](size_t end, int tokenClass) {
    token = SqlToken{int64_t(p), int64_t(end - p), tokenClass};
    return end;
  };
  const char16_t c = text[p];
  // 0 stands in at the end of the text, so the two-character tests below fail there without bounds
  // checks of their own.
  const char16_t next = p + 1 < n ? text[p + 1] : 0;
  if (IsSpace(c)) {
    hasToken = false;
    return p + 1;
  }
  if (c == u'-' && next == u'-') {
    size_t e = p + 2;
    while (e < n && text[e] != u'\n' && text[e] != u'\r') ++e;
    return make(e, kSqlTokenComment);
  }
  if (c == u'/' && next == u'*') {
    const size_t close = text.find(u"*/", p + 2);
    return make(close == std::u16string_view::npos ? n : close + 2, kSqlTokenComment);
  }
  if (c == u'\'' || c == u'"') {
    size_t e = p + 1;
    while (e < n) {
      if (text[e] != c) { ++e; continue; }
      // A doubled quote is part of the text: 'it''s' is one token of 7 units. Without a closing
      // quote the token reaches the end.
      if (e + 1 < n && text[e + 1] == c) { e += 2; continue; }
      ++e;
      break;
    }
    return make(std::min(e, n), kSqlTokenQuoted);
  }
  if (IsDigit(c) || (c == u'.' && IsDigit(next))) {
    bool point = c == u'.';
    size_t e = p + 1;
    // Only one point is taken, so "1.5.2" becomes the numbers "1.5" and ".2".
    while (e < n && (IsDigit(text[e]) || (text[e] == u'.' && !point))) {
      if (text[e] == u'.') point = true;
      ++e;
    }
    return make(e, kSqlTokenNumber);
  }
  if (IsWordChar(c)) {
    size_t e = p;
    word.clear();
    while (e < n && IsWordChar(text[e])) word.push_back(Lower(text[e++]));
    const auto found = g_words.find(word);
    // A plain name is still passed over whole, so "selection" is not coloured for the "select" it
    // begins with.
    if (found == g_words.end()) {
      hasToken = false;
      return e;
    }
    return make(e, found->second);
  }
  // Any other character, brackets and commas included, becomes an operator of one unit. Every
  // branch thus moves forward by at least one, which is what ends the scanning loops.
  const bool pair = (c == u'<' && (next == u'=' || next == u'>')) || (c == u'>' && next == u'=') ||
                    (c == u'!' && next == u'=') || (c == u'|' && next == u'|');
  return make(p + (pair ? 2 : 1), kSqlTokenOperator);
}

}  // namespace

void TokenizeSql(std::u16string_view text, std::vector<SqlToken>& tokens) {
  tokens.clear();
  InitSqlWordTables();
  std::u16string word;
  SqlToken token;
  bool hasToken = false;
  for (size_t p = 0; p < text.size();) {
    p = ScanUnit(text, p, word, token, hasToken);
    if (hasToken) tokens.push_back(token);
  }
}

// Works from the common head and tail of the two texts. From "a = 1 or b" to "a = 12 or b" the
// head is 5 and the tail 5: "=" is kept, the scan restarts at 3 and reads "12" up to 6. That is 5
// in the old text, where "1" ended, so "or" is reused, moved from 6 to 7.
void RetokenizeSql(std::u16string_view before, std::u16string_view after, std::vector<SqlToken>& tokens) {
  InitSqlWordTables();
  const size_t shorter = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  if (head == before.size() && head == after.size()) return;
  // The tail may not overlap the head: "aa" to "aaa" has head 2 and therefore tail 0.
  size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  // The tokens ending before the first difference stay (their scan read no further than one
  // unit past their end, still before it); the scan restarts at the last one's end.
  const auto kept = std::lower_bound(tokens.begin(), tokens.end(), int64_t(head),
                                     [](const SqlToken& t, int64_t at) { return t.start + t.length < at; });
  // A token ending exactly at the difference is not kept, since it may grow, as "sel" does into
  // "select". The binary search relies on tokens being in order and not overlapping.
  size_t old = size_t(kept - tokens.begin());
  size_t p = old ? size_t(tokens[old - 1].start + tokens[old - 1].length) : 0;
  // The old tokens are copied out before the erase because the rescan appends to the same vector.
  std::vector<SqlToken> rest(tokens.begin() + std::ptrdiff_t(old), tokens.end());
  tokens.erase(kept, tokens.end());
  const int64_t delta = int64_t(after.size()) - int64_t(before.size());
  const size_t sameFrom = after.size() - tail;  // after[sameFrom..] == before[sameFrom - delta..]
  std::u16string word;
  SqlToken token;
  bool hasToken = false;
  size_t next = 0;  // into rest
  while (p < after.size()) {
    p = ScanUnit(after, p, word, token, hasToken);
    if (hasToken) tokens.push_back(token);
    if (p < sameFrom) continue;
    // In the common tail: where the old scan had a unit boundary too, both scans go on alike.
    const int64_t inBefore = int64_t(p) - delta;
    while (next < rest.size() && rest[next].start < inBefore) ++next;
    // Only token edges prove an old boundary, as blanks and plain names left no record. Missing
    // one merely prolongs the scan; if none matches, as after an opened quote, it runs to the end
    // of the text.
    const bool boundary = (next < rest.size() && rest[next].start == inBefore) ||
                          (next > 0 && rest[next - 1].start + rest[next - 1].length == inBefore);
    if (!boundary) continue;
    // The remaining tokens keep length and class and move by the change in text length, which is
    // negative after a deletion.
    for (size_t i = next; i < rest.size(); ++i) tokens.push_back(SqlToken{rest[i].start + delta, rest[i].length, rest[i].tokenClass});
    return;
  }
}

int SqlTokenColor(int tokenClass, const ThemeConfig& theme) {
  // A background of 0 selects the dark palette before any luminance is computed.
  const bool light = theme.BgColor != 0 && ColorLuminance(theme.BgColor) >= 140;
  switch (tokenClass) {
    case kSqlTokenKeyword: return light ? Rgb(166, 38, 164) : Rgb(198, 120, 221);
    case kSqlTokenFunction: return light ? Rgb(64, 120, 242) : Rgb(111, 180, 255);
    case kSqlTokenQuoted: return light ? Rgb(80, 161, 79) : Rgb(152, 195, 121);
    case kSqlTokenNumber: return light ? Rgb(152, 104, 1) : Rgb(229, 192, 123);
    case kSqlTokenComment: return light ? Rgb(160, 161, 167) : Rgb(127, 132, 142);
    case kSqlTokenOperator: return light ? Rgb(1, 132, 188) : Rgb(86, 182, 194);
    default: return int(theme.CommandPaletteInputTextColor);
  }
}
