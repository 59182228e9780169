// The byte road of the find engine against the decoded road: over a mixed-script text (Latin with
// the characters that lower to ASCII, Greek, Cyrillic, CJK, emoji, NULs, broken bytes, LF, CR LF
// and lone CR breaks) random needles and patterns must give the same matches, at the same UTF-16
// positions, whether the mapped document is searched in its bytes or decoded.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/buffer/buffer_find.h"
#include "core/buffer/buffer_io.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "tests/support/test_env.h"

namespace Document_Core {
namespace {

std::string U8(std::u16string_view t) { return Utf16ToUtf8(t); }

struct RoadSwitch {
  int saved = G_FindByteRoad;
  ~RoadSwitch() { G_FindByteRoad = saved; }
};

// Words of several scripts; some carry the characters whose lower case is ASCII (KELVIN SIGN,
// capital I with dot) or that have none of their own (long s, dotless i).
const char* const kWords[] = {
    "request", "REQUEST", "Handled", "id=0000123", "id=0004567", "status=200", "took", "ms", "\xE2\x84\xAA" "elvin",
    "ke", "KELVIN", "\xC5\xBF" "tra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "\xC4\xB0stanbul", "\xC4\xB1" "rmak", "caf\xC3\xA9",
    "CAF\xC3\x89", "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    "\xF0\x9F\x98\x80" "ok", "\xF0\x90\x90\x80" "des", "\xF0\x90\x90\xA8" "des", "a_b", "x1", "aaaa", "-", "==", "ERROR", "error",
    "Error", "WARN", "\t", "\xEF\xBF\xBD", "end."};
// Bytes that do not decode to what they look like: each becomes one U+FFFD, or (a cut sequence)
// several.
const char* const kBroken[] = {"\xFF", "\x80", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"};

std::string MixedText(std::mt19937& rng, int lines) {
  std::string out;
  for (int l = 0; l < lines; ++l) {
    const int words = int(rng() % 12);
    for (int w = 0; w < words; ++w) {
      if (w) out += rng() % 9 == 0 ? "" : " ";
      out += rng() % 40 == 0 ? kBroken[rng() % std::size(kBroken)] : kWords[rng() % std::size(kWords)];
      if (rng() % 60 == 0) out.push_back('\0');
    }
    const unsigned end = rng() % 10;
    out += end < 6 ? "\n" : end < 9 ? "\r\n" : "\r";
  }
  return out;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = QuorvexTest::TestDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A needle taken from the text (so that it is found), sometimes with its case changed, sometimes
// one of the words whatever the text holds.
std::u16string RandomNeedle(std::mt19937& rng, const std::u16string& text) {
  if (rng() % 4 == 0) return Utf8ToUtf16(kWords[rng() % std::size(kWords)]);
  const size_t len = 1 + rng() % 8;
  const size_t at = rng() % (text.size() - len);
  std::u16string needle = text.substr(at, len);
  if (rng() % 3 == 0) needle = Utf16ToUpper(needle);
  return needle;
}

TEST(BufferFindRoads, PlainNeedlesGiveTheSameMatchesInBytesAndDecoded) {
  RoadSwitch keep;
  std::mt19937 rng(20260512);
  const std::string bytes = MixedText(rng, 1500);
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
    std::vector<int64_t> fast, slow;
    G_FindByteRoad = 1;
    FindInRange(&mapped, needle, cs, ww, start, end, fast, 0, 0, 0);
    FindInRange(&decoded, needle, cs, ww, start, end, slow, 0, 0, 0);
    ASSERT_EQ(fast, slow) << "needle " << U8(needle) << " case " << cs << " word " << ww << " [" << start << ", "
                          << end << ")";
    // Replace All's matches (no overlaps) and a limited search agree as well.
    int64_t n1 = 0, n2 = 0;
    ASSERT_EQ(FindInRange(&mapped, needle, cs, ww, start, end, fast, 3, 0, 0),
              FindInRange(&decoded, needle, cs, ww, start, end, slow, 3, 0, 0));
    ASSERT_EQ(fast, slow) << U8(needle);
    ASSERT_EQ(FindInRange(&mapped, needle, cs, ww, start, end, fast, 0, 1, 0),
              FindInRange(&decoded, needle, cs, ww, start, end, slow, 0, 1, 0));
    ASSERT_EQ(fast, slow) << U8(needle);
    (void)n1;
    (void)n2;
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
