// CSV fields: the locator, field text, splitter, quoting, numbers and the line rebuild, on
// UTF-16 lines and on UTF-8 bytes. Every locator case runs through both forms, which must find
// the same field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/text/text_utf.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/fields/csv_table_info.h"

namespace {

std::u16string U(std::string_view utf8) { return Utf8ToUtf16(utf8); }
std::string N(std::u16string_view text) { return Utf16ToUtf8(text); }

struct LocateCase {
  const char* line;
  const char* delimiter;
  int64_t n;
  int found;
  int64_t start;   // 1-based UTF-16 position
  int64_t length;  // UTF-16 units
  int64_t quoted;
  const char* text;  // CsvFieldText with the located flag
};

const LocateCase kLocateCases[] = {
    {"a,b,", ",", 2, 1, 5, 0, 0, ""},                      // trailing delimiter: an empty last field
    {"a,b,", ",", 3, 0, 1, 0, 0, ""},                      // no such field
    {"", ",", 0, 1, 1, 0, 0, ""},                          // an empty line has one empty field
    {R"("a,b",c)", ",", 0, 1, 1, 5, 1, "a,b"},             // quoted delimiter
    {R"("a,b",c)", ",", 1, 1, 7, 1, 0, "c"},
    {R"("a""b",c)", ",", 0, 1, 1, 6, 1, R"(a"b)"},         // doubled quote inside quotes
    {R"("a""b",c)", ",", 1, 1, 8, 1, 0, "c"},
    {R"(ab"c,d)", ",", 0, 1, 1, 4, 0, R"(ab"c)"},          // a quote inside an unquoted field is ordinary
    {R"(ab"c,d)", ",", 1, 1, 6, 1, 0, "d"},
    {R"("abc,d)", ",", 0, 1, 1, 6, 0, R"("abc,d)"},        // unterminated quote runs to the end
    {R"("abc,d)", ",", 1, 0, 1, 0, 0, ""},
    {R"("a"x,y)", ",", 0, 1, 1, 4, 0, R"("a"x)"},          // text after the closing quote is ordinary
    {R"("a"x,y)", ",", 1, 1, 6, 1, 0, "y"},
    {R"("",x)", ",", 0, 1, 1, 2, 1, ""},                   // an empty quoted field
    {R"(")", ",", 0, 1, 1, 1, 0, R"(")"},                  // a lone quote is too short to be quoted
    {"a;b,c", ";", 1, 1, 3, 3, 0, "b,c"},                  // another delimiter
    {"a;b,c", ";x", 1, 1, 3, 3, 0, "b,c"},                 // only the first character counts
    {"a,b", "", 1, 1, 3, 1, 0, "b"},                       // empty delimiter means comma
    {"a\tb", "\t", 1, 1, 3, 1, 0, "b"},
    {R"(a"b"c)", "\"", 0, 1, 1, 5, 0, R"(a"b"c)"},         // a quote as delimiter never separates
    {"x,y", ",", -1, 0, 99, 99, 99, ""},                   // negative index: out-parameters untouched
    {"\xC3\xA9t\xC3\xA9,\xE2\x82\xAC\xF0\x9F\x98\x80,z", ",", 1, 1, 5, 3, 0, "\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb,bb\"\"b\",c", ",", 2, 1, 85, 1, 0,
     "c"},  // long runs cross the sixteen-byte scan blocks
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb,bb\"\"b\",c", ",", 1, 1, 42, 42, 1,
     "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb,bb\"b"},
};

TEST(CsvFields, LocatesFieldsInLinesAndBytesAlike) {
  for (const auto& c : kLocateCases) {
    SCOPED_TRACE(std::string("line [") + c.line + "] n=" + std::to_string(c.n));
    const std::u16string line = U(c.line);
    int64_t start = 99, length = 99, quoted = 99;
    EXPECT_EQ(CsvLocateField(line, U(c.delimiter), c.n, &start, &length, &quoted), c.found);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(quoted, c.quoted);
    EXPECT_EQ(N(CsvFieldText(line, start, length, quoted)), c.text);
    EXPECT_EQ(N(CsvFieldAt(line, U(c.delimiter), c.n)), c.text);
    EXPECT_EQ(CsvLocateField(line, U(c.delimiter), c.n, nullptr, nullptr, nullptr), c.found);

    // The byte form: the same field, at byte offsets; a miss clears everything.
    const std::string bytes = c.line;
    const int delimiter = c.delimiter[0] ? static_cast<unsigned char>(c.delimiter[0]) : 0;
    int64_t bStart = 99, bLength = 99, bQuoted = 99;
    EXPECT_EQ(CsvLocateFieldBytes(bytes.data(), int64_t(bytes.size()), delimiter, c.n, &bStart, &bLength, &bQuoted),
              c.found);
    EXPECT_EQ(bQuoted, c.found ? c.quoted : 0);
    if (c.found) {
      EXPECT_EQ(U(bytes.substr(size_t(bStart), size_t(bLength))), line.substr(size_t(start - 1), size_t(length)));
    } else {
      EXPECT_EQ(bStart, 0);
      EXPECT_EQ(bLength, 0);
    }
  }
}

