// What every parser fuzz target shares: the result record, the seeded generator with its
// inclusive draw R(n), the two random-text helpers and the timed loop. Inputs follow from the
// seed alone; only the operations are timed, never the generation. One generator per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct FuzzTargetResult {
  std::string name;
  int64_t iterations = 0;
  int64_t crashes = 0;  // no target counts crashes
  int64_t hangs = 0;    // inputs above the target's threshold
  int64_t durationMs = 0;
  int64_t startMemory = 0, peakMemory = 0, endMemory = 0, memoryGrowth = 0;
  int64_t slowestMs = 0;  // the slowest single input
  std::string status = "PASS";
};

void SeedFuzzRandom(uint64_t seed);
// A draw from 0 to n inclusive.
int64_t FuzzR(int64_t n);
// 1 to n letters and digits, each of the 62 equally likely.
std::u16string RandomAlnumText(int64_t maxLength);
// 1 to n characters: printable ASCII, U+00C0..U+00FF or Cyrillic U+0410..U+044F.
std::u16string RandomMixedText(int64_t maxLength);

// The loop: until `iterations` inputs (when above 0) or the deadline (monotonic ms, when above
// 0), make an input and time `operate` on it; an input over `hangMs` counts as a hang. Every
// 1000th input samples the memory and prints "  [Fuzz <tag>] iter=<i> (RSS: <MB> MB)".
void RunFuzzTargetLoop(FuzzTargetResult& result, const std::string& name, const std::string& tag,
                       int64_t iterations, int64_t deadlineMs, int64_t hangMs, const std::function<void()>& generate,
                       const std::function<void()>& operate);
// The monotonic clock the deadline is given in.
int64_t FuzzNowMs();
