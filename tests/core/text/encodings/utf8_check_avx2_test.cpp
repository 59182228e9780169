// The AVX2 well-formedness check says what the byte-by-byte decoder says, both ways.
#include "core/text/encodings/utf8_check_avx2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "tests/support/mixed_text.h"

#if defined(__SSE2__)
namespace {

// The decoder's word: every byte belongs to a sequence Utf8SequenceLength takes whole.
bool WellFormedByteByByte(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const int64_t n = int64_t(s.size());
  for (int64_t i = 0; i < n;) {
    const int len = Utf8SequenceLength(p, i, n);
    if (len == 1 && p[i] >= 0x80) return false;
    i += len;
  }
  return true;
}

// The check fed as the scan feeds it: 32 bytes a step, the last step padded with NULs, steps of
// ASCII by the cheap road.
[[gnu::target("avx2")]] bool WellFormedAvx2(const std::string& s) {
  Utf8CheckAvx2 check;
  Utf8CheckStart(check);
  for (size_t i = 0; i < s.size(); i += 32) {
    alignas(32) unsigned char step[32] = {};
    std::memcpy(step, s.data() + i, std::min<size_t>(32, s.size() - i));
    const __m256i now = _mm256_load_si256(reinterpret_cast<const __m256i*>(step));
    if (_mm256_movemask_epi8(now)) Utf8CheckFeed(check, now);
    else Utf8CheckAscii(check, now);
  }
  return Utf8CheckWhole(check);
}

TEST(Utf8CheckAvx2, AgreesWithTheDecoderOnGeneratedText) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "This processor has no AVX2.";
  std::mt19937 rng(20261230);
  int faulty = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::string s = QuorvexTest::RandomUtf8Text(rng, 1 + rng() % 90, round % 3 == 0 ? 10 : 0);
    const bool expected = WellFormedByteByByte(s);
    faulty += !expected;
    ASSERT_EQ(WellFormedAvx2(s), expected) << "round " << round << " size " << s.size();
  }
  EXPECT_GT(faulty, 300);  // both answers were asked for
}

TEST(Utf8CheckAvx2, EverySequenceAtEveryStepEdge) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "This processor has no AVX2.";
  std::vector<std::string> pieces = QuorvexTest::IllFormedUtf8Runs();
  for (const char32_t c : {0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) pieces.push_back(QuorvexTest::Utf8Of(c));
  for (const std::string& piece : pieces)
    for (size_t at = 0; at < 70; ++at) {
      std::string s(at, 'a');
      s += piece;
      for (const std::string& tail : {std::string(), std::string("z"), std::string(40, 'y')}) {
        const std::string text = s + tail;
        EXPECT_EQ(WellFormedAvx2(text), WellFormedByteByByte(text)) << "at " << at << " tail " << tail.size();
      }
    }
}

}  // namespace
#endif
