// JSON text helpers: escapes, the cursor scanner, key union, pretty pieces, favourites array,
// the array-of-objects test and number texts.
#include "core/text/json_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <random>

#include <fstream>

#include "core/text/text_utf.h"
#include "tests/support/test_env.h"

namespace {

// Runs the JSON helpers over tables of inputs and expected results, then strains the pretty
// printer with deep, wide and random texts. The reading helpers share a JsonCursor and move its
// position forward; trouble shows as a 0 result, and nesting beyond the cap also leaves an error
// text in the cursor. The pretty printer appends to the string whose address MakeJsonCursor was
// given. The favourites helper has no result to compare, so its test plants callbacks in two
// global slots and empties them again.
std::string U8(std::u16string_view t) { return Utf16ToUtf8(t); }

TEST(JsonText, EscapeString) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"a\\nb", u"a\\\\nb"},  // the backslash is doubled first; the letter stays
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"l1\r\nl2\tx", u"l1\\r\\nl2\\tx"},
      {std::u16string(u"\x01\x1f", 2) + u'\0', u"\\u0001\\u001f\\u0000"},
      {u"Grüße €", u"Grüße €"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonEscapeString(c.in), c.out) << U8(c.in);
}

TEST(JsonText, UnquoteString) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"\"\"", u""},
      {u"x", u""},
      {u"\"plain\"", u"plain"},
      {u"'any quotes'", u"any quotes"},
      {u"\"a\\nb\\Nc\\td\\re\\bf\\fg\"", u"a\nb\nc\td\re\bf\fg"},
      {u"\"\\u00e9\\u20AC\"", u"é€"},
      {u"\"\\uD83D\\uDE00\"", u"\U0001F600"},
      {u"\"\\u0041\\u007f\"", u"A\x7f"},
      {u"\"\\uZZ\"", u"uZZ"},  // not a code: the letter stands for itself
      {u"\"\\\"q\\\\ \\/\"", u"\"q\\ /"},
      {u"\"end\\\"", u"end"},  // the final quote is dropped, then the lone backslash
  };
  for (const auto& c : cases) EXPECT_EQ(JsonUnquoteString(c.in), c.out) << U8(c.in);
}

TEST(JsonText, KeyUnionKeepsFirstAppearance) {
  // The "]" and "}" inside strings must not end a value early, and the nested key x must stay out
  // of the union.
  const std::u16string text = u"[{\"b\": 1, \"a\": {\"x\": [1, \"]\"]}}, {\"a\": null, \"c\": \"}\"}]";
  JsonCursor c = MakeJsonCursor(text);
  std::vector<std::u16string> keys;
  std::unordered_set<std::u16string> seen;
  // Positions count from 1, so 2 is the opening brace, where JsonCollectObjectKeys expects to
  // start. It ends just behind the closing brace, which is why a comma is peeked next.
  c.position = 2;
  ASSERT_EQ(JsonCollectObjectKeys(c, keys, seen), 1);
  JsonSkipWhitespace(c);
  ASSERT_EQ(JsonPretty_Peek(c), u",");
  c.position++;
  JsonSkipWhitespace(c);
  // The same keys and seen go in again: the second object's "a" is already in seen, so only "c" is
  // added.
  ASSERT_EQ(JsonCollectObjectKeys(c, keys, seen), 1);
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"b", u"a", u"c"}));
  EXPECT_EQ(JsonPretty_Peek(c), u"]");
}

TEST(JsonText, MalformedObjectsClearOk) {
  const char16_t* texts[] = {u"{\"a\" 1}", u"{\"a\": 1 \"b\": 2}", u"{a: 1}", u"{\"a\": [1, 2}", u"{\"a\": \"open",
                             u"{\"a\":"};
  for (const char16_t* t : texts) {
    JsonCursor c = MakeJsonCursor(t);
    std::vector<std::u16string> keys;
    std::unordered_set<std::u16string> seen;
    // Both signals have to agree, the 0 result and the cleared ok flag, so a caller can go by
    // either.
    EXPECT_EQ(JsonCollectObjectKeys(c, keys, seen), 0) << U8(t);
    EXPECT_EQ(c.ok, 0) << U8(t);
  }
}

