// The fuzzer's random draws; see fuzz_random.h.
#include "selfcheck/fuzz/fuzz_random.h"

#include "selfcheck/common/check_random.h"

// Hashes names and inputs, and shapes the seeded generator's numbers into ranges and text. The
// stream has to be seeded before the first draw, and an added or dropped draw shifts those after
// it.
uint32_t Fnv1a32(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (const char c : bytes) {
    // Without the cast a signed char above 0x7F would sign-extend and change the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

void FuzzSeedTargetStream(uint64_t runSeed, std::string_view targetName) {
  CheckRandomSeed(runSeed ^ Fnv1a32(targetName));
}

int64_t FuzzR(int64_t n) { return n < 1 ? 0 : CheckRandomRange(0, n); }

std::u16string RandomAlnumText(int64_t maximum) {
  if (maximum < 1) maximum = 1;
  std::u16string s;
  for (int64_t count = FuzzR(maximum - 1) + 1; count > 0; --count) {
    // 0 .. 25 are capitals, 26 .. 51 small letters, 52 .. 61 digits: 27 gives "b", 61 gives "9".
    const int64_t c = FuzzR(61);
    if (c < 26) s.push_back(char16_t(u'A' + c));
    else if (c < 52) s.push_back(char16_t(u'a' + (c - 26)));
    else s.push_back(char16_t(u'0' + (c - 52)));
  }
  return s;
}

std::u16string RandomMixedText(int64_t maximum) {
  if (maximum < 1) maximum = 1;
  std::u16string s;
  for (int64_t count = FuzzR(maximum - 1) + 1; count > 0; --count) {
    const int64_t r = FuzzR(9);
    if (r < 6) s.push_back(char16_t(32 + FuzzR(94)));
    else if (r < 8) s.push_back(char16_t(192 + FuzzR(63)));
    else s.push_back(char16_t(1040 + FuzzR(63)));
  }
  return s;
}
