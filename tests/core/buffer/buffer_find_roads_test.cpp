// The byte road of the find engine against the decoded road: over a mixed-script text (Latin with
// the characters that lower to ASCII, Greek, Cyrillic, CJK, emoji, NULs, broken bytes, LF, CR LF
// and lone CR breaks) random needles and patterns must give the same matches, at the same UTF-16
// positions, whether the mapped document is searched in its bytes or decoded.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/scan_parts.h"
#include "core/text/regex/regex.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "tests/support/mixed_text.h"
#include "tests/support/test_env.h"

namespace Document_Core {
namespace {

std::string U8(std::u16string_view t) { return Utf16ToUtf8(t); }

struct RoadSwitch {
  int saved = G_FindByteRoad;
  int64_t lineMode = G_RegexLineModeMinLength, block = G_RegexLineBlockUnits;
  int threads = LargeFile_Buffer::G_IndexScanThreads;
  int64_t part = LargeFile_Buffer::G_ScanPartMinBytes, slice = G_FindSliceBytes;
  ~RoadSwitch() {
    G_FindByteRoad = saved;
    G_RegexLineModeMinLength = lineMode;
    G_RegexLineBlockUnits = block;
    LargeFile_Buffer::G_IndexScanThreads = threads;
    LargeFile_Buffer::G_ScanPartMinBytes = part;
    G_FindSliceBytes = slice;
    G_FindCancelFlag = nullptr;
  }
};

// The ways a mapped document is searched: one core in big slices, and parts on several cores with
// slices of a few bytes (so that parts and slices end inside characters and matches).
void UseSplit(int split) {
  LargeFile_Buffer::G_IndexScanThreads = split ? 5 : 1;
  LargeFile_Buffer::G_ScanPartMinBytes = split ? 97 : int64_t(4) << 20;
  G_FindSliceBytes = split ? 13 : 1048576;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TestDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A needle taken from the text (so that it is found), sometimes with its case changed, sometimes
// one of the words whatever the text holds.
std::u16string RandomNeedle(std::mt19937& rng, const std::u16string& text) {
  if (rng() % 4 == 0) return Utf8ToUtf16(QuorvexTest::MixedScriptWord(rng));
  const size_t len = 1 + rng() % 8;
  const size_t at = rng() % (text.size() - len);
  std::u16string needle = text.substr(at, len);
  if (rng() % 3 == 0) needle = Utf16ToUpper(needle);
  return needle;
}

TEST(BufferFindRoads, PlainNeedlesGiveTheSameMatchesInBytesAndDecoded) {
  RoadSwitch keep;
  std::mt19937 rng(20260512);
  const std::string bytes = QuorvexTest::MixedScriptText(rng, 1500);
  const std::u16string text = Utf8ToUtf16(bytes);
  PieceTable mapped, decoded;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("mixed.txt", bytes)), 1) << G_TextStoreLastError;
  ASSERT_EQ(SetText(decoded, text, "", 1), 1);
  ASSERT_EQ(mapped.length, decoded.length);
  ASSERT_FALSE(mapped.isAscii);
  for (int i = 0; i < 200; ++i) {
    const std::u16string needle = RandomNeedle(rng, text);
    const int cs = int(rng() % 2), ww = rng() % 4 == 0 ? 1 : 0;
    int64_t start = 0, end = int64_t(text.size());
    if (rng() % 3 == 0) {
      start = int64_t(rng() % text.size());
      end = start + int64_t(rng() % 5000);
    }
    std::vector<int64_t> all, firstThree, last, fast;
    const int64_t allCount = FindInRange(&decoded, needle, cs, ww, start, end, all, 0, 0, 0);
    const int64_t threeCount = FindInRange(&decoded, needle, cs, ww, start, end, firstThree, 3, 0, 0);
    const int64_t lastCount = FindInRange(&decoded, needle, cs, ww, start, end, last, 0, 1, 0);
    for (int split : {0, 1}) {
      UseSplit(split);
      const std::string what = "needle " + U8(needle) + " case " + std::to_string(cs) + " word " +
                               std::to_string(ww) + " [" + std::to_string(start) + ", " + std::to_string(end) +
                               ") split " + std::to_string(split);
      ASSERT_EQ(FindInRange(&mapped, needle, cs, ww, start, end, fast, 0, 0, 0), allCount) << what;
      ASSERT_EQ(fast, all) << what;
      ASSERT_EQ(FindInRange(&mapped, needle, cs, ww, start, end, fast, 3, 0, 0), threeCount) << what;
      ASSERT_EQ(fast, firstThree) << what;
      ASSERT_EQ(FindInRange(&mapped, needle, cs, ww, start, end, fast, 0, 1, 0), lastCount) << what;
      ASSERT_EQ(fast, last) << what;
    }
  }
}

TEST(BufferFindRoads, RandomPatternsGiveTheSameMatchesInBytesAndDecoded) {
  RoadSwitch keep;
  G_RegexLineModeMinLength = 1;  // line mode for every range, as for big documents
  std::mt19937 rng(777);
  const std::string bytes = QuorvexTest::MixedScriptText(rng, 1200);
  PieceTable mapped;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("mixed-regex.txt", bytes)), 1);
  int matched = 0;
  for (int i = 0; i < 200; ++i) {
    const std::u16string pattern = QuorvexTest::RandomFindPattern(rng);
    const int64_t flags = kFindRegex | (rng() % 2 ? kFindMatchCase : 0) | (rng() % 5 == 0 ? kFindWholeWord : 0);
    int64_t start = 0, end = mapped.length;
    if (rng() % 4 == 0) {
      start = int64_t(rng() % mapped.length);
      end = start + int64_t(rng() % 8000);
    }
    std::vector<FindMatch> all, three, last, fast;
    G_FindByteRoad = 0;
    UseSplit(0);
    const int64_t allRc = FindMatches(&mapped, pattern, flags, start, end, all, 0, 0);
    const int64_t threeRc = FindMatches(&mapped, pattern, flags, start, end, three, 3, 0);
    const int64_t lastRc = FindMatches(&mapped, pattern, flags, start, end, last, 0, 1);
    if (allRc > 0) ++matched;
    G_FindByteRoad = 1;
    for (int split : {0, 1}) {
      UseSplit(split);
      G_RegexLineBlockUnits = split ? 40 : 262144;
      const std::string what = "pattern " + U8(pattern) + " flags " + std::to_string(flags) + " [" +
                               std::to_string(start) + ", " + std::to_string(end) + ") split " + std::to_string(split);
      ASSERT_EQ(FindMatches(&mapped, pattern, flags, start, end, fast, 0, 0), allRc) << what;
      ASSERT_EQ(fast, all) << what;
      ASSERT_EQ(FindMatches(&mapped, pattern, flags, start, end, fast, 3, 0), threeRc) << what;
      ASSERT_EQ(fast, three) << what;
      ASSERT_EQ(FindMatches(&mapped, pattern, flags, start, end, fast, 0, 1), lastRc) << what;
      ASSERT_EQ(fast, last) << what;
    }
  }
  EXPECT_GT(matched, 80);  // many patterns find something: the comparison is not of empty lists
}