// Numbers are copied as written, so 1.50 keeps its zero. Each level indents by two blanks, and
// empty containers stay on one line.
TEST(JsonText, PrettyPieces) {
  struct Case {
    std::u16string in;
    int ok;
    std::u16string out;
  } cases[] = {
      {u"[ \t\n ]", 1, u"[]"},
      {u"[1]", 1, u"[\n  1\n]"},
      {u"[1.50,\"a\\\"b\",{}]", 1, u"[\n  1.50,\n  \"a\\\"b\",\n  {}\n]"},
      {u"{\"a\":1,\"b\":[1,2]}", 1, u"{\n  \"a\": 1,\n  \"b\": [\n    1,\n    2\n  ]\n}"},
      {u"[1,]", 0, u""},
      {u"[1 2]", 0, u""},
      {u"{\"a\" 1}", 0, u""},
      {u"", 0, u""},
  };
  for (const auto& c : cases) {
    std::u16string out;
    JsonCursor cur = MakeJsonCursor(c.in, &out);
    EXPECT_EQ(JsonPretty_Value(cur, 0), c.ok) << U8(c.in);
    // The output of a failed run is not compared, because the printer may have written part of the
    // text before it met the error.
    if (c.ok) {
      EXPECT_EQ(out, c.out) << U8(c.in);
    }
  }
  // An array nested at depth 1 closes at its own level.
  std::u16string out;
  JsonCursor cur = MakeJsonCursor(u"[true]", &out);
  // Depth 1 is the array's own level: its item gets 2 x 2 = 4 blanks and the closing bracket 2.
  // The opening bracket gets none, since it follows whatever the caller has written.
  JsonPretty_Array(cur, 1);
  EXPECT_EQ(out, u"[\n    true\n  ]");
}

// The reader drops empty strings and repeats, and keeps the order of first appearance. The first
// item that is not a string ends the reading but keeps what came before: ["ok", 5, "never"] gives
// just "ok". A string left open at the end still counts.
TEST(JsonText, StringArrayItems) {
  struct Case {
    std::u16string in;
    std::vector<std::u16string> out;
  } cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"\"a\"", {}},  // no opening bracket
      {u" [\"/a/b.txt\", \"/c\\u00e9.log\", \"\", \"/a/b.txt\"] ", {u"/a/b.txt", u"/cé.log"}},
      {u"[\"/A\",\"/a\"]", {u"/A", u"/a"}},  // paths are case-sensitive here
      {u"[\"x\\\"y\\\\z\\/w\\n\"]", {u"x\"y\\z/w\n"}},
      {u"[\"ok\", 5, \"never\"]", {u"ok"}},
      {u"[\"open", {u"open"}},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonParseStringArrayItems(c.in), c.out) << U8(c.in);
}

// The lambdas planted below capture nothing, so they reach the test's list and the counter through
// these globals.
std::vector<std::u16string>* g_favourites = nullptr;
int g_redraws = 0;

TEST(JsonText, StringArrayGoesToTheFavouritesSlots) {
  std::vector<std::u16string> favourites{u"/old"};
  g_favourites = &favourites;
  g_redraws = 0;
  G_ReplaceFavoriteFiles = [](std::vector<std::u16string> files) { *g_favourites = std::move(files); };
  G_DrawFavoritesBar = [] { ++g_redraws; };
  JsonParseStringArray(u"[\"/new\"]");
  EXPECT_EQ(favourites, std::vector<std::u16string>{u"/new"});
  // A text that is no array still replaces the list, with an empty one, and redraws the bar; hence
  // two redraws in all.
  JsonParseStringArray(u"not an array");
  EXPECT_TRUE(favourites.empty());
  EXPECT_EQ(g_redraws, 2);
  // The slots must be emptied before the test ends, because the planted lambda writes through
  // g_favourites into a local vector.
  G_ReplaceFavoriteFiles = nullptr;
  G_DrawFavoritesBar = nullptr;
  JsonParseStringArray(u"[\"/x\"]");  // no shell: nothing to do, nothing breaks
}

