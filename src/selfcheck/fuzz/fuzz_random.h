// The fuzzer's random draws: R(n), the two random-text helpers of the targets, and the FNV-1a
// hash that names streams and crash files.
//
// Each target draws from a stream of its own, seeded with the run's seed XOR FNV-1a(target
// name), so a target gets the same inputs whether it runs alone or inside "all". The stream is
// the self-checks' seeded generator (selfcheck/common/check_random.h), which gives the same
// sequence on every machine and build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// FNV-1a, 32 bits, over the bytes.
uint32_t Fnv1a32(std::string_view bytes);

// Seeds the stream of the target with that (primary) name.
void FuzzSeedTargetStream(uint64_t runSeed, std::string_view targetName);

// R(n): uniform in 0 .. n inclusive (0 when n < 1).
int64_t FuzzR(int64_t n);

// R(n - 1) + 1 letters and digits (1 .. n; n below 1 counts as 1), each of the 62 equally likely.
std::u16string RandomAlnumText(int64_t maximum);
// R(n - 1) + 1 characters: with odds 6/10 printable ASCII (space .. "~"), 2/10 U+00C0 .. U+00FF,
// 2/10 Cyrillic U+0410 .. U+044F.
std::u16string RandomMixedText(int64_t maximum);
