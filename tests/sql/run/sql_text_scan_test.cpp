// SQL read as text: literals blanked, keyword and call tests, comma lists, names, and where an
// engine error message points in the query (both for hand-written messages and for what the
// engine really answers).
#include "sql/run/sql_text_scan.h"

#include <gtest/gtest.h>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "tests/sql/engine_test_support.h"

namespace {

TEST(SqlTextScan, BlankingKeepsLengthAndQuotesAndHidesWhatIsQuoted) {
  const struct {
    const char16_t* query;
    const char16_t* blanked;
  } cases[] = {
      {u"", u""},
      {u"SELECT 'GROUP BY' FROM t", u"SELECT '        ' FROM t"},
      {u"a\tb\r\nc", u"a b  c"},
      {u"x = 'it''s' AND \"Col\tName\" = 1", u"x = '  '' ' AND \"        \" = 1"},
      {u"'a\"b' \"c'd\" e", u"'   ' \"   \" e"},
      {u"'open\nend", u"'        "},
  };
  for (const auto& c : cases) {
    const std::u16string out = BlankSqlLiterals(c.query);
    EXPECT_EQ(out, c.blanked) << Utf16ToUtf8(c.query);
    EXPECT_EQ(out.size(), std::u16string_view(c.query).size());
  }
  // The routing test's use: a GROUP BY inside a literal is no longer found.
  const std::u16string routed = AsciiUpperCopy(BlankSqlLiterals(u"select * from t where note = 'group by'"));
  EXPECT_EQ(ContainsSqlWord(routed, u"GROUP"), 0);
  EXPECT_EQ(ContainsSqlWord(AsciiUpperCopy(BlankSqlLiterals(u"select a from t group by a")), u"GROUP"), 1);
}

TEST(SqlTextScan, WholeWordsAndCalls) {
  const struct {
    const char16_t* text;
    const char16_t* word;
    int found;
  } words[] = {
      {u"SELECT A GROUP BY A", u"GROUP", 1},   {u"GROUP", u"GROUP", 1},
      {u"XGROUP BY", u"GROUP", 0},             {u"GROUPS", u"GROUP", 0},
      {u"GROUP1 GROUP_ 9GROUP", u"GROUP", 0},  {u"_GROUP GROUP)", u"GROUP", 1},
      {u"xgroupy group", u"GROUP", 0},         {u"aGROUPb", u"GROUP", 1},  // lower case does not block
      {u"MY_GROUP, GROUP", u"GROUP", 1},       {u"ANY", u"", 0},
  };
  for (const auto& c : words) EXPECT_EQ(ContainsSqlWord(c.text, c.word), c.found) << Utf16ToUtf8(c.text);

  const struct {
    const char16_t* text;
    const char16_t* name;
    int found;
  } calls[] = {
      {u"SELECT COUNT(*) FROM T", u"COUNT", 1}, {u"SELECT COUNT \t (*)", u"COUNT", 1},
      {u"SELECT XCOUNT(*)", u"COUNT", 0},       {u"SELECT COUNT FROM T", u"COUNT", 0},
      {u"COUNT", u"COUNT", 0},                  {u"SELECT ACOUNT(1), COUNT (2)", u"COUNT", 1},
      {u"SELECT COUNT\n(*)", u"COUNT", 0},      {u"SELECT COUNTS(*)", u"COUNT", 0},
  };
  for (const auto& c : calls) EXPECT_EQ(ContainsSqlCall(c.text, c.name), c.found) << Utf16ToUtf8(c.text);
}

TEST(SqlTextScan, TopLevelListsAndNames) {
  std::vector<std::u16string> items = {u"stale"};
  SplitSqlListTopLevel(u" dept , coalesce(a, b) ,'x,y' ", items);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"dept", u"coalesce(a, b)", u"'x,y'"}));
  SplitSqlListTopLevel(u"\"a,b\", , f(g(1, 2), 3),", items);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"\"a,b\"", u"f(g(1, 2), 3)"}));
  SplitSqlListTopLevel(u"x), y", items);  // a stray ")" never makes the depth negative
  EXPECT_EQ(items, (std::vector<std::u16string>{u"x)", u"y"}));
  SplitSqlListTopLevel(u"", items);
  EXPECT_TRUE(items.empty());

  const struct {
    const char16_t* text;
    const char16_t* name;
  } names[] = {
      {u"\"Region\nName\"", u"Region Name"}, {u"  'dept'  ", u"dept"}, {u"\" padded \"", u"padded"},
      {u"\"", u"\""},                        {u"\"\"", u""},          {u"\"mixed'", u"\"mixed'"},
      {u"e.dept", u"e.dept"},                {u"\t\"a\"\r\n", u"a"},
  };
  for (const auto& c : names) EXPECT_EQ(UnquoteSqlName(c.text), c.name) << Utf16ToUtf8(c.text);
}

