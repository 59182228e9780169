// The CSV target of the parser fuzzer: one random delimited line per input (ordinary, numeric,
// quoted, broken and oversized fields, delimiters from ",;|\t^:#" taken character by character,
// so a backslash and a "t") through the line splitter, the field-text reader and the byte-range
// number parser. Nothing about the results is checked; an input over 100 ms is a hang.
#pragma once

#include <cstdint>

#include "selfcheck/fuzz/fuzz_target.h"

inline constexpr int64_t kCsvFuzzHangMs = 100;

void FuzzCsvParser(FuzzTargetResult& result, int64_t iterations, int64_t deadlineMs);