// The answer hangs on the first characters that are not blank: a "[" followed by "{", by "]" or by
// the end of the text counts, and a byte order mark in front is skipped.
TEST(JsonText, ArrayOfObjectsTest) {
  const std::string dir = QuorvexTest::TempDir();
  struct Case {
    // The UTF-16 case holds NULs, so its length is given by hand: 2 bytes of mark and 4 characters
    // of 2 bytes make 10.
    std::string name, bytes;
    int expected;
  } cases[] = {
      {"objects.json", "[  \n {\"a\":1}]", 1},
      {"empty-array.json", "[ ]", 1},
      {"open.json", " [", 1},
      {"numbers.json", "[1, 2]", 0},
      {"object.json", "{\"a\":[{}]}", 0},
      {"blank.json", " \n\t", 0},
      {"nothing.json", "", 0},
      {"bom8.json", "\xEF\xBB\xBF[{}]", 1},
      {"bom16.json", std::string("\xFF\xFE[\0{\0}\0]\0", 10), 1},
  };
  for (const auto& c : cases) {
    const std::string path = dir + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(JsonTextIsArrayOfObjects(path), c.expected) << c.name;
  }
  // Only the first 512 bytes are read.
  std::ofstream(dir + "/late.json", std::ios::binary) << std::string(600, ' ') << "[{}]";
  // The 600 blanks fill the whole 512-byte window, so this file gives the same answer as a blank
  // one.
  EXPECT_EQ(JsonTextIsArrayOfObjects(dir + "/late.json"), 0);
  EXPECT_EQ(JsonTextIsArrayOfObjects(dir + "/missing.json"), 0);
  EXPECT_EQ(JsonTextIsArrayOfObjects(""), 0);
}

// JsonFormatNumber writes no exponent and at most 15 significant digits for a number with a
// fraction: 123456789012345.67 becomes 123456789012346. The tiny -1e-20 becomes 0 and loses its
// sign.
TEST(JsonText, NumberTexts) {
  struct Fmt {
    double v;
    const char16_t* out;
  } json[] = {{0.1, u"0.1"},       {2.50, u"2.5"},     {1234567.125, u"1234567.125"}, {-1e-20, u"0"},
              {0, u"0"},           {-3, u"-3"},        {1e15, u"1000000000000000"},  {123456789012345.67, u"123456789012346"},
              {1.0 / 3, u"0.333333333333333"}};
  for (const auto& c : json) EXPECT_EQ(JsonFormatNumber(c.v), c.out) << c.v;

  // With keep set, one zero decimal stays: 1000 gives 1,000.0 instead of 1,000. A negative
  // decimals count acts like 0, so -1234 with -3 is not rounded to thousands. A value that rounds
  // to zero loses its minus sign.
  struct Text {
    double v;
    int decimals, keep;
    const char16_t* out;
  } text[] = {{1234567.5, 2, 0, u"1,234,567.5"}, {1000, 2, 0, u"1,000"},  {1000, 2, 1, u"1,000.0"},
              {-0.25, 2, 0, u"-0.25"},          {999, 0, 0, u"999"},      {-1234, -3, 0, u"-1,234"},
              {0.004, 2, 0, u"0"},              {-0.004, 2, 1, u"0.0"},   {1234.5678, 2, 0, u"1,234.57"}};
  for (const auto& c : text) EXPECT_EQ(FormatDoubleText(c.v, c.decimals, c.keep), c.out) << c.v;

  EXPECT_EQ(FormatThousands(u""), u"0");
  EXPECT_EQ(FormatThousands(u"999"), u"999");
  EXPECT_EQ(FormatThousands(u"1234567"), u"1,234,567");
}

}  // namespace