// After deletions at both ends the document is one piece that starts and ends inside the file:
// positions are the document's, and bytes outside the piece are never taken for its text.
TEST(BufferFindRoads, APieceInsideTheFileIsSearchedAsTheDocument) {
  RoadSwitch keep;
  G_RegexLineModeMinLength = 1;
  std::mt19937 rng(31337);
  const std::string bytes = QuorvexTest::MixedScriptText(rng, 400);
  PieceTable mapped, decoded;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("cut.txt", bytes)), 1);
  ASSERT_EQ(SetText(decoded, Utf8ToUtf16(bytes), "", 1), 1);
  for (PieceTable* pt : {&mapped, &decoded}) {
    DeleteRange(*pt, pt->length - 7, 7);
    DeleteRange(*pt, 0, 5);
  }
  ASSERT_EQ(mapped.pieces.size(), 1u);
  ASSERT_EQ(GetText(mapped, 0, mapped.length), GetText(decoded, 0, decoded.length));
  for (int i = 0; i < 40; ++i) {
    const std::u16string needle = Utf8ToUtf16(QuorvexTest::MixedScriptWord(rng));
    const int cs = int(rng() % 2);
    std::vector<int64_t> fast, slow;
    EXPECT_EQ(FindInRange(&mapped, needle, cs, 1, 0, mapped.length, fast, 0, 0, 0),
              FindInRange(&decoded, needle, cs, 1, 0, decoded.length, slow, 0, 0, 0));
    EXPECT_EQ(fast, slow) << U8(needle);
    const std::u16string pattern = QuorvexTest::RandomFindPattern(rng);
    std::vector<FindMatch> bytesRoad, decodedRoad;
    G_FindByteRoad = 0;
    const int64_t rc = FindMatches(&mapped, pattern, kFindRegex | cs, 0, mapped.length, decodedRoad, 0, 0);
    G_FindByteRoad = 1;
    EXPECT_EQ(FindMatches(&mapped, pattern, kFindRegex | cs, 0, mapped.length, bytesRoad, 0, 0), rc) << U8(pattern);
    EXPECT_EQ(bytesRoad, decodedRoad) << U8(pattern);
  }
}

