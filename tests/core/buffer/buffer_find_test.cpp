// Find and replace in a piece table: plain scans across pieces and chunks, the mapped byte
// search, the find cache, regular expressions and Replace All as one undo step.
#include "core/buffer/buffer_find.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/buffer/buffer_io.h"
#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "core/buffer/undo/undo_history.h"
#include "tests/support/test_env.h"

namespace Document_Core {
namespace {

std::string U8(std::u16string_view t) { return Utf16ToUtf8(t); }

// Restores the tunables a test shrinks.
struct Tunables {
  // The initializers read the globals when the object is built, so it must be declared before a
  // test changes a tunable.
  int64_t chunk = G_FindChunkUnits, cache = G_FindCacheMinLength, lineMode = G_RegexLineModeMinLength,
          block = G_RegexLineBlockUnits;
  // Runs on every way out of the test, also when a failed ASSERT returns early, so a shrunken
  // limit does not leak into the tests that follow in the same process.
  ~Tunables() {
    G_RegexLineBlockUnits = block;
    G_FindChunkUnits = chunk;
    G_FindCacheMinLength = cache;
    G_RegexLineModeMinLength = lineMode;
  }
};

// A failed ASSERT leaves only this helper, not the test that called it; the test then goes on with
// whatever the table holds.
void Load(PieceTable& pt, const std::u16string& text) { ASSERT_EQ(SetText(pt, text, "", 1), 1); }

// Writes the bytes as they are and returns the path for mapping. Binary mode matters on Windows,
// where text mode would turn each LF into CR LF and shift the positions the tests expect.
std::string MappedFile(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TempDir() + "/" + name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before the caller maps the file.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Gives just the positions and drops the returned count. With the defaults there is no limit on
// matches (max 0), all of them are listed rather than the last one, and the find cache is not
// consulted, so a plain call shows what a scan finds.
std::vector<int64_t> Find(PieceTable& pt, std::u16string_view needle, int cs, int ww, int64_t start, int64_t end,
                          int64_t max = 0, int last = 0, int cache = 0) {
  std::vector<int64_t> r;
  FindInRange(&pt, needle, cs, ww, start, end, r, max, last, cache);
  return r;
}

// Ends such as 100 lie past the text and are cut to its length. In the whole-word row the hits at
// 7 (concat), 11 (cat_) and 16 (cat1) drop out, since letters, digits and underscore continue a
// word while the full stop after 21 does not. The reversed range 7, 2 is read as [2, 7): the match
// at 3 ends at 5, the one at 6 would end at 8.
TEST(BufferFind, PlainSearchCases) {
  struct Case {
    std::u16string text;
    const char16_t* needle;
    int caseSensitive, wholeWord;
    int64_t start, end;
    std::vector<int64_t> expected;
  } cases[] = {
      {u"aaaa", u"aa", 1, 0, 0, 4, {0, 1, 2}},  // overlapping
      {u"Cat concat cat_ cat1 cat. cat", u"cat", 0, 1, 0, 100, {0, 21, 26}},
      {u"cat", u"cat", 1, 1, 0, 3, {0}},
      {u"HELLO hello", u"hello", 0, 0, 0, 11, {0, 6}},
      {u"HELLO hello", u"hello", 1, 0, 0, 11, {6}},
      {u"ab ab ab", u"ab", 1, 0, 7, 2, {3}},  // reversed range; a match must end by the range end
      {u"abc", u"", 1, 0, 0, 3, {}},
      {u"abc", u"abcd", 1, 0, 0, 3, {}},
      {u"caf\u00E9 x", u"\u00E9", 1, 1, 0, 6, {}},  // code 128+ counts as a word character
      {u"\u00C4rger \u00E4rger", u"\u00E4rger", 0, 0, 0, 20, {0, 6}},
  };
  for (const auto& c : cases) {
    PieceTable pt;
    Load(pt, c.text);
    EXPECT_EQ(Find(pt, c.needle, c.caseSensitive, c.wholeWord, c.start, c.end), c.expected)
        << U8(c.text) << " / " << U8(c.needle);
  }
}

TEST(BufferFind, MatchesAcrossPiecesAndChunks) {
  Tunables keep;
  PieceTable pt;
  // "needle" split over three pieces: original "ne", added "ed", original "le".
  Load(pt, u"xxnelexx needle");
  // Offset 4 is counted before the dashes go in. The second insertion then moves everything by
  // two, which puts the split needle at 4 and the whole one at 13.
  InsertText(pt, 4, u"ed");
  InsertText(pt, 0, u"--");
  ASSERT_EQ(GetText(pt, 0, 100), u"--xxneedlexx needle");
  ASSERT_GE(pt.pieces.size(), 4u) << DebugDump(pt);
  // Chunks of 3 and 1 units are shorter than the six-unit needle, so a match has to be put
  // together over chunk edges as well as piece edges.
  for (int64_t chunk : {65536, 3, 1}) {
    G_FindChunkUnits = chunk;
    EXPECT_EQ(Find(pt, u"needle", 1, 0, 0, 100), (std::vector<int64_t>{4, 13})) << chunk;
    // Ignoring case finds both, but the needle at 4 has an x on each side and is not a whole word.
    EXPECT_EQ(Find(pt, u"NEEDLE", 0, 1, 0, 100), (std::vector<int64_t>{13})) << chunk;
    EXPECT_EQ(Find(pt, u"needle", 1, 0, 0, 100, 1), (std::vector<int64_t>{4})) << chunk;
    EXPECT_EQ(Find(pt, u"needle", 1, 0, 0, 100, 0, 1), (std::vector<int64_t>{13})) << chunk;
    // Starting one unit inside the first match must skip it, not report its tail.
    EXPECT_EQ(Find(pt, u"needle", 1, 0, 5, 100), (std::vector<int64_t>{13})) << chunk;
  }
}

TEST(BufferFind, AMatchOverManyShortPieces) {
  PieceTable pt;
  Load(pt, u"xxabef");
  // Both insertions use offset 4, so the later c lands in front of d, and the text reads in the
  // opposite order to the edits.
  InsertText(pt, 4, u"d");
  InsertText(pt, 4, u"c");  // pieces "xxab", "c", "d", "ef"
  ASSERT_EQ(GetText(pt, 0, 100), u"xxabcdef");
  ASSERT_GE(pt.pieces.size(), 4u) << DebugDump(pt);
  for (int cs : {1, 0}) {
    EXPECT_EQ(Find(pt, u"abcdef", cs, 0, 0, 100), (std::vector<int64_t>{2})) << cs;
    EXPECT_EQ(Find(pt, u"bcde", cs, 0, 0, 100), (std::vector<int64_t>{3})) << cs;
    // Everything but the last x is there: the comparison reaches the end of the last piece with
    // one unit still to match and must fail there.
    EXPECT_EQ(Find(pt, u"xabcdefx", cs, 0, 0, 100), (std::vector<int64_t>{})) << cs;
    // The match covers [4, 6) and ends exactly at the range end, which still counts.
    EXPECT_EQ(Find(pt, u"cd", cs, 0, 3, 6), (std::vector<int64_t>{4})) << cs;
  }
}

TEST(BufferFind, MappedAsciiSearchReportsDocumentPositions) {
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, MappedFile("ascii.txt", "The cat sat. CAT\nconcat cat")), 1)
      << G_TextStoreLastError;
  // Guards the premise: a document that is not both mapped and ASCII would not exercise the search
  // this test is about.
  ASSERT_TRUE(pt.mapped && pt.isAscii);
  EXPECT_EQ(Find(pt, u"cat", 1, 0, 0, 100), (std::vector<int64_t>{4, 20, 24}));
  EXPECT_EQ(Find(pt, u"cat", 0, 1, 0, 100), (std::vector<int64_t>{4, 13, 24}));
  EXPECT_EQ(Find(pt, u"at", 1, 0, 5, 22), (std::vector<int64_t>{5, 9}));  // 21 ends past 22
  // After a deletion at the start the single piece begins inside the file.
  DeleteRange(pt, 0, 4);
  ASSERT_EQ(pt.pieces.size(), 1u);
  // Each position is four less than before the deletion: 4, 20 and 24 become 0, 16 and 20. An
  // offset counted from the start of the file would still show the old numbers.
  EXPECT_EQ(Find(pt, u"cat", 1, 0, 0, 100), (std::vector<int64_t>{0, 16, 20}));
  EXPECT_EQ(Find(pt, u"cat", 0, 1, 0, 100, 0, 1), (std::vector<int64_t>{20}));
}

TEST(BufferFind, TheCacheServesLargeDocumentsUntilAnEdit) {
  Tunables keep;
  // The text has 20 times 12 = 240 units, so a minimum of 64 makes it large enough for the cache.
  G_FindCacheMinLength = 64;
  PieceTable pt;
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"word needle ";
  Load(pt, text);
  int64_t pos = -1;
  // Although one match is asked for, this call stores all 20 positions: 5, 17, 29 and so on.
  ASSERT_EQ(FindNext(&pt, u"needle", 1, 0, 0, 0, &pos), 1);
  EXPECT_EQ(pos, 5);
  EXPECT_TRUE(IsFindCacheValid(&pt, u"needle", 1, 0));
  EXPECT_EQ(pt.findCachePositions.size(), 20u);
  // Served by the cache: even a poisoned entry is what comes back.
  pt.findCachePositions[1] = 18;
  ASSERT_EQ(FindNext(&pt, u"needle", 1, 0, 6, 0, &pos), 1);
  EXPECT_EQ(pos, 18);
  // The cached answer takes matches that start in the range (a scan only those that end in it).
  EXPECT_EQ(Find(pt, u"needle", 1, 0, 0, 8, 0, 0, 1), (std::vector<int64_t>{5}));
  // The needle at 5 ends at 11, beyond the range end 8, so the scan leaves out what the cached
  // answer above includes.
  EXPECT_EQ(Find(pt, u"needle", 1, 0, 0, 8, 0, 0, 0), (std::vector<int64_t>{}));
  // Different flags, or any edit, mean a fresh scan.
  EXPECT_FALSE(IsFindCacheValid(&pt, u"needle", 0, 0));
  InsertText(pt, 0, u"x");
  EXPECT_FALSE(IsFindCacheValid(&pt, u"needle", 1, 0));
  ASSERT_EQ(FindNext(&pt, u"needle", 1, 0, 7, 0, &pos), 1);
  // Here 18 is a true position: the needle at 17 was moved by the inserted x. The search has also
  // filled the cache again for the edited text.
  EXPECT_EQ(pos, 18);
  EXPECT_TRUE(IsFindCacheValid(&pt, u"needle", 1, 0));
}

TEST(BufferFind, AMegabyteDocumentFindsNextFromTheCache) {
  // Pins the default, because the text below is exactly that long: a document whose length equals
  // the minimum already uses the cache. Tests that lower the value must restore it for this to
  // hold.
  ASSERT_EQ(G_FindCacheMinLength, 1048576);
  PieceTable pt;
  std::u16string text(1048576, u'.');
  text.replace(1000, 3, u"key");
  text.replace(900000, 3, u"key");
  Load(pt, text);
  int64_t pos = -1;
  ASSERT_EQ(FindNext(&pt, u"key", 1, 0, 0, 0, &pos), 1);
  EXPECT_EQ(pos, 1000);
  ASSERT_TRUE(IsFindCacheValid(&pt, u"key", 1, 0));
  pt.findCachePositions.back() = 900001;  // only the cache can give this answer
  ASSERT_EQ(FindNext(&pt, u"key", 1, 0, 1001, 0, &pos), 1);
  EXPECT_EQ(pos, 900001);
}

TEST(BufferFind, FindNextWraps) {
  PieceTable pt;
  Load(pt, u"one two one");
  int64_t pos = -1;
  // The start equals the text length, so nothing is left ahead; only the wrapping call below goes
  // back to 0.
  EXPECT_EQ(FindNext(&pt, u"one", 1, 0, 11, 0, &pos), 0);
  EXPECT_EQ(FindNext(&pt, u"one", 1, 0, 11, 1, &pos), 1);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(FindNext(&pt, u"one", 1, 0, 1, 0, &pos), 1);
  EXPECT_EQ(pos, 8);
  // An empty needle finds nothing even with wrap on, and a null output pointer gives 0 instead of
  // a match.
  EXPECT_EQ(FindNext(&pt, u"", 1, 0, 0, 1, &pos), 0);
  EXPECT_EQ(FindNext(&pt, u"one", 1, 0, 0, 1, nullptr), 0);
}

// The result is the number of matches listed, or -1 when the pattern does not compile. Asking for
// the last match lists one and returns 1. Without kFindMatchCase letters match in either case, and
// without kFindRegex the pattern is taken as plain text.
TEST(BufferFind, RegexMatches) {
  struct Case {
    std::u16string text;
    const char16_t* pattern;
    int64_t flags, start, end, max;
    int last;
    int64_t result;
    std::vector<FindMatch> expected;
  } cases[] = {
      {u"a1 b22 c333", u"\\d+", kFindRegex, 0, 100, 0, 0, 3, {{1, 1}, {4, 2}, {8, 3}}},
      {u"a1 b22 c333", u"\\d+", kFindRegex, 0, 100, 2, 0, 2, {{1, 1}, {4, 2}}},
      {u"a1 b22 c333", u"\\d+", kFindRegex, 0, 100, 0, 1, 1, {{8, 3}}},
      {u"x*y", u"x*", kFindRegex, 0, 3, 0, 0, 1, {{0, 1}}},  // empty matches are skipped
      {u"Cat cat", u"cat", kFindRegex, 0, 7, 0, 0, 2, {{0, 3}, {4, 3}}},
      {u"Cat cat", u"cat", kFindRegex | kFindMatchCase, 0, 7, 0, 0, 1, {{4, 3}}},
      {u"cat concat", u"cat", kFindRegex | kFindWholeWord, 0, 10, 0, 0, 1, {{0, 3}}},
      {u"line1\nline2", u"^line", kFindRegex, 0, 11, 0, 0, 1, {{0, 4}}},  // whole range: start only
      {u"abc", u"(", kFindRegex, 0, 3, 0, 0, -1, {}},
      {u"abc", u"b", 0, 0, 3, 0, 0, 1, {{1, 1}}},  // plain
  };
  for (const auto& c : cases) {
    PieceTable pt;
    Load(pt, c.text);
    std::vector<FindMatch> m;
    EXPECT_EQ(FindMatches(&pt, c.pattern, c.flags, c.start, c.end, m, c.max, c.last), c.result) << U8(c.pattern);
    EXPECT_EQ(m, c.expected) << U8(c.pattern);
  }
}

TEST(BufferFind, RegexLineModeOverAMappedDocument) {
  Tunables keep;
  // The document has 34 units, so a minimum of 8 switches on line mode, where ^ matches at every
  // line start: 0, 9 and 30. The third line begins with x and gives nothing.
  G_RegexLineModeMinLength = 8;
  PieceTable pt;
  ASSERT_EQ(InitFromMappedFile(pt, MappedFile("lines.txt", "line one\nline two\nxline three\nline")), 1);
  std::vector<FindMatch> m;
  EXPECT_EQ(FindMatches(&pt, u"^line", kFindRegex, 0, 100, m, 0, 0), 3);
  EXPECT_EQ(m, (std::vector<FindMatch>{{0, 4}, {9, 4}, {30, 4}}));
  // CR LF lines, blocks of a few lines (most of them skipped unseen), and patterns that see
  // line ends: each gives what matching every line on its own gives.
  std::string bytes;
  // Rows 0 to 32 take six bytes each, so row 17 starts at 102 and row 33 at 198. The digits are
  // then expected at 102 + 2 = 104 and 198 + 4 = 202, and $ must match before the CR, not only
  // before the LF.
  for (int i = 0; i < 40; ++i) bytes += i == 17 ? "x=12\r\n" : (i == 33 ? "end 7\r\n" : "text\r\n");
  PieceTable crlf;
  ASSERT_EQ(InitFromMappedFile(crlf, MappedFile("crlf.txt", bytes)), 1);
  // A block of 16 units holds fewer than three rows and a block of 1 is smaller than any row, yet
  // neither may change the matches.
  for (int64_t block : {262144, 16, 1}) {
    G_RegexLineBlockUnits = block;
    EXPECT_EQ(FindMatches(&crlf, u"\\d+$", kFindRegex, 0, 1000, m, 0, 0), 2) << block;
    EXPECT_EQ(m, (std::vector<FindMatch>{{17 * 6 + 2, 2}, {33 * 6 + 4, 1}})) << block;
    // In 12 the final 2 follows another digit, so only the 7 passes the lookbehind.
    EXPECT_EQ(FindMatches(&crlf, u"(?<!\\d)\\d$", kFindRegex, 0, 1000, m, 0, 0), 1) << block;
    EXPECT_EQ(FindMatches(&crlf, u"^t\\w+$", kFindRegex, 0, 1000, m, 0, 0), 38) << block;
    // Offset 100 is the CR of row 16, so the range begins in the middle of a line break.
    EXPECT_EQ(FindMatches(&crlf, u"^end", kFindRegex, 100, 1000, m, 0, 0), 1) << block;
  }
  // A pattern that speaks of line breaks sees the range as one text.
  EXPECT_EQ(FindMatches(&pt, u"one\\nline", kFindRegex, 0, 100, m, 0, 0), 1);
  EXPECT_EQ(m, (std::vector<FindMatch>{{5, 8}}));
}

TEST(BufferFind, MatchErrorsAreNotNoMatch) {
  const RegexLimits saved = RegexGetLimits();
  // The tight limits make the nested repeat fail quickly: 30 letters can be split between the two
  // plus signs in a vast number of ways, and the closing b rules out every one.
  RegexSetLimits({10000, 1000, 1024});
  PieceTable pt;
  std::u16string text(30, u'a');
  text.push_back(u'b');
  Load(pt, text);
  std::vector<FindMatch> m;
  EXPECT_EQ(FindMatches(&pt, u"^(a+)+$", kFindRegex, 0, 100, m, 0, 0), kFindMatchError);
  EXPECT_EQ(RegexLastError(), u"PCRE2 match error -47: match limit exceeded");
  // Starts at a value that cannot be mistaken for a result, to show that the failed call sets the
  // count to 0.
  int64_t count = 7;
  EXPECT_EQ(ReplaceAllEx(&pt, u"^(a+)+$", u"x", kFindRegex, 0, 100, &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(GetText(pt, 0, 100), text);
  int64_t pos = 0, len = 0;
  // FindNextEx has no separate error value: a match error gives the same 0 as finding nothing.
  EXPECT_EQ(FindNextEx(&pt, u"^(a+)+$", kFindRegex, 0, 1, 1, &pos, &len), 0);
  // The checks above are EXPECTs, which do not return, so this restore is reached even when one
  // fails.
  RegexSetLimits(saved);
}

TEST(BufferFind, FindNextExBothWays) {
  Tunables keep;
  PieceTable pt;
  Load(pt, u"abc abcd abc");  // matches of "abc" at 0, 4, 9
  int64_t pos = -1, len = -1;
  ASSERT_EQ(FindNextEx(&pt, u"abc", 0, 1, 1, 0, &pos, &len), 1);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(len, 3);
  ASSERT_EQ(FindNextEx(&pt, u"abc", 0, 10, -1, 0, &pos, &len), 1);  // last that ends by 10
  EXPECT_EQ(pos, 4);
  ASSERT_EQ(FindNextEx(&pt, u"abc", 0, 0, -1, 1, &pos, &len), 1);  // wraps to the last
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(FindNextEx(&pt, u"abc", 0, 0, -1, 0, &pos, &len), 0);
  // A failed search resets the position, which still held 9 from the call before.
  EXPECT_EQ(pos, 0);
  ASSERT_EQ(FindNextEx(&pt, u"ab+c?d", kFindRegex, 0, 1, 0, &pos, &len), 1);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(FindNextEx(&pt, u"[", kFindRegex, 0, 1, 1, &pos, &len), 0);
  // From the cache, backwards takes the last match that starts before `from`.
  G_FindCacheMinLength = 4;
  ASSERT_EQ(FindNext(&pt, u"abc", 0, 0, 0, 0, &pos), 1);
  ASSERT_TRUE(IsFindCacheValid(&pt, u"abc", 0, 0));
  ASSERT_EQ(FindNextEx(&pt, u"abc", 0, 10, -1, 0, &pos, &len), 1);
  EXPECT_EQ(pos, 9);
}

TEST(BufferFind, ReplaceAllIsOneUndoStep) {
  PieceTable pt;
  Load(pt, u"aaa");
  int64_t count = 0;
  // The replacement contains the needle, and text just put in is not searched again: three matches
  // give six letters, and a single Undo takes back all three.
  EXPECT_EQ(ReplaceAllEx(&pt, u"a", u"aa", 0, 0, 3, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetText(pt, 0, 100), u"aaaaaa");
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_EQ(GetText(pt, 0, 100), u"aaa");

  Load(pt, u"cat concat Cat");
  EXPECT_EQ(ReplaceAll(&pt, u"cat", u"dog", 0, 1, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetText(pt, 0, 100), u"dog concat dog");
  // With no match nothing is recorded, so the Undo below reverts the dog replacement.
  EXPECT_EQ(ReplaceAll(&pt, u"zebra", u"x", 0, 0, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_EQ(GetText(pt, 0, 100), u"cat concat Cat");
}

// A pattern or replacement that is malformed returns 0, the same as no match, with a count of 0
// and the text untouched. The first row differs from a search, which would list three overlapping
// matches: replacing goes on after each match, so it takes 0 and 2.
TEST(BufferFind, ReplaceAllExCases) {
  struct Case {
    std::u16string text;
    const char16_t* pattern;
    const char16_t* replacement;
    int64_t flags, start, end;
    int result;
    int64_t count;
    std::u16string expected;
  } cases[] = {
      {u"aaaa", u"aa", u"b", 0, 0, 4, 1, 2, u"bb"},  // not overlapping
      {u"a a a a a", u"a", u"XY", 0, 2, 8, 1, 3, u"a XY XY XY a"},  // only inside [2, 8)
      {u"user=alice id=7", u"(?<k>\\w+)=(?<v>\\w+)", u"${k} -> '${v}'", kFindRegex, 0, 100, 1, 2,
       u"user -> 'alice' id -> '7'"},
      {u"hello world", u"(\\w)(\\w*)", u"\\U$1\\E$2", kFindRegex, 0, 100, 1, 2, u"Hello World"},
      // Groups and lookbehind see the text around the match, not the match alone.
      {u"xa ya", u"(?<=(\\w))a", u"[$1]", kFindRegex, 0, 100, 1, 2, u"x[x] y[y]"},
      {u"a1b2", u"\\d", u"#", kFindRegex, 0, 100, 1, 2, u"a#b#"},
      {u"abc", u"(", u"x", kFindRegex, 0, 3, 0, 0, u"abc"},
      {u"abc", u"b", u"${9}", kFindRegex, 0, 3, 0, 0, u"abc"},  // malformed replacement
      {u"abc", u"z", u"x", kFindRegex, 0, 3, 0, 0, u"abc"},
      {u"abc", u"b", u"x", 0, 2, 2, 0, 0, u"abc"},  // empty range
  };
  for (const auto& c : cases) {
    PieceTable pt;
    Load(pt, c.text);
    int64_t count = -1;
    EXPECT_EQ(ReplaceAllEx(&pt, c.pattern, c.replacement, c.flags, c.start, c.end, &count), c.result)
        << U8(c.pattern);
    EXPECT_EQ(count, c.count) << U8(c.pattern);
    EXPECT_EQ(GetText(pt, 0, 1000), c.expected) << U8(c.pattern);
  }
}

TEST(BufferFind, ManyReplacementsRewriteTheSpanInOneStep) {
  PieceTable pt;
  std::u16string text, expected;
  for (int i = 0; i < 6000; ++i) {
    text += u"k=v\n";
    expected += u"v:k\n";
  }
  Load(pt, text);
  int64_t count = 0;
  ASSERT_EQ(ReplaceAllEx(&pt, u"(\\w)=(\\w)", u"$2:$1", kFindRegex, 0, pt.length, &count), 1);
  EXPECT_EQ(count, 6000);
  EXPECT_EQ(GetText(pt, 0, pt.length), expected);
  // Each of the 6000 rows ends in LF, and the empty line after the last one counts too.
  EXPECT_EQ(GetLineCount(pt), 6001);
  EXPECT_EQ(Undo(pt), 1);
  EXPECT_EQ(GetText(pt, 0, pt.length), text);
}

TEST(BufferFind, ExpandReplacement) {
  std::u16string out;
  EXPECT_EQ(ExpandReplacement(u"x", u"$1 as is", 0, u"x", 0, 1, &out), 1);
  EXPECT_EQ(out, u"$1 as is");
  // The text passed in is the whole subject, with the match given by position 6 and length 3.
  // Matching there again gives the groups 3 and 4, and the earlier 1-2 plays no part.
  EXPECT_EQ(ExpandReplacement(u"(\\d+)-(\\d+)", u"$2-$1", kFindRegex, u"a 1-2 3-4", 6, 3, &out), 1);
  EXPECT_EQ(out, u"4-3");
  // \K puts the match after where its attempt began.
  EXPECT_EQ(ExpandReplacement(u"(a)\\Kb", u"<$1>", kFindRegex, u"ab ab", 4, 1, &out), 1);
  EXPECT_EQ(out, u"<a>");
  EXPECT_EQ(ExpandReplacement(u"(", u"x", kFindRegex, u"x", 0, 1, &out), 0);
}

TEST(BufferFind, Helpers) {
  PieceTable pt;
  Load(pt, u"a_b c");
  EXPECT_EQ(CharAt(&pt, 1), u'_');
  EXPECT_EQ(CharAt(&pt, -1), 0);
  EXPECT_EQ(CharAt(&pt, 5), 0);
  EXPECT_EQ(IsWholeWordAt(&pt, 4, 1), 1);
  // The underscore before b is a word character, so b is not a word by itself, while c has a space
  // before it and the text end after it.
  EXPECT_EQ(IsWholeWordAt(&pt, 2, 1), 0);
  EXPECT_EQ(RegexCaseOption(kFindMatchCase), 0u);
  EXPECT_EQ(RegexCaseOption(kFindRegex), Regex_NoCase);
  struct Case {
    const char16_t* pattern;
    int expected;
  } cases[] = {{u"a\\nb", 1}, {u"a\\r", 1}, {u"\\R", 1}, {u"a\nb", 1}, {u"\\\\n", 0}, {u"\\d+", 0}, {u"n", 0}};
  // An escaped backslash followed by n stands for a backslash and a letter, so it must not count
  // as a line break; a real LF character in the pattern does.
  for (const auto& c : cases) EXPECT_EQ(PatternMentionsLineBreak(c.pattern), c.expected) << U8(c.pattern);
  std::vector<int64_t> r;
  EXPECT_EQ(FindInRange(nullptr, u"a", 1, 0, 0, 1, r, 0, 0, 1), 0);
  std::vector<FindMatch> m;
  EXPECT_EQ(FindMatches(nullptr, u"a", kFindRegex, 0, 1, m, 0, 0), 0);
}

}  // namespace
}  // namespace Document_Core
