// The JSON formatter's text pieces: the pretty printer over the text as written, the search for
// JSON inside other text (and its bound on a long broken document), the block test of the log
// kinds and the member-name scan of an array of objects.
#include "datagrids/json/json_formatter.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "datagrids/json/json_validate.h"
#include "search/inspect/json_document.h"

namespace {

TEST(PrettyPrintJson, LaysOutValuesAsWrittenAndRefusesMalformedText) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"{\"a\":1,\"b\":[1,2]}", u"{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}"},
      {u"{}", u"{}"},
      {u"{   }", u"{}"},
      {u"[]", u"[]"},
      {u"[ \t\r\n ]", u"[]"},
      {u"{\"z\":1,\"a\":2}", u"{\n  \"z\": 1,\n  \"a\": 2\n}"},  // input order kept
      {u"[1.50, true]", u"[\n  1.50,\n  true\n]"},
      {u"[1.50, abc]", u""},  // a bare word is no JSON value
      {u"{\"q\":\"say \\\"hi\\\"\"}", u"{\n  \"q\": \"say \\\"hi\\\"\"\n}"},
      {u"{} and more words", u""},  // nor is a value followed by more
      {u"  \"text\"  ", u"\"text\""},
      // Malformed: missing colon, missing comma, trailing commas, unterminated string, empty.
      {u"{\"a\" 1}", u""},
      {u"{\"a\":1 \"b\":2}", u""},
      {u"{\"a\":1,}", u""},
      {u"[1,2,]", u""},
      {u"{\"a\":\"open", u""},
      {u"", u""},
      {u"   ", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
    EXPECT_EQ(PrettyPrintJson(c.in), c.out);
  }
}

// What RFC 8259 does not write, the printer and the search both refuse, and the printer says
// where the first error is. Each value stands in an array, so the search has one to try.
TEST(PrettyPrintJson, RefusesWhatIsNotJsonAtItsFirstError) {
  const struct {
    std::u16string text;
    int64_t errorAt;  // 0-based
  } cases[] = {
      {u"[1.0e+]", 1},   {u"[.2e-3]", 1}, {u"[2.]", 1},    {u"[-01]", 1},     {u"[+1]", 1},
      {u"[0x1]", 2},     {u"[Inf]", 1},   {u"[NaN]", 1},   {u"[-Infinity]", 1}, {u"[012]", 1},
      {u"[abc]", 1},     {u"[tru]", 1},   {u"[nul]", 1},
      {u"[\"a\tb\"]", 3}, {u"[\"a\nb\"]", 3}, {u"[\"\x01\"]", 2},  // raw control characters
      {u"[\"\\x\"]", 2}, {u"[\"\\u12\"]", 2}, {u"[\"ok\\uD800\"]", 4}, {u"[\"\\uDC00\"]", 2},
      {u"[\"\\uD800\\u0041\"]", 2},                      // a high surrogate escape needs a low one
      {std::u16string{u'[', u'"', u'a', char16_t(0xD800), u'"', u']'}, 3},  // a lone surrogate in the text
      {std::u16string{u'[', u'"', char16_t(0xDC00), u'"', u']'}, 2},
      {u"[1] x", 4},     {u"{\"a\":1}}", 7}, {u"[1][2]", 3},  // a value followed by more
      {u"[1 2]", 3},     {u"{\"a\" 1}", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    int64_t errorAt = -2;
    EXPECT_EQ(PrettyPrintJson(c.text, &errorAt), u"");
    EXPECT_EQ(errorAt, c.errorAt);
    EXPECT_FALSE(IsJsonText(c.text));
    JsonValue found;
    std::u16string text;
    EXPECT_FALSE(FindJsonInText(c.text, found, &text) && text == c.text) << std::string(text.begin(), text.end());
  }
  // What it does write stays JSON: an escaped pair, a zero, exponents, a character past ASCII.
  const std::u16string fine[] = {u"[\"\\uD83D\\uDE00\"]", u"[0, -0, 0.5, 1e5, 1E-2, -0.0e+0]",
                                 std::u16string{u'[', u'"', char16_t(0xD83D), char16_t(0xDE00), u'\u00e9', u'"', u']'}};
  for (const std::u16string& ok : fine) {
    int64_t errorAt = -2;
    EXPECT_FALSE(PrettyPrintJson(ok, &errorAt).empty()) << std::string(ok.begin(), ok.end());
    EXPECT_EQ(errorAt, -1);
  }
}

// The same rules over UTF-8 bytes (the grids validate files so): a string's bytes must be whole,
// shortest sequences of scalar values.
TEST(PrettyPrintJson, TheByteValidatorRefusesInvalidUtf8InStrings) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"[\"caf\xC3\xA9\"]", true},     {"[\"\xF0\x9F\x98\x80\"]", true},
      {"[\"\xC3\x28\"]", false},       {"[\"\xC0\xAF\"]", false},      // a broken and an overlong pair
      {"[\"\xED\xA0\x80\"]", false},  {"[\"\xE2\x82\"]", false},      // a surrogate, a cut sequence
      {"[\"\xF4\x90\x80\x80\"]", false}, {"[\"\xFF\"]", false},       // past U+10FFFF, no lead byte
  };
  for (const auto& c : cases) {
    JsonValidate::Validator<char> check(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(check.Document(), c.valid) << c.bytes;
    if (!c.valid) {
      EXPECT_EQ(check.ErrorAt(), 2u) << c.bytes;
    }
  }
}

