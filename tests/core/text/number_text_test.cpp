// Number texts are the same whatever the process locale says.
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Compares formatted and parsed numbers with exact expected results, for UTF-8 and UTF-16 texts.
// ParseInt and ParseDouble are strict and give nullopt unless the whole text is a number.
// LeadingInt and LeadingDouble read as far as the number goes and give 0 when there is none.
TEST(NumberText, FormatsWithoutTheLocale) {
  // A locale with a decimal comma must change nothing (skipped silently when not installed).
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(FormatDouble(1.5), "1.5");
  EXPECT_EQ(FormatDouble(0.1), "0.1");
  EXPECT_EQ(FormatDouble(2.5, 2), "2.50");
  // -0.125 is exact in binary and so a true tie between two decimals; it goes to the even digit,
  // -0.12 and not -0.13.
  EXPECT_EQ(FormatDouble(-0.125, 2), "-0.12");
  EXPECT_EQ(FormatDouble(1234567.0, 0), "1234567");
  EXPECT_EQ(FormatDouble(1e100), "1e+100");
  EXPECT_EQ(FormatDouble(std::nan("")), "nan");
  EXPECT_EQ(FormatDouble(-INFINITY), "-inf");
  EXPECT_EQ(FormatInt(0), "0");
  EXPECT_EQ(FormatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(FormatIntU16(-42), u"-42");
  EXPECT_EQ(FormatDoubleU16(3.25), u"3.25");
  EXPECT_EQ(FormatHexUpper(0), "0");
  EXPECT_EQ(FormatHexUpper(0xFF28231F), "FF28231F");
  EXPECT_EQ(FormatHexUpperU16(~uint64_t(0)), u"FFFFFFFFFFFFFFFF");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

TEST(NumberText, WholeTextParses) {
  struct IntCase {
    const char* text;
    std::optional<int64_t> expected;
  } ints[] = {{"0", 0},     {"-17", -17},   {"+5", 5},      {"", std::nullopt},  {"-", std::nullopt},
              {"+-1", std::nullopt}, {"1 ", std::nullopt}, {" 1", std::nullopt}, {"12a", std::nullopt},
              {"9223372036854775807", std::numeric_limits<int64_t>::max()},
              {"9223372036854775808", std::nullopt}};
  // One past the largest int64_t gives nullopt rather than the limit. A single plus sign is
  // accepted, but a blank on either side is not.
  for (const auto& c : ints) EXPECT_EQ(ParseInt(std::string_view(c.text)), c.expected) << c.text;
  EXPECT_EQ(ParseInt(std::u16string_view(u"-3")), -3);
  EXPECT_EQ(ParseInt(std::u16string_view(u"\uFF13")), std::nullopt);  // fullwidth digit

  EXPECT_EQ(ParseDouble(std::string_view("1.25")), 1.25);
  EXPECT_EQ(ParseDouble(std::string_view("-2e3")), -2000.0);
  EXPECT_EQ(ParseDouble(std::string_view("1,5")), std::nullopt);
  EXPECT_EQ(ParseDouble(std::string_view("")), std::nullopt);
  EXPECT_EQ(ParseDouble(std::u16string_view(u".5")), 0.5);
}

// A "$" starts hexadecimal digits and a "%" binary ones: "$fg" stops at the g and gives 15, "%101"
// gives 5. Blanks in front are skipped, but one between sign and digit ends the reading, so "- 3"
// gives 0. Numbers too large for int64_t stop at its limits.
TEST(NumberText, LeadingNumbersReadLikeTypedFields) {
  struct Case {
    const char* text;
    int64_t expected;
  } ints[] = {{"42px", 42}, {"  -7 apples", -7}, {"abc", 0}, {"", 0}, {"$FF", 255}, {"$fg", 15},
              {"%101", 5},  {"+3", 3},           {"- 3", 0}, {"99999999999999999999", std::numeric_limits<int64_t>::max()},
              {"-99999999999999999999", std::numeric_limits<int64_t>::min()}};
  for (const auto& c : ints) EXPECT_EQ(LeadingInt(std::string_view(c.text)), c.expected) << c.text;
  EXPECT_EQ(LeadingInt(std::u16string_view(u"12\u00E9")), 12);

  // An exponent without digits is left unread, so "1e" and "1e+" both give 1. The word "inf" does
  // not count as a number.
  struct DCase {
    const char* text;
    double expected;
  } doubles[] = {{"1.5s", 1.5}, {" -0.25", -0.25}, {"3e2x", 300.0}, {"1e", 1.0}, {"1e+", 1.0},
                 {".5", 0.5},   {"5.", 5.0},       {"x1", 0.0},     {"inf", 0.0}};
  for (const auto& c : doubles) EXPECT_DOUBLE_EQ(LeadingDouble(std::string_view(c.text)), c.expected) << c.text;
}

}  // namespace
