// xoshiro256** seeded through splitmix64; ranges by rejection, so every value is equally likely.
#include "selfcheck/common/check_random.h"

namespace {

// Holds one stream of 256 state bits: CheckRandomSeed fills it, Next advances it and
// CheckRandomRange draws from it. An all-zero state would make Next return 0 for good, so the
// stream starts nonzero even when it is not seeded.
uint64_t g_state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Next() {
  const uint64_t result = Rotl(g_state[1] * 5, 7) * 9;
  const uint64_t t = g_state[1] << 17;
  g_state[2] ^= g_state[0];
  g_state[3] ^= g_state[1];
  g_state[1] ^= g_state[2];
  g_state[0] ^= g_state[3];
  g_state[2] ^= t;
  g_state[3] = Rotl(g_state[3], 45);
  return result;
}

}  // namespace

void CheckRandomSeed(uint64_t seed) {
  for (uint64_t& s : g_state) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s = z ^ (z >> 31);
  }
}

int64_t CheckRandomRange(int64_t low, int64_t high) {
  if (high <= low) return low;
  const uint64_t span = uint64_t(high) - uint64_t(low);  // values - 1
  // Here span + 1 would wrap to 0, and the modulo would divide by zero.
  if (span == UINT64_MAX) return int64_t(Next());
  const uint64_t n = span + 1;
  // A multiple of n: with n = 10 the top 6 values are drawn again, so r % n favours no remainder.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;  // accept [0, limit)
  uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return int64_t(uint64_t(low) + r % n);
}