TEST(PrettyPrintJson, StopsAtTheNestingCap) {
  const std::u16string deep = std::u16string(200, u'[') + std::u16string(200, u']');
  EXPECT_EQ(PrettyPrintJson(deep), u"");
  const std::u16string fine = std::u16string(100, u'[') + std::u16string(100, u']');
  EXPECT_FALSE(PrettyPrintJson(fine).empty());
}

TEST(FindJsonInText, FindsTheFirstParsableObjectOrArray) {
  struct Case {
    std::u16string in;
    bool found;
    std::u16string json;
  } cases[] = {
      {u"  {\"a\":1}  ", true, u"{\"a\":1}"},
      {u"2024-01-01 INFO request {\"id\":7,\"ok\":true} done", true, u"{\"id\":7,\"ok\":true}"},
      // The first "{" to the last "}" holds two objects, and the first "{" to the end too: the
      // search goes on from the next opener.
      {u"log {\"x\":1} {\"y\":2} tail", true, u"{\"y\":2}"},
      {u"values [1,2,3] here", true, u"[1,2,3]"},
      {u"no json at all", false, u""},
      {u"broken {\"a\":", false, u""},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
    JsonValue value;
    std::u16string json;
    EXPECT_EQ(FindJsonInText(c.in, value, &json), c.found);
    EXPECT_EQ(json, c.json);
  }
}

TEST(FindJsonInText, AnswersNotFoundWithinABoundOnALongBrokenDocument) {
  // Many containers enclose a trailing comma near the end: without a bound each opener would
  // read the whole text again, twice.
  std::u16string doc;
  const int depth = 120;
  for (int i = 0; i < depth; ++i) doc += u"{\"k\":[";
  for (int i = 0; i < 20000; ++i) doc += u"{\"n\":12345,\"s\":\"abcdef\"},";
  doc += u"1,";  // the fault: a trailing comma
  for (int i = 0; i < depth; ++i) doc += u"]}";
  JsonValue value;
  int64_t read = 0;
  EXPECT_FALSE(FindJsonInText(doc, value, nullptr, &read));
  EXPECT_LE(read, 10 * int64_t(doc.size()));
  EXPECT_GT(read, int64_t(doc.size()));  // it did try past the whole text
}

TEST(JsonLineOpensBlock, CountsBraces) {
  EXPECT_EQ(JsonLineOpensBlock(u"{\"a\": {\"b\": 1}"), 1);
  EXPECT_EQ(JsonLineOpensBlock(u"{\"a\": 1}"), 0);
  EXPECT_EQ(JsonLineOpensBlock(u"}"), 0);
  EXPECT_EQ(JsonLineOpensBlock(u""), 0);
}

TEST(ScanJsonArrayKeys, CollectsMemberNamesInFirstSeenOrder) {
  struct Case {
    std::u16string text;
    int64_t limit;
    int result;
    std::vector<std::u16string> keys;
  } cases[] = {
      {u"[]", 10, 1, {}},
      {u" [ {\"a\":1}, {\"b\":{\"x\":[1,{\"y\":2}]},\"a\":3} ] ", 10, 1, {u"a", u"b"}},
      {u"[1,2]", 10, 0, {}},
      {u"{\"a\":1}", 10, 0, {}},
      {u"[{\"a\":1}, garbage]", 1, 1, {u"a"}},
      {u"[{\"a\":1}, garbage]", 5, 0, {u"a"}},
      {u"[{\"a\":1},{\"b\":2", 5, 0, {u"a", u"b"}},  // cut inside: what was read is kept
      {u"[{\"a\\u0041\":1}]", 5, 1, {u"aA"}},
      {u"", 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    std::unordered_set<std::u16string> seen;
    std::vector<std::u16string> keys;
    EXPECT_EQ(ScanJsonArrayKeys(&seen, c.text, c.limit, keys), c.result);
    EXPECT_EQ(keys, c.keys);
  }
  std::vector<std::u16string> keys;
  EXPECT_EQ(ScanJsonArrayKeys(nullptr, u"[{\"a\":1}]", 5, keys), 0);
  std::unordered_set<std::u16string> seen;
  EXPECT_EQ(ScanJsonArrayKeys(&seen, u"[{\"a\":1}]", 0, keys), 0);
}

}  // namespace
