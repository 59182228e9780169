// The SQL bar's tokenizer: token bounds and classes, the word tables, and the palette the
// theme's background picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "logtools/sqlbar/sql_tokenizer.h"

namespace {

// "text:class" of every token, for readable comparisons.
std::vector<std::string> Tokens(const std::u16string& text) {
  std::vector<SqlToken> tokens;
  TokenizeSql(text, tokens);
  // Words found in neither table produce no token, so name, id and tab1 are absent from the lists
  // expected below.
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
  // A doubled quote stays inside its literal, and a literal that is never closed runs to the end
  // of the text.
  EXPECT_EQ(Tokens(u"'it''s' 'open"), (V{"'it''s':201", "'open:201"}));
  EXPECT_EQ(Tokens(u"\"count\""), (V{"\"count\":201"}));
  // A number takes one dot: 1.2.3 splits into 1.2 and .3. A dot with no digit after it is an
  // operator.
  EXPECT_EQ(Tokens(u"1.2.3 .5 .x"), (V{"1.2:202", ".3:202", ".5:202", ".:204"}));
  EXPECT_EQ(Tokens(u"a /* open"), (V{"/* open:203"}));
  EXPECT_EQ(Tokens(u"/* c */x<>y!=z||w<=v"), (V{"/* c */:203", "<>:204", "!=:204", "||:204", "<=:204"}));
  // Keywords match in any case, even before a parenthesis. 12ab gives the number 12, and the plain
  // word ab gives nothing.
  EXPECT_EQ(Tokens(u"LeFt(x) date(y) 12ab"), (V{"LeFt:101", "(:204", "):204", "date:104", "(:204", "):204", "12:202"}));
  EXPECT_EQ(Tokens(u"-- a\nSELECT"), (V{"-- a:203", "SELECT:101"}));
  EXPECT_TRUE(Tokens(u"").empty());
}

TEST(SqlTokenizer, NonAsciiLettersAreWordCharacters) {
  // A Cyrillic name is one plain word (no token); the keyword after it keeps its bounds.
  std::vector<SqlToken> tokens;
  // Offsets count UTF-16 units: three letters and a space put FROM at 4, where UTF-8 bytes would
  // put it at 7.
  const std::u16string text = u"\u0438\u043c\u044f FROM \u0442\u0430\u0431\u043b";
  TokenizeSql(text, tokens);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].start, 4);
  EXPECT_EQ(tokens[0].length, 4);
  EXPECT_EQ(tokens[0].tokenClass, kSqlTokenKeyword);
}

TEST(SqlTokenizer, WordTablesAreBuiltOnce) {
  // Calling again must not add the words again; five appending calls would make a list of 340
  // keywords, not 68.
  for (int i = 0; i < 5; ++i) InitSqlWordTables();
  EXPECT_EQ(SqlKeywordCount(), 68u);
  EXPECT_EQ(SqlFunctionCount(), 49u);
}

TEST(SqlTokenizer, TheBackgroundPicksThePalette) {
  ThemeConfig theme;
  theme.CommandPaletteInputTextColor = 1 + 256 * 2 + 65536 * 3;
  theme.BgColor = 140 + 256 * 140 + 65536 * 140;  // luminance exactly 140: light
  EXPECT_EQ(SqlTokenColor(kSqlTokenKeyword, theme), 166 + 256 * 38 + 65536 * 164);
  // One step lower on each channel gives luminance 139, which picks the other palette, so the
  // limit of 140 itself counts as light.
  theme.BgColor = 139 + 256 * 139 + 65536 * 139;
  EXPECT_EQ(SqlTokenColor(kSqlTokenKeyword, theme), 198 + 256 * 120 + 65536 * 221);
  theme.BgColor = 0;
  EXPECT_EQ(SqlTokenColor(kSqlTokenOperator, theme), 86 + 256 * 182 + 65536 * 194);
  // A class outside the palette falls back to the theme's own text colour.
  EXPECT_EQ(SqlTokenColor(999, theme), theme.CommandPaletteInputTextColor);
}

}  // namespace
