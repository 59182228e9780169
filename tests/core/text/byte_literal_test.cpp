// The literal search in UTF-8 bytes against a search of the decoded text: random byte texts
// (words of several scripts, broken sequences, NULs) and random needles, exact and ignoring case,
// must give the same matches; needles the bytes cannot answer for are refused.
#include "core/text/byte_literal.h"

#include <gtest/gtest.h>

#include <random>

#include "core/text/text_case.h"
#include "core/text/text_utf.h"

namespace {

const char* const kPieces[] = {"a", "A", "k", "K", "\xE2\x84\xAA", "s", "S", "\xC5\xBF", "i", "I", "\xC4\xB0", "\xC4\xB1",
                               "\xC3\xA9", "\xC3\x89", "\xD0\x9F", "\xD0\xBF", "\xCE\xA3", "\xCF\x83", "\xCF\x82",
                               "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", " ", "\n",
                               "\r", "0", "=", "\xFF", "\x80", "\xE2\x82", "\xED\xA0\x80",
                               "\xF0\x9F\x98", "\xEF\xBF\xBD"};

std::string RandomBytes(std::mt19937& rng, size_t pieces) {
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    const size_t k = rng() % (std::size(kPieces) + 1);
    if (k == std::size(kPieces)) s.push_back('\0');
    else s += kPieces[k];
  }
  return s;
}

// Start units of every match in the decoded text (overlapping), the reference.
std::vector<int64_t> DecodedMatches(const std::u16string& text, const std::u16string& needle, bool caseSensitive) {
  const std::u16string hay = caseSensitive ? text : Utf16ToLower(text);
  const std::u16string pat = caseSensitive ? needle : Utf16ToLower(needle);
  std::vector<int64_t> out;
  for (size_t at = hay.find(pat); at != std::u16string::npos; at = hay.find(pat, at + 1)) out.push_back(int64_t(at));
  return out;
}

std::vector<int64_t> ByteMatches(const ByteLiteral& lit, const std::string& bytes) {
  const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t n = int64_t(bytes.size());
  std::vector<int64_t> out;
  for (int64_t at = 0;;) {
    int64_t end = 0;
    const int64_t s = FindByteLiteral(lit, t, 0, n, at, n, &end);
    if (s < 0) break;
    EXPECT_EQ(Utf8DecodedLength(std::string_view(bytes).substr(size_t(s), size_t(end - s))), lit.units);
    out.push_back(Utf8DecodedLength(std::string_view(bytes).substr(0, size_t(s))));
    at = s + 1;
  }
  return out;
}

TEST(ByteLiteral, RandomTextsAndNeedlesMatchTheDecodedSearch) {
  std::mt19937 rng(4242);
  int usable = 0, tried = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomBytes(rng, 50 + rng() % 400);
    const std::u16string text = Utf8ToUtf16(bytes);
    for (int k = 0; k < 6; ++k) {
      std::u16string needle;
      if (k % 2 == 0 && text.size() > 4) {
        const size_t len = 1 + rng() % 4;
        needle = text.substr(rng() % (text.size() - len), len);
      } else {
        needle = Utf8ToUtf16(RandomBytes(rng, 1 + rng() % 3));
      }
      if (rng() % 3 == 0) needle = Utf16ToUpper(needle);
      for (int cs : {1, 0}) {
        ByteLiteral lit;
        ++tried;
        if (!PrepareByteLiteral(needle, cs, lit)) continue;
        ++usable;
        ASSERT_EQ(ByteMatches(lit, bytes), DecodedMatches(text, needle, cs))
            << "needle " << Utf16ToUtf8(needle) << " case " << cs << " round " << round;
      }
    }
  }
  EXPECT_GT(usable, tried / 2);
}

TEST(ByteLiteral, RefusesWhatTheBytesCannotAnswerFor) {
  ByteLiteral lit;
  EXPECT_FALSE(PrepareByteLiteral(u"", 1, lit));
  EXPECT_FALSE(PrepareByteLiteral(u"a\uFFFDb", 1, lit));  // broken bytes decode to U+FFFD as well
  EXPECT_FALSE(PrepareByteLiteral(std::u16string(1, char16_t(0xD800)), 1, lit));
  EXPECT_FALSE(PrepareByteLiteral(u"k", 0, lit));  // k, K and KELVIN SIGN differ in length
  EXPECT_TRUE(PrepareByteLiteral(u"k", 1, lit));
  EXPECT_TRUE(lit.fixedBytes);
  EXPECT_TRUE(PrepareByteLiteral(u"Request Handled", 0, lit));
  EXPECT_TRUE(lit.fixedBytes);  // ASCII letters only: compared as bytes, up to ASCII case
  EXPECT_TRUE(PrepareByteLiteral(u"kelvin", 0, lit));
  EXPECT_FALSE(lit.fixedBytes);  // the k is checked by decoding
  EXPECT_EQ(lit.runUnitFrom, 1);
}

TEST(ByteLiteral, StaysInsideItsBoundsAndLimits) {
  const std::string bytes = "abc abc abc";
  const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
  ByteLiteral lit;
  ASSERT_TRUE(PrepareByteLiteral(u"abc", 1, lit));
  int64_t end = 0;
  EXPECT_EQ(FindByteLiteral(lit, t, 0, 11, 0, 11, &end), 0);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(FindByteLiteral(lit, t, 0, 11, 1, 11, &end), 4);
  EXPECT_EQ(FindByteLiteral(lit, t, 0, 11, 1, 4, &end), -1);   // starts before 4 only
  EXPECT_EQ(FindByteLiteral(lit, t, 0, 10, 5, 10, &end), -1);  // the last one ends past 10
  EXPECT_EQ(FindByteLiteral(lit, t, 5, 11, 0, 11, &end), 8);   // nothing before lo
}

}  // namespace
