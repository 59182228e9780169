// UTF-8 <-> UTF-16: every class of ill-formed input decodes to one U+FFFD per byte that the
// sequence-length rule treats as a one-byte character, and decoded lengths equal counted ones.
#include "core/text/text_utf.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DecodeCase. A
// failing case then prints its name instead of a dump of its fields.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, DecodesAndCountsAlike) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected);
  // The count is in UTF-16 units, not characters: F0 9F 98 80 is one character but counts as 2,
  // its surrogate pair.
  EXPECT_EQ(Utf8DecodedLength(c.bytes), int64_t(c.expected.size()));
}

// A string object rather than a literal, because the table joins replacements with +, and two bare
// literals cannot be added.
const std::u16string R = u"\uFFFD";

// A rejected lead byte uses up only itself, and the bytes after it are judged afresh. In E0 80 AF
// the second byte is below A0, so E0 stands alone, then 80 and AF are lone continuations: three
// replacements. A sequence cut short follows the same rule, so E2 9C at the end gives two, not
// one. Texts with a NUL pass an explicit length, since construction from a plain literal would
// stop there. The case names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    ::testing::Values(
        DecodeCase{"empty", "", u""},
        DecodeCase{"ascii", "abc", u"abc"},
        DecodeCase{"nul_kept", std::string("a\0b\0", 4), std::u16string(u"a\0b\0", 4)},
        DecodeCase{"two_byte", "\xC3\xA9", u"\u00E9"},
        DecodeCase{"three_byte", "\xE2\x9C\x93", u"\u2713"},
        DecodeCase{"four_byte_is_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        DecodeCase{"max_code_point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        DecodeCase{"lone_continuation", "a\x80z", u"a" + R + u"z"},
        DecodeCase{"continuation_run", "\x80\xBF\x90", R + R + R},
        DecodeCase{"overlong_c0", "\xC0\xAF", R + R},
        DecodeCase{"overlong_c1", "\xC1\xBF", R + R},
        DecodeCase{"overlong_e0", "\xE0\x80\xAF", R + R + R},
        DecodeCase{"overlong_f0", "\xF0\x80\x80\xAF", R + R + R + R},
        DecodeCase{"surrogate_ed_a0", "\xED\xA0\x80", R + R + R},
        DecodeCase{"surrogate_ed_bf", "\xED\xBF\xBF", R + R + R},
        DecodeCase{"ed_9f_ok", "\xED\x9F\xBF", u"\uD7FF"},
        DecodeCase{"above_10ffff", "\xF4\x90\x80\x80", R + R + R + R},
        DecodeCase{"f5_to_ff", "\xF5\xF8\xFC\xFE\xFF", R + R + R + R + R},
        DecodeCase{"cut_two_at_end", "a\xC3", u"a" + R},
        DecodeCase{"cut_three_at_end", "a\xE2\x9C", u"a" + R + R},
        DecodeCase{"cut_four_at_end", "\xF0\x9F\x98", R + R + R},
        DecodeCase{"cut_then_ascii", "\xE2\x9Cx", R + R + u"x"},
        DecodeCase{"lead_then_lead", "\xC3\xC3\xA9", R + u"\u00E9"},
        DecodeCase{"bom_is_a_character", "\xEF\xBB\xBFx", u"\uFEFFx"},
        DecodeCase{"nul_inside_sequence", std::string("\xE2\0\x93", 3), R + std::u16string(u"\0", 1) + R}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// For the leads E0, ED, F0 and F4 the second byte has a narrower range than 80..BF, and the pairs
// here sit on both sides of each limit: E0 A0 80 gives 3 but E0 9F 80 gives 1, ED 9F 80 gives 3
// but ED A0 80 gives 1. A sequence that is cut or broken also gives 1, so a caller that adds the
// result to its position still moves forward.
TEST(Utf8SequenceLength, FollowsTheCountingRule) {
  struct Case {
    std::string bytes;
    int expected;
  } cases[] = {{"A", 1},           {"\xC2\x80", 2},     {"\xDF\xBF", 2},     {"\xC2", 1},
               {"\xE0\xA0\x80", 3}, {"\xE0\x9F\x80", 1}, {"\xED\x9F\x80", 3}, {"\xED\xA0\x80", 1},
               {"\xEF\xBF\xBF", 3}, {"\xF0\x90\x80\x80", 4}, {"\xF0\x8F\x80\x80", 1},
               {"\xF4\x8F\x80\x80", 4}, {"\xF4\x90\x80\x80", 1}, {"\xC3\x41", 1}};
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(Utf8SequenceLength(p, 0, int64_t(c.bytes.size())), c.expected) << testing::PrintToString(c.bytes);
  }
  // The sequence must lie before `end`, even when the buffer goes on.
  const std::string full = "\xE2\x9C\x93";
  EXPECT_EQ(Utf8SequenceLength(reinterpret_cast<const unsigned char*>(full.data()), 0, 2), 1);
}

