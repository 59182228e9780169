// The two number tests: one value (no exponent) and a whole key column (exponent allowed).
#include <gtest/gtest.h>

#include "tabular/join/csv_join_lines.h"
#include "tabular/join/csv_numeric_text.h"

namespace {

// Checks when a text counts as a number: a single value may have a sign, one point and spaces
// around it but no exponent, while a key column is numeric when it has at least one filled cell
// and all filled cells are numbers, exponents allowed.
TEST(CsvNumericText, OneValue) {
  const struct {
    const char16_t* text;
    bool numeric;
  } cases[] = {{u"-12.5", true}, {u"+7", true},  {u".5", true},   {u"5.", true},  {u"  42  ", true},
               {u"1e5", false},  {u"1.2.3", false}, {u"12-", false}, {u".", false}, {u"+", false},
               {u"", false},     {u"\t1", false},   {u"1 2", false}};
  for (const auto& c : cases) EXPECT_EQ(IsNumericText(c.text), c.numeric) << std::string(c.text, c.text + 0);
}

CsvJoinLines Lines(std::initializer_list<const char16_t*> lines) {
  CsvJoinLines out;
  for (const char16_t* l : lines) out.push_back(l);
  return out;
}

TEST(CsvNumericText, KeyColumn) {
  // The blank cell in the middle line is skipped and does not count against the column.
  EXPECT_TRUE(CsvColumnIsNumeric(Lines({u"1,a", u",b", u"2.5e3,c"}), u",", 0));
  EXPECT_FALSE(CsvColumnIsNumeric(Lines({u",a", u" ,b"}), u",", 0)) << "blank cells only";
  EXPECT_FALSE(CsvColumnIsNumeric(Lines({u"1,a", u"n/a,b", u"3,c"}), u",", 0));
  EXPECT_TRUE(CsvColumnIsNumeric(Lines({u"a;\" 7 \"", u"b;8"}), u";", 1)) << "quoted, spaces trimmed";
  EXPECT_FALSE(CsvColumnIsNumeric(Lines({u"1"}), u",", 3)) << "a column no line has";
}

}  // namespace
