/*
 * Checks the conversions between UTF-16 text and booleans, dates, numbers, currency amounts and
 * the user's name. Most tests run a table of cases through one function and compare both its
 * return code and its outputs. Parsers return 1 or 0 and write through pointers, so several tests
 * preload an output with a marker to see whether a failure touched it. Number and currency
 * functions take a decimal separator; an empty one falls back to the process-wide locale
 * separators, which a test must put back after changing them.
 */
#include "dbbuilder/data/expr/value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "dbbuilder/data/expr/user_locale.h"

using namespace Dbb;

namespace {

// Puts the user's separators back to the system's when a test ends.
struct SeparatorsScope {
  SeparatorsScope(const std::u16string& dec, const std::u16string& thou) { SetLocaleSeparators(dec, thou); }
  ~SeparatorsScope() { SetLocaleSeparators(u"", u""); }
};

}  // namespace

TEST(ValueFormat, BooleanSpellings) {
  struct Case {
    std::u16string text;
    int ok;
    int64_t value;
  } cases[] = {{u" Yes ", 1, 1}, {u"ON", 1, 1},  {u"true", 1, 1},    {u"y", 1, 1},  {u"1", 1, 1},
               {u"off", 1, 0},   {u"No", 1, 0},  {u"FALSE", 1, 0},   {u"0", 1, 0},  {u"n", 1, 0},
               {u"maybe", 0, 0}, {u"", 0, 0},    {u"\tyes", 0, 0},   {u"2", 0, 0}};
  for (const Case& c : cases) {
    // The marker 42 is neither 0 nor 1, so a rejected text that still wrote a result would show.
    // Spaces around a word are ignored, but a leading tab makes it fail.
    int64_t out = 42;
    EXPECT_EQ(ParseBoolText(c.text, &out), c.ok);
    EXPECT_EQ(out, c.ok ? c.value : 42);
  }
  EXPECT_EQ(DBB_BoolToText(5), u"1");
  EXPECT_EQ(DBB_BoolToText(0), u"0");
}