// A match that runs into the match limit ends the search with the error, the matches before it
// kept, whichever road ran and on however many cores.
TEST(BufferFindRoads, MatchErrorsAreReportedAsOnTheDecodedRoad) {
  RoadSwitch keep;
  G_RegexLineModeMinLength = 1;
  const RegexLimits saved = RegexGetLimits();
  RegexSetLimits({10000, 1000, 1024});
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    if (i == 211) bytes.append(30, 'a').append("b\n");
    else bytes += "aaa\n";
  }
  PieceTable mapped;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("limit.txt", bytes)), 1);
  for (const char16_t* pattern : {u"^(a+)+$", u"(a+)+$"}) {
    std::vector<FindMatch> slow, fast;
    G_FindByteRoad = 0;
    UseSplit(0);
    ASSERT_EQ(FindMatches(&mapped, pattern, kFindRegex, 0, mapped.length, slow, 0, 0), kFindMatchError);
    const std::u16string error = RegexLastError();
    EXPECT_EQ(error, u"PCRE2 match error -47: match limit exceeded");
    EXPECT_EQ(slow.size(), 211u);
    G_FindByteRoad = 1;
    for (int split : {0, 1}) {
      UseSplit(split);
      std::thread([] { RegexFree(RegexCompile(u"(", 0, 1)); }).join();  // another thread's error stays there
      ASSERT_EQ(FindMatches(&mapped, pattern, kFindRegex, 0, mapped.length, fast, 0, 0), kFindMatchError) << split;
      EXPECT_EQ(fast, slow) << split;
      EXPECT_EQ(RegexLastError(), error) << split;
    }
  }
  RegexSetLimits(saved);
}

