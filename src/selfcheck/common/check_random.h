// The self-checks' seeded pseudo-random generator: seed once, then uniform whole numbers in an
// inclusive range. One seed gives the same sequence on every machine and every build (the
// standard library's distributions do not promise that), so a fuzz failure is reproduced by
// its seed alone. One program-wide stream, GUI thread only.
#pragma once

#include <cstdint>

void CheckRandomSeed(uint64_t seed);
// Uniform in [low, high]; low when high < low.
int64_t CheckRandomRange(int64_t low, int64_t high);
