// Texts placed inside generated SQL: single quotes doubled inside string literals, double quotes
// doubled inside identifiers, and nothing else touched (a backslash is part of a Linux file name).
#include "core/text/sql_literal.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlLiteral, PathsKeepEverythingButDoubleTheirSingleQuotes) {
  const struct {
    const char16_t* path;
    const char16_t* literal;
  } cases[] = {
      {u"/data/sales.csv", u"/data/sales.csv"},
      {u"/data/o'neil.csv", u"/data/o''neil.csv"},
      {u"/data/back\\slash\\x.csv", u"/data/back\\slash\\x.csv"},
      {u"/d/it's a\\b's.parquet", u"/d/it''s a\\b''s.parquet"},
      {u"''", u"''''"},
      {u"", u""},
      {u"/d/\"quoted\" n\u00e4me.csv", u"/d/\"quoted\" n\u00e4me.csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(DuckDbPathLiteral(c.path), c.literal);
  EXPECT_EQ(SqlSingleQuotedBody(std::string_view("/t/o'n\xC3\xA4.csv")), "/t/o''n\xC3\xA4.csv");
}

TEST(SqlLiteral, IdentifiersAreDoubleQuotedWithInnerQuotesDoubled) {
  const struct {
    const char16_t* name;
    const char16_t* quoted;
  } cases[] = {
      {u"id", u"\"id\""},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
      {u"o'neil", u"\"o'neil\""},
      {u"", u"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlQuotedIdentifier(c.name), c.quoted);
}

}  // namespace
