// Reading the answer of the "Find Range" prompt ("Line range (start-end):") into a 1-based line
// range: "5-2", "3:9", "3,9" or a single line "7". The separator is the first "-", else the first
// ":", else the first ","; each side is read as a number (no number counts as 0); numbers below 1
// become 1 and a reversed range is put in order.
#pragma once

#include <cstdint>
#include <string>

// 1 with the range; 0 for an empty answer (also a cancelled prompt), which changes nothing.
int ParseFindRangeAnswer(const std::u16string& answer, int64_t* startLine, int64_t* endLine);
// The prompt's preset: "<start>-<end>".
std::u16string FormatFindRange(int64_t startLine, int64_t endLine);
