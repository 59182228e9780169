// Grid cell texts of parsed JSON values: raw at the top, compact JSON below, the depth and
// length cuts, number spelling, and control characters that must stay valid JSON.
#include "datagrids/json/json_cell_text.h"

#include <gtest/gtest.h>

#include "search/inspect/json_document.h"

namespace {

// Parses short JSON texts and compares the cell text rendered from depth 0, the top of a cell. At
// the top a string appears raw and a null as nothing, while inside a container both keep their
// JSON spelling. Parse records a failure but still returns the value, so a bad input fails the
// test without ending it.
JsonValue Parse(std::u16string_view text) {
  JsonValue v;
  EXPECT_TRUE(ParseJsonDocument(text, v)) << std::string(text.begin(), text.end());
  return v;
}

TEST(JsonCellText, RendersEachKindAtTheTopAndBelow) {
  struct Case {
    std::u16string json, cell;
  } cases[] = {
      {u"\"a, \\\"b\\\"\"", u"a, \"b\""},                     // raw at depth 0
      {u"[\"a \\\"q\\\"\"]", u"[\"a \\\"q\\\"\"]"},             // escaped below
      {u"1.50", u"1.5"},
      {u"2.0", u"2"},
      {u"-0", u"0"},
      {u"1e20", u"100000000000000000000"},
      {u"true", u"true"},
      {u"null", u""},
      {u"[null,false]", u"[null,false]"},
      {u"{}", u"{}"},
      {u"[]", u"[]"},
      {u"{\"c\":1,\"d\":{\"e\":\"x\\ny\"}}", u"{\"c\":1,\"d\":{\"e\":\"x\\ny\"}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.json.begin(), c.json.end()));
    const JsonValue v = Parse(c.json);
    EXPECT_EQ(JsonValueToCellText(&v, 0), c.cell);
  }
  EXPECT_EQ(JsonValueToCellText(nullptr, 0), u"");
}

TEST(JsonCellText, ControlCharactersInsideStringsStayValidJson) {
  const JsonValue v = Parse(u"{\"k\\u0001\":[\"a\\u0001b\\u001f\\t\"]}");
  const std::u16string cell = JsonValueToCellText(&v, 0);
  EXPECT_EQ(cell, u"{\"k\\u0001\":[\"a\\u0001b\\u001f\\t\"]}");
  JsonValue back;
  EXPECT_TRUE(ParseJsonDocument(cell, back));
  // Control characters must remain escapes, so no raw one may reach the cell.
  for (char16_t c : cell) EXPECT_GE(c, 0x20);
}

TEST(JsonCellText, NestingPastEightLevelsShowsEllipsis) {
  std::u16string json;
  for (int i = 0; i < 10; ++i) json += u"{\"a\":";
  json += u"1";
  for (int i = 0; i < 10; ++i) json += u"}";
  const JsonValue v = Parse(json);
  std::u16string expected;
  // Ten objects are nested, and those at depths 0 to 8 are written. The tenth, at depth 9, becomes
  // the ellipsis, and the nine open braces are still closed.
  for (int i = 0; i < 9; ++i) expected += u"{\"a\":";
  expected += u"...";
  for (int i = 0; i < 9; ++i) expected += u"}";
  EXPECT_EQ(JsonValueToCellText(&v, 0), expected);
}

TEST(JsonCellText, LongContainersAreCutAfter509Characters) {
  std::u16string json = u"[";
  for (int i = 0; i < 1000; ++i) json += (i ? u"," : u"") + std::u16string(u"7");
  json += u"]";
  const JsonValue array = Parse(json);
  const std::u16string cell = JsonValueToCellText(&array, 0);
  // The full text has 2001 characters. The cell keeps 509 and adds three dots and the closing
  // bracket, which makes 513.
  ASSERT_EQ(cell.size(), 513u);
  EXPECT_EQ(cell.substr(0, 509), json.substr(0, 509));
  EXPECT_EQ(cell.substr(509), u"...]");

  // The cut falls inside the first member's string, so its closing quote and member b are lost,
  // and the cell is no longer valid JSON.
  const JsonValue object = Parse(u"{\"a\":\"" + std::u16string(600, u'x') + u"\",\"b\":1}");
  const std::u16string text = JsonValueToCellText(&object, 0);
  EXPECT_EQ(text.size(), 513u);
  EXPECT_EQ(text.substr(509), u"...}");
}

TEST(NdjsonGridQuoteField, QuotesOnlyWhatACommaSeparatedRowNeeds) {
  EXPECT_EQ(NdjsonGrid_QuoteField(u"plain"), u"plain");
  EXPECT_EQ(NdjsonGrid_QuoteField(u"a,b"), u"\"a,b\"");
  EXPECT_EQ(NdjsonGrid_QuoteField(u"say \"x\""), u"\"say \"\"x\"\"\"");
  EXPECT_EQ(NdjsonGrid_QuoteField(u"two\nlines"), u"\"two\nlines\"");
  // A tiny negative number rounds to zero and must not keep its minus sign.
  EXPECT_EQ(NdjsonGrid_FormatNumber(-1e-16), u"0");
  EXPECT_EQ(NdjsonGrid_FormatNumber(12.50), u"12.5");
}

}  // namespace