TEST(CsvFields, ByteLocatorRejectsBadArguments) {
  int64_t s = 9, l = 9, q = 9;
  EXPECT_EQ(CsvLocateFieldBytes(nullptr, 3, ',', 0, &s, &l, &q), 0);
  EXPECT_EQ(s + l + q, 0);
  s = l = q = 9;
  EXPECT_EQ(CsvLocateFieldBytes("abc", -1, ',', 0, &s, &l, &q), 0);
  EXPECT_EQ(s + l + q, 0);
  s = l = q = 9;
  EXPECT_EQ(CsvLocateFieldBytes("abc", 3, ',', -1, &s, &l, &q), 0);
  EXPECT_EQ(s + l + q, 0);
  // Length 0: one empty field at offset 0; delimiter 0 or less means comma.
  EXPECT_EQ(CsvLocateFieldBytes("", 0, ',', 0, &s, &l, &q), 1);
  EXPECT_EQ(s + l + q, 0);
  EXPECT_EQ(CsvLocateFieldBytes("a,b", 3, 0, 1, &s, &l, &q), 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(CsvLocateFieldBytes("a,b", 3, -5, 1, &s, &l, &q), 1);
  EXPECT_EQ(s, 2);
}

TEST(CsvFields, FieldTextCutsToTheMaximumLength) {
  const std::u16string line = u"abcdefghijk";
  struct Case {
    int64_t start, length, maxLength;
    const char16_t* text;
  } cases[] = {
      {1, 11, 8, u"abcde..."}, {1, 11, 4, u"a..."}, {1, 11, 3, u"abc"}, {1, 11, 1, u"a"},
      {1, 11, 11, u"abcdefghijk"}, {1, 11, 0, u"abcdefghijk"}, {1, 11, -1, u"abcdefghijk"},
      {0, 3, 0, u"abc"},  // a start below 1 counts as 1
      {3, 0, 0, u""},     {3, -2, 0, u""},
      {10, 5, 0, u"jk"},  // a length past the end stops at the end
  };
  for (const auto& c : cases)
    EXPECT_EQ(CsvFieldText(line, c.start, c.length, 0, c.maxLength), c.text) << c.start << " " << c.maxLength;
  // Without the flag the quotes stay; with it a flagged field that is not wrapped stays as it is.
  EXPECT_EQ(CsvFieldText(u"\"a\"\"b\"", 1, 6, 0), u"\"a\"\"b\"");
  EXPECT_EQ(CsvFieldText(u"\"a\"\"b\"", 1, 6, 1), u"a\"b");
  EXPECT_EQ(CsvFieldText(u"ab", 1, 2, 1), u"ab");
  // The cut applies to the unquoted text.
  EXPECT_EQ(CsvFieldText(u"\"abcdefgh\"", 1, 10, 1, 7), u"abcd...");
  // Doubled quotes around the cut, and a field far longer than what is shown: the cut text is
  // the whole unquoted text cut, for every length.
  const std::u16string quotes = u"\"" + std::u16string(u"a\"\"\"\"b\"\"cd\"\"\"\"\"\"e") + std::u16string(100000, u'x') + u"\"";
  const std::u16string whole = CsvFieldText(quotes, 1, int64_t(quotes.size()), 1, 0);
  for (int64_t max = 1; max < 24; ++max) {
    std::u16string cut = whole;
    if (max >= 4) cut = whole.substr(0, size_t(max - 3)) + u"...";
    else cut.resize(size_t(max));
    EXPECT_EQ(CsvFieldText(quotes, 1, int64_t(quotes.size()), 1, max), cut) << max;
  }
}

TEST(CsvFields, SplitsLines) {
  struct Case {
    const char* line;
    const char* delimiter;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,", ",", {"a", "b", ""}},
      {"", ",", {""}},
      {",", ",", {"", ""}},
      {R"("a,b",c)", ",", {"a,b", "c"}},
      {R"("a""b",c)", ",", {R"(a"b)", "c"}},
      {R"(ab"c,d)", ",", {"abc,d"}},   // a quote anywhere starts a quoted stretch
      {R"("abc,d)", ",", {"abc,d"}},   // unterminated quote
      {R"("a"x"y,z"",w)", ",", {"axy,z\",w"}},
      {R"(a""b,c)", ",", {"ab", "c"}},  // an empty quoted stretch
      {"x;y;z", ";", {"x", "y", "z"}},
      {"x,y", "", {"x", "y"}},
      {"\xC3\xA9,\xF0\x9F\x98\x80", ",", {"\xC3\xA9", "\xF0\x9F\x98\x80"}},
      {"a\xC2\xA7\"b\xC2\xA7\"\xC2\xA7\xC2\xA7" "c", "\xC2\xA7", {"a", "b\xC2\xA7", "", "c"}},  // a two-byte delimiter
  };
  std::vector<std::u16string> fields = {u"left over", u"from before", u"x", u"y", u"z"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CsvSplitLine(U(c.line), U(c.delimiter), fields), int64_t(c.fields.size()));
    std::vector<std::string> got;
    for (const auto& f : fields) got.push_back(N(f));
    EXPECT_EQ(got, c.fields);
    std::vector<std::u16string> copy;
    EXPECT_EQ(CsvSplitLineCopy(U(c.line), U(c.delimiter), copy), int64_t(c.fields.size()));
    EXPECT_EQ(copy, fields);
    std::vector<std::string> bytes = {"left over"};
    EXPECT_EQ(CsvSplitLineUtf8(c.line, c.delimiter, bytes), int64_t(c.fields.size()));
    EXPECT_EQ(bytes, c.fields);
  }
}

