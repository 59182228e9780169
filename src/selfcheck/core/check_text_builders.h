// Bulk texts for the document-core self-checks.
#pragma once

#include <cstdint>
#include <string>

// Exactly n characters of the repeating "0123456789abcdef" (character i is pattern[i % 16]);
// empty for n <= 0.
std::u16string MakeHexPatternText(int64_t n);
// Exactly n UTF-16 units drawn from 0x20..0xD7FF (no control character, no surrogate) with the
// seeded generator of check_random.h, one draw per unit in order; empty for n <= 0.
std::u16string MakeRandomBmpText(int64_t n);
