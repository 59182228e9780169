// The SQL bar's tokenizer: token bounds and classes, the word tables, and the palette the
// theme's background picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "sql/bar/sql_tokenizer.h"

namespace {

// "text:class" of every token, for readable comparisons.
std::vector<std::string> Tokens(const std::u16string& text) {
  std::vector<SqlToken> tokens;
  TokenizeSql(text, tokens);
  std::vector<std::string> out;
  for (const SqlToken& t : tokens)
    out.push_back(Utf16ToUtf8(text.substr(size_t(t.start), size_t(t.length))) + ":" + std::to_string(t.tokenClass));
  return out;
}

using V = std::vector<std::string>;

TEST(SqlTokenizer, SplitsAQueryIntoClassedTokens) {
  EXPECT_EQ(Tokens(u"SELECT name, COUNT(id), 'abc', 123.45 FROM tab1 WHERE id >= 10 -- comment"),
            (V{"SELECT:101", ",:204", "COUNT:104", "(:204", "):204", ",:204", "'abc':201", ",:204", "123.45:202",
               "FROM:101", "WHERE:101", ">=:204", "10:202", "-- comment:203"}));
  EXPECT_EQ(Tokens(u"count(*)"), (V{"count:104", "(:204", "*:204", "):204"}));
  EXPECT_EQ(Tokens(u"'it''s' 'open"), (V{"'it''s':201", "'open:201"}));
  EXPECT_EQ(Tokens(u"\"count\""), (V{"\"count\":201"}));
  EXPECT_EQ(Tokens(u"1.2.3 .5 .x"), (V{"1.2:202", ".3:202", ".5:202", ".:204"}));
  EXPECT_EQ(Tokens(u"a /* open"), (V{"/* open:203"}));
  EXPECT_EQ(Tokens(u"/* c */x<>y!=z||w<=v"), (V{"/* c */:203", "<>:204", "!=:204", "||:204", "<=:204"}));
  EXPECT_EQ(Tokens(u"LeFt(x) date(y) 12ab"), (V{"LeFt:101", "(:204", "):204", "date:104", "(:204", "):204", "12:202"}));
  EXPECT_EQ(Tokens(u"-- a\nSELECT"), (V{"-- a:203", "SELECT:101"}));
  EXPECT_TRUE(Tokens(u"").empty());
}

TEST(SqlTokenizer, NonAsciiLettersAreWordCharacters) {
  // A Cyrillic name is one plain word (no token); the keyword after it keeps its bounds.
  std::vector<SqlToken> tokens;
  const std::u16string text = u"\u0438\u043c\u044f FROM \u0442\u0430\u0431\u043b";
  TokenizeSql(text, tokens);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].start, 4);
  EXPECT_EQ(tokens[0].length, 4);
  EXPECT_EQ(tokens[0].tokenClass, kSqlTokenKeyword);
}

TEST(SqlTokenizer, WordTablesAreBuiltOnce) {
  for (int i = 0; i < 5; ++i) InitSqlWordTables();
  EXPECT_EQ(SqlKeywordCount(), 68u);
  EXPECT_EQ(SqlFunctionCount(), 49u);
}

TEST(SqlTokenizer, TheBackgroundPicksThePalette) {
  ThemeConfig theme;
  theme.CommandPaletteInputTextColor = 1 + 256 * 2 + 65536 * 3;
  theme.BgColor = 140 + 256 * 140 + 65536 * 140;  // luminance exactly 140: light
  EXPECT_EQ(SqlTokenColor(kSqlTokenKeyword, theme), 166 + 256 * 38 + 65536 * 164);
  theme.BgColor = 139 + 256 * 139 + 65536 * 139;
  EXPECT_EQ(SqlTokenColor(kSqlTokenKeyword, theme), 198 + 256 * 120 + 65536 * 221);
  theme.BgColor = 0;
  EXPECT_EQ(SqlTokenColor(kSqlTokenOperator, theme), 86 + 256 * 182 + 65536 * 194);
  EXPECT_EQ(SqlTokenColor(999, theme), theme.CommandPaletteInputTextColor);
}

}  // namespace

namespace {

bool SameTokens(const std::vector<SqlToken>& a, const std::vector<SqlToken>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].tokenClass != b[i].tokenClass) return false;
  return true;
}

// Rescanning from the tokens of `before` gives exactly the tokens a whole scan of `after` gives.
void ExpectRetokenizedLikeWhole(const std::u16string& before, const std::u16string& after) {
  std::vector<SqlToken> tokens, whole;
  TokenizeSql(before, tokens);
  RetokenizeSql(before, after, tokens);
  TokenizeSql(after, whole);
  EXPECT_TRUE(SameTokens(tokens, whole)) << Utf16ToUtf8(before) << " -> " << Utf16ToUtf8(after);
}

}  // namespace

// Edits that change how far a token reaches: a quote or comment opened or closed far before the
// end, a keyword grown into a name, a number split, an operator pair made or broken.
TEST(SqlTokenizer, RetokenizingAnEditMatchesAWholeScan) {
  const std::u16string base = u"SELECT a, 'x''y' FROM t WHERE b <= 1.5 -- c\nAND d /* e */ || f";
  const struct {
    size_t at, removed;
    std::u16string added;
  } edits[] = {
      {7, 0, u"'"},  {10, 1, u""},   {0, 0, u"/*"}, {62, 0, u"*/"}, {6, 0, u"x"},   {5, 1, u""},
      {34, 1, u""},  {33, 0, u"<"},  {44, 1, u" "}, {36, 0, u"."},  {43, 0, u"\n"}, {0, base.size(), u""},
      {base.size(), 0, u" 'open"}, {12, 3, u"\"q\""}, {58, 0, u"|"}, {52, 2, u""},
  };
  for (const auto& e : edits) {
    std::u16string after = base;
    const size_t at = std::min(e.at, base.size());
    after.replace(at, std::min(e.removed, base.size() - at), e.added);
    ExpectRetokenizedLikeWhole(base, after);
    ExpectRetokenizedLikeWhole(after, base);
  }
  ExpectRetokenizedLikeWhole(u"", u"SELECT 1");
  ExpectRetokenizedLikeWhole(base, base);
}

// Many random keystrokes in a row, each rescanned from the last one's tokens.
TEST(SqlTokenizer, RetokenizingKeystrokesInARowMatchesWholeScans) {
  const std::u16string alphabet = u"aZ_9.'\"-/*\n <=>!|(),x\u0416";
  std::u16string text = u"SELECT sum(amount) AS 'total', 42.5 * count(*) FROM sales WHERE region = 'north' -- done";
  std::vector<SqlToken> tokens, whole;
  TokenizeSql(text, tokens);
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int step = 0; step < 3000; ++step) {
    std::u16string after = text;
    const size_t at = next(uint32_t(after.size() + 1));
    const size_t removed = std::min<size_t>(next(3), after.size() - at);
    std::u16string added;
    for (uint32_t i = next(3); i > 0; --i) added += alphabet[next(uint32_t(alphabet.size()))];
    after.replace(at, removed, added);
    RetokenizeSql(text, after, tokens);
    TokenizeSql(after, whole);
    ASSERT_TRUE(SameTokens(tokens, whole)) << "step " << step << ": " << Utf16ToUtf8(after);
    text = std::move(after);
  }
}
