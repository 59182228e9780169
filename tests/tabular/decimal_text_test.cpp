// Decimal number texts: which values a reader's double holds exactly (the XLSX number cells and
// the bare SQL numbers depend on it), which are 64-bit integers, and the numeric sort keys read
// from field bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/text/text_utf.h"
#include "tabular/sort/csv_sort_keys.h"
#include "tabular/decimal_text.h"

namespace {

TEST(DecimalText, TellsWhichValuesADoubleHoldsExactly) {
  // Exact means that the digits survive a round trip, not that the binary value is equal: 0.1
  // passes because its double prints as 0.1 again. Trailing zeros don't matter, so "1.50" passes,
  // while 9007199254740993 comes back as ...992 and fails.
  struct Case {
    const char* text;
    bool number;  // follows the grammar
    bool exact;   // a double prints back as the same value
  } cases[] = {
      {"0.1", true, true},
      {"-3", true, true},
      {"2.5e-7", true, true},
      {"1e308", true, true},
      {"1.7976931348623157e308", true, true},
      {"0.30000000000000004", true, true},
      {"0.3000000000000000444", true, false},  // more digits than the double keeps
      {"9007199254740992", true, true},
      {"9007199254740993", true, false},       // 2^53 + 1
      {"12345678901234567890", true, false},
      {"12345678901234567000", true, true},
      {"9223372036854775807", true, false},    // 2^63 - 1 becomes 2^63
      {"1e309", true, false},                  // infinity
      {"-1e309", true, false},
      {"1e-400", true, false},                 // underflows to 0
      {"5e-324", true, true},
      {"4.9e-324", true, false},               // reads back as 5e-324
      {"0", true, true},
      {"-0", true, true},
      {"0e99999", true, true},
      {"000.000", true, true},
      {"+5", true, true},
      {".5", true, true},
      {"5.", true, true},
      {"1.50", true, true},
      {"100", true, true},
      {"1e", false, false},
      {"1e+", false, false},
      {"e5", false, false},
      {".", false, false},
      {"-", false, false},
      {"1.2.3", false, false},
      {"0x10", false, false},
      {" 1", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DecimalParts parts;
    EXPECT_EQ(SplitDecimal(std::string_view(c.text), parts), c.number);
    // The parts are used only after a successful split.
    if (!c.number) continue;
    EXPECT_EQ(DecimalIsExactDouble(parts), c.exact);
    // The same text in UTF-16 must get the same verdict as its bytes.
    DecimalParts wide;
    ASSERT_TRUE(SplitDecimal(std::u16string_view(Utf8ToUtf16(c.text)), wide));
    EXPECT_EQ(DecimalIsExactDouble(wide), c.exact);
    // The double is the correctly rounded one, as the library reads it.
    const double expected = std::strtod(c.text, nullptr);
    const double got = DecimalToDouble(parts);
    EXPECT_TRUE(got == expected || (std::isnan(got) && std::isnan(expected))) << got << " vs " << expected;
  }
}

TEST(DecimalText, ReadsLongAndHardDigitStringsToTheNearestDouble) {
  // Many of these lie close to the midpoint of two doubles, where a far digit decides.
  // 9007199254740993 alone is a tie and rounds to the even ...992, but the 1 in its 21st decimal
  // place lifts it to ...994.
  const char* texts[] = {"2.2250738585072011e-308", "2.2250738585072012e-308", "1.00000000000000011102230246251565404",
                         "9007199254740993.000000000000000000001", "123456789012345678901234567890",
                         "0.000000000000000000000000000000000001234567890123456789012345", "7.2057594037927933e16",
                         "1797693134862315708145274237317043567981e269"};
  for (const char* text : texts) {
    DecimalParts parts;
    ASSERT_TRUE(SplitDecimal(std::string_view(text), parts)) << text;
    EXPECT_EQ(DecimalToDouble(parts, text), std::strtod(text, nullptr)) << text;
  }
}

TEST(DecimalText, IntegersOf64Bits) {
  // What counts is the value, not the spelling: "1.5e1" is 15 and "120.00" is 120, but "0.5" is no
  // integer. The lowest value has a magnitude one above the highest, so the sign has to be known
  // before the range is checked.
  struct Case {
    const char* text;
    bool fits;
    int64_t value;
  } cases[] = {
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"1e18", true, 1000000000000000000},
      {"1.5e1", true, 15},
      {"120.00", true, 120},
      {"-0", true, 0},
      {"0.5", false, 0},
      {"1e19", false, 0},
      {"12345678901234567890", false, 0},
  };
  for (const auto& c : cases) {
    DecimalParts parts;
    ASSERT_TRUE(SplitDecimal(std::string_view(c.text), parts)) << c.text;
    int64_t v = 0;
    EXPECT_EQ(DecimalToInt64(parts, &v), c.fits) << c.text;
    if (c.fits) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(CsvSortKeys, KeepWhatTheDoubleRoundsAway) {
  struct Case {
    const char* field;
    // 1 when the field's bytes include its enclosing quotes. Spaces and tabs around the number are
    // skipped inside the quotes as well as without them.
    int64_t quoted;
    int number;
    double value;
    // The field's exact value minus its double, which puts large integers in order when their
    // doubles are equal. 9007199254740993 rounds down to ...992 and leaves 1; ...995 rounds up to
    // ...996 and leaves -1. A value that overflows to infinity leaves 0.
    int32_t remainder;
  } cases[] = {
      {"9007199254740992", 0, 1, 9007199254740992.0, 0},
      {"9007199254740993", 0, 1, 9007199254740992.0, 1},
      {"9007199254740995", 0, 1, 9007199254740996.0, -1},
      {"-9007199254740993", 0, 1, -9007199254740992.0, -1},
      {"9223372036854775807", 0, 1, 9223372036854775808.0, -1},
      {"18446744073709551615", 0, 1, 18446744073709551616.0, -1},  // 2^64 - 1
      {"-0", 0, 1, 0.0, 0},
      {"0.5", 0, 1, 0.5, 0},
      {"1e3", 0, 1, 1000.0, 0},
      {"\"  42\t\"", 1, 1, 42.0, 0},
      {" \t-7 ", 0, 1, -7.0, 0},
      {"1e309", 0, 1, HUGE_VAL, 0},
      {"abc", 0, 0, 0, 0},
      {"\"\"", 1, 0, 0, 0},
      {"1e", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // No case expects -99, so a write to the output for a field that is not a number would show.
    double v = -99;
    int32_t rest = -99;
    const std::string field = c.field;
    EXPECT_EQ(CsvNumericSortKeyBytes(field.data(), int64_t(field.size()), c.quoted, &v, &rest), c.number);
    if (!c.number) {
      EXPECT_EQ(v, -99);  // left alone
      continue;
    }
    EXPECT_EQ(v, c.value);
    // -0.0 equals 0.0, so the comparison above can't tell them apart; only the sign bit can.
    EXPECT_FALSE(std::signbit(v) && v == 0.0);  // "-0" is plain 0
    EXPECT_EQ(rest, c.remainder);
  }
  // A null field is no number, whatever length comes with it, and the null outputs must not be
  // written.
  EXPECT_EQ(CsvNumericSortKeyBytes(nullptr, 3, 0, nullptr, nullptr), 0);
}

}  // namespace