TEST(CsvFields, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char16_t* value;
    const char16_t* delimiter;
    const char16_t* quoted;
  } cases[] = {
      {u"", u",", u""},
      {u"plain", u",", u"plain"},
      {u"a,b", u",", u"\"a,b\""},
      {u"say\"hi\"", u",", u"\"say\"\"hi\"\"\""},
      {u"line\nbreak", u",", u"\"line\nbreak\""},
      {u"cr\rhere", u",", u"\"cr\rhere\""},
      {u"a;b", u",", u"a;b"},
      {u"a;b", u";", u"\"a;b\""},
      {u"a,b", u"", u"\"a,b\""},       // empty delimiter means comma
      {u"a;b", u";;", u"\"a;b\""},     // the delimiter character, not the whole string
      {u" spaced ", u",", u" spaced "},
      {u"\"", u",", u"\"\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvQuoteField(c.value, c.delimiter), c.quoted) << N(c.value);
}

TEST(CsvFields, RecognisesNumbersInTextAndBytes) {
  const double kNo = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* text;
    int isNumber;       // CsvParseNumber
    int isNumberBytes;  // CsvParseNumberBytes (which also trims tabs)
    double value;
  } cases[] = {
      {"+5", 1, 1, 5},
      {"-0", 1, 1, -0.0},
      {".5", 1, 1, 0.5},
      {"5.", 1, 1, 5},
      {"1.5E-3", 1, 1, 0.0015},
      {" 12 ", 1, 1, 12},
      {"  -1.5e3  ", 1, 1, -1500},
      {"\t12", 0, 1, 12},
      {"42\t", 0, 1, 42},
      {"1e+5", 1, 1, 1e5},
      {"007", 1, 1, 7},
      {"-01", 1, 1, -1},
      {"1e3", 1, 1, 1000},
      {"", 0, 0, kNo},
      {"   ", 0, 0, kNo},
      {"+", 0, 0, kNo},
      {"-", 0, 0, kNo},
      {".", 0, 0, kNo},
      {"1e", 0, 0, kNo},
      {"1e+", 0, 0, kNo},
      {"e5", 0, 0, kNo},
      {".e5", 0, 0, kNo},
      {"0x10", 0, 0, kNo},
      {"0x1A", 0, 0, kNo},
      {"1,5", 0, 0, kNo},
      {"1,000", 0, 0, kNo},
      {"1 000", 0, 0, kNo},
      {"12abc", 0, 0, kNo},
      {"NaN", 0, 0, kNo},
      {"Infinity", 0, 0, kNo},
      {"--1", 0, 0, kNo},
      {"1.2.3", 0, 0, kNo},
      {"1e5.5", 0, 0, kNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 1234.0;
    EXPECT_EQ(CsvParseNumber(U(c.text), &v), c.isNumber);
    if (c.isNumber) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    } else {
      EXPECT_EQ(v, 1234.0);  // untouched
    }
    EXPECT_EQ(CsvParseNumber(U(c.text), nullptr), c.isNumber);

    double b = 1234.0;
    const std::string bytes = c.text;
    EXPECT_EQ(CsvParseNumberBytes(bytes.data(), int64_t(bytes.size()), 0, &b), c.isNumberBytes);
    if (c.isNumberBytes) {
      EXPECT_NEAR(b, c.value, std::fabs(c.value) * 1e-15);
      EXPECT_EQ(std::signbit(b), std::signbit(c.value));
    } else {
      EXPECT_EQ(b, 1234.0);
    }
  }
  // The string form converts exactly; far out of range gives what strtod gives.
  double v = 0;
  EXPECT_EQ(CsvParseNumber(u"0.1", &v), 1);
  EXPECT_EQ(v, 0.1);
  EXPECT_EQ(CsvParseNumber(u"1e999", &v), 1);
  EXPECT_EQ(v, HUGE_VAL);
  EXPECT_EQ(CsvParseNumber(u"-1e-999", &v), 1);
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(std::signbit(v));
  EXPECT_EQ(CsvParseNumber(u"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                           u"00000000000000000000000000000000000000000000000000000000000000001",
                           &v),
            1);
  EXPECT_EQ(v, 0.0);
}

