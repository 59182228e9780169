// One field of a line set or replaced with the grid's quote rule, on UTF-8 and UTF-16 lines.
#include "tabular/bulk/csv_line_edit.h"

#include <gtest/gtest.h>

#include "core/text/text_utf.h"

namespace {

TEST(CsvLineEdit, SettingAFieldTouchesOnlyThatField) {
  // Columns count from zero. Column 3 of "a,b" does not exist yet, so the line first gains an
  // empty field 2 and the value lands after it: "a,b,,x".
  struct Case {
    const char* line;
    int64_t column;
    const char* value;
    const char* result;
  } cases[] = {
      {"a,b,c", 1, "x", "a,x,c"},
      {"a,b", 3, "x", "a,b,,x"},          // padded with empty fields
      {"", 0, "x", "x"},
      {"\"a,b\",c", 1, "x", "\"a,b\",x"},  // the quoted delimiter is part of field 0
      {"\"a\"\"b\",c", 0, "x", "x,c"},
      {"a,\"x, y\",2", 2, "v", "a,\"x, y\",v"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(SetCsvLineField<char>(c.line, ',', c.column, c.value, out)) << c.line;
    EXPECT_EQ(out, c.result) << c.line;
  }
  // Seeded so that a refused edit can be seen to leave the caller's string alone.
  std::string out = "kept";
  EXPECT_FALSE(SetCsvLineField<char>("a", ',', 70000, "x", out));  // too many new fields
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(CsvQuoteValue<char>("a,b", ','), "\"a,b\"");
  // The text holds no semicolon; its own quotes are what force quoting, and each one is doubled.
  EXPECT_EQ(CsvQuoteValue<char>("say \"hi\"", ';'), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvQuoteValue<char>("a,b", ';'), "a,b");
}

TEST(CsvLineEdit, ReplacingInsideAFieldsValue) {
  struct Case {
    const char* line;
    // Zero-based; -1 applies the search to the whole line without splitting or unquoting, and a
    // column past the last field changes nothing.
    int64_t column;
    const char* find;
    const char* replacement;
    // With wholeCell the value must equal the search text, so "us-east-1" leaves "us-east-1b"
    // alone; without it any occurrence inside the value is replaced.
    bool caseSensitive, wholeCell;
    const char* result;  // null: unchanged
  } cases[] = {
      {"1,us-east-1,x", 1, "us-east-1", "R", true, true, "1,R,x"},
      {"1,us-east-1b,x", 1, "us-east-1", "R", true, true, nullptr},
      {"1,ABC,x", 1, "abc", "z", false, false, "1,z,x"},
      {"1,ABC,x", 1, "abc", "z", true, false, nullptr},
      {"1,\"x, y\",2", 1, "x", "z", true, false, "1,\"z, y\",2"},
      {"1,\"x, y\",2", 1, ", ", "", true, false, "1,xy,2"},  // quotes go when no longer needed
      {"1,ab,2", 1, "b", "\"", true, false, "1,\"a\"\"\",2"},
      {"1,ab", 5, "a", "z", true, false, nullptr},            // no such field
      {"a,b,a", -1, "a", "zz", true, false, "zz,b,zz"},       // the whole line, raw
      {"a,b", -1, "a,b", "c", true, true, "c"},
      {"1,\xC3\x89t\xC3\xA9,2", 1, "\xC3\xA9T\xC3\x89", "x", false, true, "1,x,2"},  // case beyond ASCII
  };
  for (const Case& c : cases) {
    const CsvFieldReplace<char> r{c.find, c.replacement, c.caseSensitive, c.wholeCell};
    // A fresh marker for each case: a call that returns false must not have written to it.
    std::string out = "untouched";
    const bool changed = ReplaceInCsvLineField<char>(c.line, ',', c.column, r, out);
    EXPECT_EQ(changed, c.result != nullptr) << c.line << " / " << c.find;
    EXPECT_EQ(out, c.result ? c.result : "untouched") << c.line << " / " << c.find;
  }
}

TEST(CsvLineEdit, ADelimiterBeyondAsciiEditsAsUtf16) {
  std::u16string out;
  // U+00A7 takes two bytes in UTF-8 but one UTF-16 unit, so it fits a single char16_t delimiter.
  // The one inside the quotes belongs to field 1, which makes "d" field 2.
  EXPECT_TRUE(SetCsvLineField<char16_t>(u"a\u00a7\"b\u00a7c\"\u00a7d", u'\u00a7', 2, u"x", out));
  EXPECT_EQ(out, u"a\u00a7\"b\u00a7c\"\u00a7x");
  const CsvFieldReplace<char16_t> r{u"b", u"q", true, false};
  // The value is matched unquoted, and the result still holds the delimiter, so the quotes come
  // back. The text left in out by the previous call is replaced, not appended to.
  EXPECT_TRUE(ReplaceInCsvLineField<char16_t>(u"a\u00a7\"b\u00a7c\"", u'\u00a7', 1, r, out));
  EXPECT_EQ(out, u"a\u00a7\"q\u00a7c\"");
  EXPECT_EQ(CsvLineFieldValue<char16_t>(u"a,\"b \"\"c\"\"\",d", u',', 1), u"b \"c\"");
  // A field past the end reads as empty, the same answer an empty field gives.
  EXPECT_EQ(CsvLineFieldValue<char16_t>(u"a", u',', 3), u"");
}

}  // namespace
