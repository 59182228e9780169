// The SQL tokenizer and its colours; see sql_tokenizer.h.
#include "logtools/sqlbar/sql_tokenizer.h"

#include <string>
#include <unordered_map>

#include "core/document/settings_record.h"
#include "core/document/theme_colors.h"

namespace {

// Splits SQL text into classed spans and gives each class a colour for light or dark themes.
// TokenizeSql walks the text once, choosing a branch from the current character and the one after
// it, and records start and length in UTF-16 units. Words are looked up in a shared table that is
// filled on first use, which must finish before another thread tokenizes. Spaces and unknown words
// yield no token, so the spans can have gaps. The entries below must be lower case without spaces,
// since lookups compare lowered words exactly.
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

std::unordered_map<std::u16string, int> g_words;
size_t g_keywords = 0, g_functions = 0;
bool g_built = false;

size_t AddWords(std::u16string_view list, int tokenClass) {
  size_t added = 0;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(u',', at);
    if (comma == std::u16string_view::npos) comma = list.size();
    // An existing word keeps its first class and is not counted again, so with keywords loaded
    // first a word in both lists would stay a keyword. Empty entries are skipped.
    if (comma > at && g_words.emplace(std::u16string(list.substr(at, comma - at)), tokenClass).second) ++added;
    at = comma + 1;
  }
  return added;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) {
  // Units from 128 up count as word characters, which keeps accented letters and both halves of a
  // surrogate pair inside one word.
  return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 128;
}
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Red sits in the lowest byte: Rgb(1, 2, 3) is 1 + 512 + 196608 = 197121.
int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

}  // namespace

void InitSqlWordTables() {
  // A second fill would find each word present and reset both counts to zero.
  if (g_built) return;
  g_keywords = AddWords(kKeywords, kSqlTokenKeyword);
  g_functions = AddWords(kFunctions, kSqlTokenFunction);
  g_built = true;
}

// Both counts are zero until the tables have been filled.
size_t SqlKeywordCount() { return g_keywords; }
size_t SqlFunctionCount() { return g_functions; }

void TokenizeSql(std::u16string_view text, std::vector<SqlToken>& tokens) {
  tokens.clear();
  InitSqlWordTables();
  const size_t n = text.size();
  size_t p = 0;
  auto add = [&](size_t start, size_t end, int tokenClass) {
    tokens.push_back(SqlToken{int64_t(start), int64_t(end - start), tokenClass});
  };
  std::u16string word;
  while (p < n) {
    const char16_t c = text[p];
    // Zero stands for the end of the text and matches none of the two-character tests.
    const char16_t next = p + 1 < n ? text[p + 1] : 0;
    if (IsSpace(c)) {
      ++p;
    } else if (c == u'-' && next == u'-') {
      // The line break is left out of the comment's span.
      size_t e = p + 2;
      while (e < n && text[e] != u'\n' && text[e] != u'\r') ++e;
      add(p, e, kSqlTokenComment);
      p = e;
    } else if (c == u'/' && next == u'*') {
      const size_t close = text.find(u"*/", p + 2);
      const size_t e = close == std::u16string_view::npos ? n : close + 2;
      add(p, e, kSqlTokenComment);
      p = e;
    } else if (c == u'\'' || c == u'"') {
      size_t e = p + 1;
      while (e < n) {
        if (text[e] != c) { ++e; continue; }
        // A doubled quote is an escaped one and does not end the token: 'it''s' is a single span
        // of 7. Without a closing quote the span reaches the end.
        if (e + 1 < n && text[e + 1] == c) { e += 2; continue; }
        ++e;
        break;
      }
      add(p, std::min(e, n), kSqlTokenQuoted);
      // Tested before words because digits are word characters too. A name such as col1 starts
      // with a letter and so stays whole.
      p = std::min(e, n);
    } else if (IsDigit(c) || (c == u'.' && IsDigit(next))) {
      bool point = c == u'.';
      size_t e = p + 1;
      // Only one point is accepted per number, so 1.2.3 becomes 1.2 and .3.
      while (e < n && (IsDigit(text[e]) || (text[e] == u'.' && !point))) {
        if (text[e] == u'.') point = true;
        ++e;
      }
      add(p, e, kSqlTokenNumber);
      p = e;
    } else if (IsWordChar(c)) {
      size_t e = p;
      word.clear();
      while (e < n && IsWordChar(text[e])) word.push_back(Lower(text[e++]));
      // The whole word must match, so order_id is not coloured as order.
      if (auto found = g_words.find(word); found != g_words.end()) add(p, e, found->second);
      p = e;
    } else {
      // These pairs form one operator; any other character left over, brackets and commas
      // included, becomes a span of one, so the loop always advances.
      const bool pair = (c == u'<' && (next == u'=' || next == u'>')) || (c == u'>' && next == u'=') ||
                        (c == u'!' && next == u'=') || (c == u'|' && next == u'|');
      add(p, p + (pair ? 2 : 1), kSqlTokenOperator);
      p += pair ? 2 : 1;
    }
  }
}

int SqlTokenColor(int tokenClass, const ThemeConfig& theme) {
  // A background of zero counts as dark without measuring its luminance.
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
