// The fuzzer's draws: R(n)'s range, the two text helpers, per-target streams and the mutator's
// size bound.
#include <set>

#include "fuzz_fixture.h"
#include "selfcheck/fuzz/fuzz_mutator.h"
#include "selfcheck/fuzz/fuzz_random.h"

namespace {

TEST(FuzzRandom, RStaysInsideZeroToNAndReachesBothEnds) {
  FuzzSeedTargetStream(1, "range");
  for (const int64_t n : {0, 1, 9, 61, 94}) {
    std::set<int64_t> seen;
    for (int k = 0; k < 4000; ++k) {
      const int64_t r = FuzzR(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LE(r, n) << n;
      seen.insert(r);
    }
    EXPECT_EQ(int64_t(seen.size()), n + 1) << n;
  }
  EXPECT_EQ(FuzzR(-3), 0);
}

TEST(FuzzRandom, TextHelpersKeepTheirLengthsAndCharacterRanges) {
  FuzzSeedTargetStream(2, "text");
  std::set<char16_t> alnum;
  std::set<size_t> lengths;
  for (int k = 0; k < 3000; ++k) {
    const std::u16string a = RandomAlnumText(8);
    ASSERT_GE(a.size(), 1u);
    ASSERT_LE(a.size(), 8u);
    lengths.insert(a.size());
    for (const char16_t c : a) {
      ASSERT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) << int(c);
      alnum.insert(c);
    }
    const std::u16string m = RandomMixedText(15);
    ASSERT_GE(m.size(), 1u);
    ASSERT_LE(m.size(), 15u);
    for (const char16_t c : m)
      ASSERT_TRUE((c >= 32 && c <= 126) || (c >= 0xC0 && c <= 0xFF) || (c >= 0x410 && c <= 0x44F)) << int(c);
  }
  EXPECT_EQ(alnum.size(), 62u);
  EXPECT_EQ(lengths.size(), 8u);
  EXPECT_EQ(RandomAlnumText(0).size(), 1u);
}

// A target's inputs depend on the seed and its name only, not on what was drawn before.
TEST(FuzzRandom, EachTargetHasAStreamOfItsOwn) {
  const auto draws = [](uint64_t seed, const char* name, int junk) {
    FuzzSeedTargetStream(99, "other");
    for (int k = 0; k < junk; ++k) FuzzR(1000);
    FuzzSeedTargetStream(seed, name);
    std::vector<int64_t> out;
    for (int k = 0; k < 16; ++k) out.push_back(FuzzR(1 << 20));
    return out;
  };
  EXPECT_EQ(draws(4242, "syntax", 0), draws(4242, "syntax", 777));
  EXPECT_NE(draws(4242, "syntax", 0), draws(4242, "csv", 0));
  EXPECT_NE(draws(4242, "syntax", 0), draws(4243, "syntax", 0));
  EXPECT_EQ(Fnv1a32(""), 2166136261u);
  EXPECT_EQ(Fnv1a32("a"), 0xe40c292cu);
}

TEST(FuzzMutator, EditsStayWithinTheSizeLimitAndRepeatedRunsReachIt) {
  FuzzSeedTargetStream(5, "mutate");
  const std::vector<std::string> corpus = {"(a+)*b\0aaaa", "x", std::string(4000, 'q')};
  const std::vector<std::string> dictionary = {"(?=", "\\b"};
  size_t longest = 0;
  for (int k = 0; k < 5000; ++k) {
    std::string input = FuzzMutate(corpus, dictionary);
    ASSERT_LE(int64_t(input.size()), kFuzzMaxInputBytes);
    longest = std::max(longest, input.size());
  }
  EXPECT_EQ(int64_t(longest), kFuzzMaxInputBytes);

  // Every edit applies to an empty input without going out of bounds.
  for (int e = 0; e < int(FuzzEdit::Count); ++e) {
    const std::string out = FuzzApplyEdit("", FuzzEdit(e), {}, {});
    EXPECT_FALSE(out.empty()) << e;
  }
  // A short piece repeated: the input grows from a few bytes toward the limit.
  std::string grown = "ab";
  for (int k = 0; k < 200; ++k) grown = FuzzApplyEdit(grown, FuzzEdit::RepeatRun, corpus, dictionary);
  EXPECT_GT(grown.size(), 1000u);
  EXPECT_LE(int64_t(grown.size()), kFuzzMaxInputBytes);
}

}  // namespace