TEST(ValueFormat, IsoDatesParseOnlyRealCalendarDays) {
  struct Case {
    std::u16string text;
    int ok;
  } cases[] = {{u"2024-02-29", 1}, {u"2023-02-29", 0}, {u"2024-04-31", 0}, {u"2024-13-01", 0},
               {u"1600-01-01", 0}, {u"1601-01-01", 1}, {u"9999-12-31", 1}, {u"2000-02-29", 1},
               {u"1900-02-29", 0}, {u"2024-01-02T03:04", 0}, {u"2024-01-02t03:04:05", 0},
               {u"2024-01-02 24:00:00", 0}, {u"2024-01-02 23:60:00", 0}, {u"", 0}, {u"   ", 0},
               {u"2024-1-2", 0}, {u"2024-01-0x", 0}, {u"2024/01/02", 0}};
  // A null output pointer is allowed and makes the call a pure validity check.
  for (const Case& c : cases) EXPECT_EQ(ParseIsoDateTime(c.text, nullptr), c.ok) << std::string(c.text.begin(), c.text.end());

  int64_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(ParseIsoDateTime(u"2024-01-02T03:04:05Z", &a), 1);
  ASSERT_EQ(ParseIsoDateTime(u" 2024-01-02 03:04:05 ", &b), 1);
  // The fraction and the zone offset are accepted but not applied: with +02:00 honoured, c would
  // be 7200 seconds below a.
  ASSERT_EQ(ParseIsoDateTime(u"2024-01-02T03:04:05.123+02:00", &c), 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  ASSERT_EQ(ParseIsoDateTime(u"2024-01-02", &d), 1);
  EXPECT_EQ(a - d, 3 * 3600 + 4 * 60 + 5);
  // 54 years of 365 days plus 13 leap days give 19723 for 2024-01-01, and one more day makes
  // 19724.
  EXPECT_EQ(d, 19724LL * 86400);  // days since 1970-01-01
}

TEST(ValueFormat, DateTimeTextRoundTrips) {
  const int64_t date = DateFromFields(2024, 5, 6, 7, 8, 9);
  // The second argument chooses T over a space between date and time, the third adds the Z.
  EXPECT_EQ(FormatIsoDateTime(date, 1, 1), u"2024-05-06T07:08:09Z");
  EXPECT_EQ(FormatIsoDateTime(date, 0, 0), u"2024-05-06 07:08:09");
  EXPECT_EQ(DBB_FormatDateIso(date), u"2024-05-06");
  // Before 1970 the seconds count is negative; the clock time still comes back.
  const int64_t old = DateFromFields(1601, 1, 1, 23, 59, 59);
  EXPECT_LT(old, 0);
  // This moment is one second before midnight, so old % 86400 is -1 in C++; the clock time needs
  // the remainder brought up to 86399.
  EXPECT_EQ(FormatIsoDateTime(old, 1, 0), u"1601-01-01T23:59:59");
  int64_t back = 0;
  ASSERT_EQ(ParseIsoDateTime(FormatIsoDateTime(old, 0, 1), &back), 1);
  EXPECT_EQ(back, old);
}

// A text counts as an integer only without a separator, so "1." is real although its value is
// whole. The integer value is cut toward zero: -3.5 gives -3. Grouping and exponents are refused.
TEST(ValueFormat, NumberTextWithEitherSeparator) {
  struct Case {
    std::u16string text, separator;
    int ok;
    int64_t isInteger, intValue;
    double realValue;
  } cases[] = {
      {u"42", u".", 1, 1, 42, 42.0},      {u"-3.5", u".", 1, 0, -3, -3.5},   {u"+7", u".", 1, 1, 7, 7.0},
      {u"1.", u".", 1, 0, 1, 1.0},        {u".5", u".", 1, 0, 0, 0.5},       {u" 12 ", u".", 1, 1, 12, 12.0},
      {u"1,000", u".", 0, 0, 0, 0},       {u"1 000", u".", 0, 0, 0, 0},      {u"1e3", u".", 0, 0, 0, 0},
      {u"--1", u".", 0, 0, 0, 0},         {u"-", u".", 0, 0, 0, 0},          {u".", u".", 0, 0, 0, 0},
      {u"1.2.3", u".", 0, 0, 0, 0},       {u"", u".", 0, 0, 0, 0},           {u"-.", u".", 0, 0, 0, 0},
      {u"2,5", u",", 1, 0, 2, 2.5},       {u"2.5", u",", 0, 0, 0, 0},        {u"-0,25", u",", 1, 0, 0, -0.25},
      {u"1,5", u"ab", 0, 0, 0, 0},        {u"15", u"ab", 1, 1, 15, 15.0},
  };
  for (const Case& c : cases) {
    int64_t isInteger = -1, intValue = -1;
    double realValue = -1;
    EXPECT_EQ(ParseNumberText(c.text, &isInteger, &intValue, &realValue, c.separator), c.ok)
        << std::string(c.text.begin(), c.text.end());
    if (!c.ok) {
      EXPECT_EQ(isInteger, -1);  // untouched on failure
      // The remaining columns of a failing case are fillers and are not compared.
      continue;
    }
    EXPECT_EQ(isInteger, c.isInteger);
    EXPECT_EQ(intValue, c.intValue);
    EXPECT_DOUBLE_EQ(realValue, c.realValue);
  }
}

TEST(ValueFormat, EmptySeparatorMeansTheUsers) {
  {
    SeparatorsScope comma(u",", u".");
    double r = 0;
    EXPECT_EQ(ParseNumberText(u"2,5", nullptr, nullptr, &r, u""), 1);
    EXPECT_DOUBLE_EQ(r, 2.5);
    // The point is the thousands separator here, yet plain numbers refuse it; the currency parser
    // below skips it.
    EXPECT_EQ(ParseNumberText(u"2.5", nullptr, nullptr, &r, u""), 0);
    CurrencyAmount a;
    ASSERT_EQ(ParseCurrencyText(u"1.234,5 EUR", &a, u"USD", 2, u""), 1);
    // 1234.5 at two decimals is 123450 hundredths, and the EUR in the text wins over the USD
    // default.
    EXPECT_EQ(a.amount, 123450);
  }
  {
    // The earlier block has ended, so its destructor has already reset the separators before these
    // are set.
    SeparatorsScope point(u".", u",");
    double r = 0;
    EXPECT_EQ(ParseNumberText(u"2.5", nullptr, nullptr, &r, u""), 1);
    EXPECT_EQ(LocaleThousandsSeparator(), u",");
  }
}

TEST(ValueFormat, LocaleFallbacks) {
  std::u16string dec, thou;
  ReadLocaleSeparators("C", dec, thou);  // C has no thousands separator: the fallback holds
  EXPECT_EQ(dec, u".");
  EXPECT_EQ(thou, u",");
  ReadLocaleSeparators("xx_NOT_INSTALLED.UTF-8", dec, thou);
  EXPECT_EQ(dec, u".");
  EXPECT_EQ(thou, u",");
}

TEST(ValueFormat, RealText) {
  struct Case {
    double value;
    int64_t decimals;
    std::u16string separator, text;
  } cases[] = {
      {2.5, -1, u",", u"2,5"},   {1.005, 2, u".", u"1.00"},  {3.0, -1, u".", u"3"},
      {-0.0, 2, u".", u"0.00"},  {-0.0, -1, u".", u"0"},     {0.1 + 0.2, -1, u".", u"0.3"},
      {2.5, -1, u"", u"2.5"},    {-1234.5678, 2, u".", u"-1234.57"},  {1e20, 0, u".", u"100000000000000000000"},
      {INFINITY, 2, u".", u"+Infinity"}, {-INFINITY, -1, u".", u"-Infinity"}, {NAN, 2, u".", u"NaN"},
      {-0.001, 2, u".", u"0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DBB_FormatReal(c.value, c.decimals, c.separator), c.text) << c.value;
  // The 2 stands for the leading "0.".
  EXPECT_EQ(DBB_FormatReal(1.0 / 3, 600, u".").size(), 2u + 512u);  // capped at 512 decimals
  EXPECT_EQ(DBB_IntToText(-9223372036854775807LL - 1), u"-9223372036854775808");
}

// Amounts are whole numbers of the smallest unit. A yen sign brings its own zero decimals, so 500
// stays 500, while the code JPY keeps the caller's two and gives 50000. Surplus digits do not
// round up: 12.345 gives 1234.
TEST(ValueFormat, CurrencyText) {
  struct Case {
    std::u16string text, separator;
    int64_t amount;
    std::u16string code;
    int64_t decimals;
  } cases[] = {
      {u"$1,234.5", u".", 123450, u"USD", 2},   {u"\u00a5500", u".", 500, u"JPY", 0},
      {u"\uffe5 500", u".", 500, u"JPY", 0},    {u"\u00c2\u00a5500", u".", 500, u"JPY", 0},
      {u"12.345 eur", u".", 1234, u"EUR", 2},   {u"500 JPY", u".", 50000, u"JPY", 2},
      {u"-0.50", u".", -50, u"USD", 2},         {u"-12.34", u".", -1234, u"USD", 2},
      {u"\u20ac 3", u".", 300, u"EUR", 2},      {u"\u00a37.1", u".", 710, u"GBP", 2},
      {u"abc", u".", 0, u"USD", 2},             {u"12 euros", u".", 1200, u"USD", 2},
      {u"1.234,56 EUR", u",", 123456, u"EUR", 2}, {u"-1.000,5", u",", -100050, u"USD", 2},
  };
  for (const Case& c : cases) {
    CurrencyAmount a;
    // Text without digits, such as "abc", still succeeds with amount 0; the blank text below
    // returns 0.
    ASSERT_EQ(ParseCurrencyText(c.text, &a, u"USD", 2, c.separator), 1);
    EXPECT_EQ(a.amount, c.amount) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(a.currencyCode, c.code);
    EXPECT_EQ(a.decimals, c.decimals);
  }
  CurrencyAmount untouched{7, u"X", 1};
  EXPECT_EQ(ParseCurrencyText(u"  ", &untouched, u"USD", 2, u"."), 0);
  EXPECT_EQ(untouched.amount, 7);
}

// The sign has to be handled apart from the digits: -5 / 100 is 0 in integers and would lose the
// minus. The lowest int64 value has no positive counterpart in that type.
TEST(ValueFormat, CurrencyAmountText) {
  struct Case {
    CurrencyAmount amount;
    std::u16string separator, text;
  } cases[] = {
      {{-5, u"USD", 2}, u".", u"-0.05 USD"}, {{1234, u"", 2}, u",", u"12,34"},
      {{7, u"JPY", 0}, u".", u"7 JPY"},      {{123456, u"EUR", 2}, u".", u"1234.56 EUR"},
      {{-123456, u"", 3}, u".", u"-123.456"}, {{-9223372036854775807LL - 1, u"", 2}, u".", u"-92233720368547758.08"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCurrencyAmount(&c.amount, c.separator), c.text);
  EXPECT_EQ(FormatCurrencyAmount(nullptr, u"."), u"");
}

TEST(ValueFormat, UserNameOrder) {
  const char* oldUserName = std::getenv("USERNAME");
  const char* oldUser = std::getenv("USER");
  // Copied before the first setenv, which may invalidate the pointers getenv returned.
  const std::string savedUserName = oldUserName ? oldUserName : "", savedUser = oldUser ? oldUser : "";
  setenv("USERNAME", "alice", 1);
  setenv("USER", "bob", 1);
  EXPECT_EQ(CurrentUserName(), u"alice");
  // An empty USERNAME counts as not set, so USER is next.
  setenv("USERNAME", "", 1);
  EXPECT_EQ(CurrentUserName(), u"bob");
  unsetenv("USER");
  EXPECT_FALSE(CurrentUserName().empty());  // the password database, else "User"
  if (oldUserName) setenv("USERNAME", savedUserName.c_str(), 1); else unsetenv("USERNAME");
  // No else is needed, since USER was already removed above.
  if (oldUser) setenv("USER", savedUser.c_str(), 1);
}