namespace {

// Nested(2, u"1") gives [[1]], and 0 levels give the inside unchanged.
std::u16string Nested(int64_t levels, std::u16string_view inside) {
  return std::u16string(size_t(levels), u'[') + std::u16string(inside) + std::u16string(size_t(levels), u']');
}

// Pretty-prints `text` from depth 0; the answer is the ok flag, the output and the error.
struct Pretty {
  int ok = 0;
  std::u16string out, error;
};
Pretty Format(std::u16string_view text) {
  Pretty p;
  JsonCursor c = MakeJsonCursor(text, &p.out);
  p.ok = JsonPretty_Value(c, 0);
  p.error = c.error;
  return p;
}

// Each output line stands for at least one input character and is indented at most
// 2 x kJsonPrettyMaxDepth blanks.
size_t OutputBound(size_t inputLength) { return inputLength * size_t(2 * kJsonPrettyMaxDepth + 2) + 16; }

// A FIFO planted where a settings or list file is read gives nothing instead of a hung start-up.
TEST(RegularOpen, ReadersGiveNothingForAPlantedFifo) {
  const std::string fifo = QuorvexTest::TempDir() + "/favourites.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // reader without a check for it would hang the test rather than fail it.
  EXPECT_TRUE(ReadJsonSourceText(fifo, 1 << 20).empty());
  EXPECT_EQ(JsonTextIsArrayOfObjects(fifo), 0);
}

}  // namespace

TEST(JsonPretty, DepthIsCappedWithAClearError) {
  // The cap is inclusive: exactly kJsonPrettyMaxDepth brackets still print, with the 1 inside
  // indented by two blanks for each of them.
  const Pretty deepest = Format(Nested(kJsonPrettyMaxDepth, u"1"));
  EXPECT_EQ(deepest.ok, 1);
  EXPECT_NE(deepest.out.find(std::u16string(size_t(2 * kJsonPrettyMaxDepth), u' ') + u"1\n"), std::u16string::npos);
  // An object uses up a level just as an array does, so one object around kJsonPrettyMaxDepth
  // arrays is one level too many.
  for (const std::u16string& text :
       {Nested(kJsonPrettyMaxDepth + 1, u"1"), u"{\"a\":" + Nested(kJsonPrettyMaxDepth, u"") + u"}",
        std::u16string(size_t(2) << 20, u'[')}) {  // 2 M brackets once crashed the program
    const Pretty p = Format(text);
    EXPECT_EQ(p.ok, 0);
    EXPECT_EQ(p.error, kJsonNestedTooDeeply);
    EXPECT_NE(p.error.find(u"nested too deeply"), std::u16string::npos);
    EXPECT_LT(p.out.size(), size_t(40000));  // it stops where the cap is met
  }
  EXPECT_EQ(Format(u"[1,]").error, u"");  // plain syntax errors say nothing more
}

TEST(JsonPretty, OutputStaysLinearInTheInput) {
  // The worst case for the output: many values at the deepest level.
  std::u16string inside;
  // After the first value each one costs two input characters, a comma and a digit, yet gets a
  // whole output line with the deepest indent.
  for (int i = 0; i < 2000; ++i) inside += i ? u",1" : u"1";
  const std::u16string text = Nested(kJsonPrettyMaxDepth, inside);
  const Pretty p = Format(text);
  ASSERT_EQ(p.ok, 1);
  EXPECT_LE(p.out.size(), OutputBound(text.size()));
  // 60 KB of brackets once took 3.6 GB.
  const std::u16string brackets = std::u16string(30000, u'[') + std::u16string(30000, u']');
  // Without the cap, the indents of 30,000 levels add up to about 900 million blanks on the way in
  // and as many on the way out. At 2 bytes each, that is the 3.6 GB.
  const Pretty q = Format(brackets);
  EXPECT_EQ(q.ok, 0);
  EXPECT_LE(q.out.size(), OutputBound(brackets.size()));
}