TEST(BufferFindRoads, ACancelledSearchStopsAndLeavesNoCache) {
  RoadSwitch keep;
  UseSplit(1);
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + " \xD0\xBF\xD1\x80\xD0\xB8 key\n";
  PieceTable mapped;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("cancel.txt", bytes)), 1);
  std::atomic<int> cancel{1};
  G_FindCancelFlag = &cancel;
  std::vector<int64_t> found;
  const auto saved = G_FindCacheMinLength;
  G_FindCacheMinLength = 64;
  EXPECT_EQ(FindInRange(&mapped, u"key", 1, 0, 0, mapped.length, found, 0, 0, 0), 0);
  EXPECT_EQ(FindInRange(&mapped, u"key", 1, 0, 0, mapped.length, found, 1, 0, 1), 0);
  EXPECT_FALSE(IsFindCacheValid(&mapped, u"key", 1, 0));
  G_RegexLineModeMinLength = 1;
  std::vector<FindMatch> matches;
  for (const char16_t* pattern : {u"\\d+ \\S+ key", u"\\bk\\w+$", u"(?=k)\\w+$"}) {  // literal, block, per-line roads
    EXPECT_EQ(FindMatches(&mapped, pattern, kFindRegex, 0, mapped.length, matches, 0, 0), 0) << U8(pattern);
  }
  cancel = 0;
  EXPECT_EQ(FindMatches(&mapped, u"\\bk\\w+$", kFindRegex, 0, mapped.length, matches, 0, 0), 2000);
  EXPECT_EQ(FindInRange(&mapped, u"key", 1, 0, 0, mapped.length, found, 0, 0, 0), 2000);
  EXPECT_EQ(FindInRange(&mapped, u"key", 1, 0, 0, mapped.length, found, 1, 0, 1), 1);
  EXPECT_TRUE(IsFindCacheValid(&mapped, u"key", 1, 0));
  G_FindCacheMinLength = saved;
}

// Replace All takes its matches from left to right without overlaps: in bytes as decoded.
TEST(BufferFindRoads, ReplaceAllReplacesTheSameMatches) {
  std::mt19937 rng(2718);
  const std::string bytes = QuorvexTest::MixedScriptText(rng, 300);
  const std::string path = WriteFile("replace.txt", bytes);
  for (int i = 0; i < 30; ++i) {
    const std::u16string needle = i % 3 ? Utf8ToUtf16(QuorvexTest::MixedScriptWord(rng)) : u"aa";
    const int cs = int(rng() % 2), ww = int(rng() % 2);
    PieceTable mapped, decoded;
    ASSERT_EQ(InitFromMappedFile(mapped, path), 1);
    ASSERT_EQ(SetText(decoded, Utf8ToUtf16(bytes), "", 1), 1);
    int64_t n1 = -1, n2 = -1;
    EXPECT_EQ(ReplaceAll(&mapped, needle, u"<\u00e9>", cs, ww, &n1), ReplaceAll(&decoded, needle, u"<\u00e9>", cs, ww, &n2));
    EXPECT_EQ(n1, n2) << U8(needle);
    EXPECT_EQ(GetText(mapped, 0, mapped.length), GetText(decoded, 0, decoded.length)) << U8(needle);
  }
}

// Needles whose characters can be written with other bytes: the lower case of KELVIN SIGN is k,
// of capital I with dot is i; long s and dotless i have no ASCII lower case and stay apart.
TEST(BufferFindRoads, CaseInsensitiveNeedlesMeetTheCharactersThatLowerToThem) {
  const std::string bytes = "kelvin \xE2\x84\xAA" "ELVIN Kelvin\n\xC4\xB0stanbul istanbul \xC4\xB1stanbul\n"
                            "stra\xC3\x9F" "e \xC5\xBF" "tra\xC3\x9F" "e STRASSE\n";
  PieceTable mapped, decoded;
  ASSERT_EQ(InitFromMappedFile(mapped, WriteFile("fold.txt", bytes)), 1);
  ASSERT_EQ(SetText(decoded, Utf8ToUtf16(bytes), "", 1), 1);
  const struct {
    const char16_t* needle;
    std::vector<int64_t> expected;
  } cases[] = {
      {u"kelvin", {0, 7, 14}},
      {u"\u212Aelvin", {0, 7, 14}},
      {u"istanbul", {21, 30}},
      {u"stanbul", {22, 31, 40}},
      {u"strasse", {62}},
      {u"stra\u00DFe", {48}},
      {u"\u017Ftra", {55}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> fast, slow;
    FindInRange(&mapped, c.needle, 0, 0, 0, mapped.length, fast, 0, 0, 0);
    FindInRange(&decoded, c.needle, 0, 0, 0, decoded.length, slow, 0, 0, 0);
    EXPECT_EQ(slow, c.expected) << U8(c.needle);
    EXPECT_EQ(fast, c.expected) << U8(c.needle);
  }
}

}  // namespace
}  // namespace Document_Core