TEST(CsvFields, ByteNumbersHonourTheQuotedFlag) {
  double v = 0;
  EXPECT_EQ(CsvParseNumberBytes("\"3.5\"", 5, 1, &v), 1);
  EXPECT_EQ(v, 3.5);
  EXPECT_EQ(CsvParseNumberBytes("\"3.5\"", 5, 0, &v), 0);  // without the flag the quotes are text
  EXPECT_EQ(CsvParseNumberBytes("\" 7\t\"", 5, 1, &v), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(CsvParseNumberBytes("\"\"", 2, 1, &v), 0);
  EXPECT_EQ(CsvParseNumberBytes(nullptr, 3, 0, &v), 0);
  EXPECT_EQ(CsvParseNumberBytes("5", 0, 0, &v), 0);
  EXPECT_EQ(CsvParseNumberBytes("5", -1, 0, &v), 0);
  // Digit-by-digit reading: close to, not always exactly, the rounded value.
  EXPECT_EQ(CsvParseNumberBytes("123456789.125", 13, 0, &v), 1);
  EXPECT_NEAR(v, 123456789.125, 1e-6);
}

TEST(CsvFields, RebuildsALineAroundAnEditedField) {
  struct Case {
    const char* line;
    const char* delimiter;
    int64_t n;
    const char* value;
    const char* rebuilt;
  } cases[] = {
      {",b,c", ",", 2, "x", ",b,x"},
      {"", ",", 2, "v", ",,v"},
      {"a", ",", 0, "x,y", R"("x,y")"},
      {R"("a",b)", ",", 1, "c", "a,c"},                    // quotes that were not needed go
      {R"("a,1",b)", ",", 1, R"(say "hi")", R"("a,1","say ""hi""")"},
      {R"(ab"c,d)", ",", 1, "e", R"("abc,d",e)"},          // the splitter's reading of a stray quote
      {"a;b", ";", 0, "x;y", R"("x;y";b)"},
      {"a,b,c", ",", 1, "", "a,,c"},
      {"a,b", ",", 4, "z", "a,b,,,z"},
      {"a,b", ",", -1, "z", "a,b"},                        // no such field: the line as it was
      {"a,b", ",", int64_t(1) << 40, "z", "a,b"},          // far past the line: refused, not padded
      {"a,b", ",", 2 + kCsvMaxPaddedFields, "z", "a,b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::u16string rebuilt = CsvReplaceFieldInLine(U(c.line), U(c.delimiter), c.n, U(c.value));
    EXPECT_EQ(N(rebuilt), c.rebuilt);
    if (c.n >= 0 && c.n < 100) {
      EXPECT_EQ(N(CsvFieldAt(rebuilt, U(c.delimiter), c.n)), c.value);  // what the cell editor checks
    }
  }
}

TEST(CsvFields, UnquotesByteRanges) {
  struct Case {
    const char* bytes;
    int64_t start, length, quoted;
    int64_t outStart, outLength, outQuoted;
  } cases[] = {
      {"x\"ab\"", 1, 4, 1, 2, 2, 1},   // wrapped: narrowed, flag kept
      {"x\"ab\"", 1, 4, 0, 1, 4, 0},   // not flagged: nothing happens
      {"xab\"", 1, 3, 1, 1, 3, 0},     // flagged but not wrapped: flag cleared
      {"x\"", 1, 1, 1, 1, 1, 0},       // too short
      {"x\"\"", 1, 2, 1, 2, 0, 1},     // empty inside
      {"xab", 1, -4, 1, 1, 0, 0},      // a negative length counts as 0
  };
  for (const auto& c : cases) {
    int64_t s = c.start, l = c.length, q = c.quoted;
    CsvUnquoteByteRange(c.bytes, &s, &l, &q);
    EXPECT_EQ(s, c.outStart) << c.bytes;
    EXPECT_EQ(l, c.outLength) << c.bytes;
    EXPECT_EQ(q, c.outQuoted) << c.bytes;
  }
  int64_t s = 0, l = 4, q = 1;
  CsvUnquoteByteRange(nullptr, &s, &l, &q);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(l, 4);
  CsvUnquoteByteRange("\"ab\"", &s, &l, nullptr);  // no flag given: nothing to narrow by
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 4);
  CsvUnquoteByteRange("\"ab\"", nullptr, &l, &q);  // nothing happens without start
}

TEST(CsvFields, ComparesByteRanges) {
  struct Case {
    const char* a;
    int64_t aQuoted;
    const char* b;
    int64_t bQuoted;
    int expected;
  } cases[] = {
      {"ab", 0, "abc", 0, -1},
      {"abc", 0, "ab", 0, 1},
      {"B", 0, "a", 0, -1},
      {"a\"\"b", 1, "a\"b", 0, 0},     // a flagged doubled quote is one quote
      {"a\"\"b", 0, "a\"b", 0, -1},    // unflagged it is two
      {"a\"b", 0, "a\"\"b", 1, 0},
      {"\"\"", 1, "\"", 0, 0},
      {"", 0, "", 0, 0},
      {"", 0, "a", 0, -1},
      {"\xC3\xA9", 0, "z", 0, 1},      // unsigned bytes: code-point order
      {"\xE2\x82\xAC", 0, "\xF0\x9F\x98\x80", 0, -1},
      {"same", 1, "same", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int64_t aLen = int64_t(std::strlen(c.a)), bLen = int64_t(std::strlen(c.b));
    EXPECT_EQ(CsvCompareFieldBytes(c.a, aLen, c.aQuoted, c.b, bLen, c.bQuoted), c.expected);
    EXPECT_EQ(CsvCompareFieldBytes(c.b, bLen, c.bQuoted, c.a, aLen, c.aQuoted), -c.expected);
  }
  EXPECT_EQ(CsvCompareFieldBytes(nullptr, 5, 0, "", 0, 0), 0);
  EXPECT_EQ(CsvCompareFieldBytes("a", -3, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(CsvCompareFieldBytes(nullptr, 0, 0, "a", 1, 0), -1);
}

TEST(CsvFields, FindsColumnsByExactName) {
  CsvTableInfo table;
  table.columns = {u"id", u"name", u"Name2", u"name"};
  EXPECT_EQ(FindCsvColumnIndex(&table, u"name"), 1);
  EXPECT_EQ(FindCsvColumnIndex(&table, u"Name"), -1);
  EXPECT_EQ(FindCsvColumnIndex(&table, u"Name2"), 2);
  EXPECT_EQ(FindCsvColumnIndex(&table, u""), -1);
  EXPECT_EQ(FindCsvColumnIndex(nullptr, u"id"), -1);
}

}  // namespace