TEST(SqlTextScan, LocatesHandWrittenErrorMessages) {
  const struct {
    const char16_t* query;
    const char16_t* error;
    int position;
    int length;
  } cases[] = {
      {u"SELECT invalid_col FROM active_table", u"Binder Error: Referenced column \"invalid_col\" not found", 8, 11},
      {u"SELECT * FROM missing_tab", u"Catalog Error: Table with name \"missing_tab\" does not exist!", 15, 11},
      {u"SELEC * FROM t", u"Parser Error: syntax error\n    ^", 5, 1},
      {u"SELEC * FROM t", u"first line\r    ^ here", 5, 1},
      {u"SELECT 1", u"Parser Error: bad\n                 ^", 0, 0},  // further right than the query
      {u"SELECT x", u"no marker and no quotes", 0, 0},
      {u"", u"\"x\"", 0, 0},
      {u"SELECT x", u"", 0, 0},
      {u"SELECT x", u"empty quotes \"\" then ^", 0, 0},
      // A quoted name the query lacks leaves the caret to decide.
      {u"SELEC * FROM t", u"Error: \"nothere\"\n    ^", 5, 1},
  };
  for (const auto& c : cases) {
    int position = -1, length = -1;
    LocateSqlErrorInQuery(c.query, c.error, position, length);
    EXPECT_EQ(position, c.position) << Utf16ToUtf8(c.error);
    EXPECT_EQ(length, c.length) << Utf16ToUtf8(c.error);
  }
}

// The engine shows the failing line as "LINE n: <text>" (cut with "..." when long) with the caret
// under it: the position must be the offending character of the query, not the caret's column in
// the message.
TEST(SqlTextScan, LocatesWhatTheEngineReallyAnswers) {
  EngineTest::UseBuiltLibrary();
  const std::u16string longPrefix(150, u'x');
  const struct {
    std::u16string query;
    std::u16string at;  // the text the highlight must start at
    int length;
  } cases[] = {
      {u"SELECT invalid_col FROM range(2)", u"invalid_col", 11},
      {u"SELECT * FROM missing_tab", u"missing_tab", 1},
      {u"SELECT 1,\n  2 FROM missing_x\n  WHERE 1=1", u"missing_x", 1},
      {u"SELECT '\u00e9\u00e9' AS c, 1 AS " + longPrefix + u" FROM missing_tab_zz WHERE " + longPrefix + u" = 1",
       u"missing_tab_zz", 1},
      {u"SELECT '\u00e9\u00e9' AS c, missing_y FROM range(1)", u"missing_y", 9},
      {u"SELECT * FORM t", u"t", 1},
  };
  for (const auto& c : cases) {
    std::u16string error;
    ASSERT_EQ(DuckDbExecuteInMemory(c.query, &error, nullptr, 0), 0) << Utf16ToUtf8(c.query);
    int position = 0, length = 0;
    LocateSqlErrorInQuery(c.query, error, position, length);
    ASSERT_GT(position, 0) << Utf16ToUtf8(error);
    EXPECT_EQ(c.query.substr(position - 1, c.at.size()), c.at) << Utf16ToUtf8(error);
    EXPECT_EQ(length, c.length) << Utf16ToUtf8(error);
  }
}

}  // namespace