// Seeded random and broken JSON through the pretty printer and the other cursor readers: none
// crashes, the output stays within its bound, and formatting a formatted text again changes
// nothing.
TEST(JsonPretty, FuzzedTextsAgainstTheCursorReaders) {
  // The fixed seed gives the same texts on every run of a build, so a failure can be repeated.
  std::mt19937 rng(20240611);
  const std::u16string pieces[] = {u"{", u"}", u"[", u"]", u",", u":", u" ", u"\n", u"\"", u"\\", u"\"k\"",
                                   u"\"s\\\"q\"", u"\"\\u00e9\"", u"1", u"-2.5e3", u"true", u"null", u"x",
                                   u"\t", u"\"\\", std::u16string(1, char16_t(0xD800)), u"\u00e9"};
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  std::function<void(std::u16string&, int)> value = [&](std::u16string& out, int depth) {
    // Beyond depth 150 only the first three cases can be drawn. They hold no further value, which
    // bounds the recursion.
    switch (depth > 150 ? pick(3) : pick(6)) {
      case 0: out += u"\"v" + std::u16string(pick(4), u'a') + u"\""; break;
      case 1: out += std::u16string(1, char16_t(u'0' + pick(10))); break;
      case 2: out += pieces[pick(std::size(pieces))]; break;  // noise
      case 3:
      case 4: {
        out += u'[';
        for (size_t n = pick(4); n > 0; --n) {
          value(out, depth + 1);
          if (n > 1) out += u',';
        }
        out += u']';
        break;
      }
      default: {
        out += u'{';
        for (size_t n = pick(3); n > 0; --n) {
          out += u"\"k" + std::u16string(1, char16_t(u'a' + pick(26))) + u"\":";
          value(out, depth + 1);
          if (n > 1) out += u',';
        }
        out += u'}';
      }
    }
  };
  int formatted = 0;
  for (int i = 0; i < 4000; ++i) {
    std::u16string text;
    // About a third of the texts start at a random depth of up to 199; those that start beyond 150
    // are one plain value or one noise piece.
    value(text, int(pick(3) == 0 ? pick(200) : 0));
    if (pick(8) == 0) text = Nested(int64_t(pick(2 * kJsonPrettyMaxDepth)), text);  // around the cap
    // The length must not be 0 here, because pick(0) would divide by zero. The insert below uses
    // size() + 1, which is at least 1 and also lets a piece land at the very end.
    if (pick(4) == 0 && !text.empty()) text.resize(pick(text.size()));            // cut short
    if (pick(4) == 0) text.insert(pick(text.size() + 1), pieces[pick(std::size(pieces))]);  // a stray piece
    const Pretty p = Format(text);
    ASSERT_LE(p.out.size(), OutputBound(text.size())) << U8(text);
    if (p.ok) {
      ++formatted;
      EXPECT_EQ(Format(p.out).out, p.out) << U8(text);
    }
    JsonCursor skip = MakeJsonCursor(text);
    JsonSkipValue(skip);
    // With positions counted from 1, length + 1 is the place just behind the last character, the
    // furthest a reader may get.
    EXPECT_LE(skip.position, skip.length + 1);
    if (!text.empty() && text[0] == u'{') {
      JsonCursor keys = MakeJsonCursor(text);
      std::vector<std::u16string> names;
      std::unordered_set<std::u16string> seen;
      JsonCollectObjectKeys(keys, names, seen);
      EXPECT_LE(keys.position, keys.length + 1);
    }
    // The results are ignored: these two calls only have to return, whatever the text.
    JsonParseStringArrayItems(text);
    JsonUnquoteString(text);
  }
  EXPECT_GT(formatted, 400);  // the generator also makes well-formed texts
}