TEST(Utf16ToUtf8, EncodesAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u2713\U0001F600"), "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\0x", 2)), std::string("\0x", 2));
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  // A low surrogate before a high one is not a pair: each is replaced by itself, and the x after
  // them must not be swallowed.
  std::u16string reversed = {char16_t(0xDC00), char16_t(0xD800), u'x'};
  EXPECT_EQ(Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBDx");
  std::u16string highAtEnd = {u'a', char16_t(0xDBFF)};
  EXPECT_EQ(Utf16ToUtf8(highAtEnd), "a\xEF\xBF\xBD");
}

TEST(Utf8RoundTrip, RandomBytesDecodeConsistentlyAndValidTextRoundTrips) {
  // The fixed seed keeps the inputs the same from run to run, so a failure can be repeated.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 2000; ++round) {
    // Lengths run from 0 to 39, so empty input is covered too.
    std::string bytes(size_t(rng() % 40), '\0');
    for (char& b : bytes) b = char(byte(rng));
    const std::u16string text = Utf8ToUtf16(bytes);
    ASSERT_EQ(int64_t(text.size()), Utf8DecodedLength(bytes));
    // Decoded text holds no unpaired surrogate, so it survives a round trip exactly.
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // Position counting by sequences matches decoding prefix by prefix.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    int64_t units = 0;
    for (int64_t i = 0; i < int64_t(bytes.size());) {
      const int len = Utf8SequenceLength(p, i, int64_t(bytes.size()));
      i += len;
      // Four bytes become a surrogate pair; any other length, including 1 for an invalid byte,
      // becomes one unit. The prefix compared below ends only where a sequence ends, because a
      // prefix cut inside a valid one would count its bytes as replacements.
      units += len == 4 ? 2 : 1;
      ASSERT_EQ(Utf8DecodedLength(std::string_view(bytes.data(), size_t(i))), units);
    }
  }
}

// The counts of long ranges (taken 64 bytes at a time when well-formed) against decoding them:
// random texts of valid sequences with, now and then, one byte that breaks them, at every place
// of a 64-byte block.
TEST(Utf8DecodedLength, LongRangesCountAsTheyDecode) {
  const char* const valid[] = {"a", " ", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBD",
                               "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xD0\xBF", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  const char* const broken[] = {"\x80", "\xC0", "\xC1\xBF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF0\x80\x80\x80",
                                "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xC3"};
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    std::string s;
    const size_t pieces = 20 + rng() % 200;
    for (size_t i = 0; i < pieces; ++i) s += valid[rng() % std::size(valid)];
    // Odd rounds get one broken piece at any byte offset, even inside a valid sequence; even
    // rounds stay well-formed. The offset is not the expected answer: 80 put inside C2 80 leaves
    // C2 80 80, where the first bad byte is at 2, not at 1. That is why the walk below works it
    // out.
    if (round % 2) s.insert(rng() % (s.size() + 1), broken[rng() % std::size(broken)]);
    ASSERT_EQ(Utf8DecodedLength(s), int64_t(Utf8ToUtf16(s).size())) << round;
    // The first byte the sequence rule makes a character of its own, walking sequence by sequence.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    // Stays -1 when the whole text is well-formed, which is also what Utf8FirstInvalid must return
    // then.
    int64_t firstBad = -1;
    for (int64_t i = 0; i < int64_t(s.size());) {
      const int len = Utf8SequenceLength(p, i, int64_t(s.size()));
      // Length 1 alone does not mean an error, since ASCII has it too; the high bit tells the two
      // apart.
      if (len == 1 && p[i] >= 0x80) {
        firstBad = i;
        break;
      }
      i += len;
    }
    ASSERT_EQ(Utf8FirstInvalid(s), firstBad) << round;
  }
}

// Where char is signed, the byte E9 is -23, and widening it directly would give U+FFE9 instead of
// U+00E9.
TEST(AsciiToUtf16, WidensBytesWithoutSignExtension) {
  EXPECT_EQ(AsciiToUtf16("mode=fm"), u"mode=fm");
  EXPECT_EQ(AsciiToUtf16("\xE9"), u"\u00E9");
}

}  // namespace
