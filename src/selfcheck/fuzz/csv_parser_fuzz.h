// The CSV target of the parser fuzzer: one random delimited line per input (ordinary, numeric,
// quoted, broken and oversized fields, delimiters from ",;|\t^:#" taken character by character,
// so a backslash and a "t") through the line splitter, the field-text reader and the byte-range
// number parser. Nothing about the results is checked; an input over 100 ms is a hang.
//
// An input is UTF-8: its first character is the delimiter, the rest the line, so a saved crash
// file replays the same call.
#pragma once

#include <string>
#include <string_view>

// One input from the target's random stream (fuzz_random.h).
std::string GenerateCsvFuzzInput();
// Runs one input through the parsers; "" (a call that returns keeps the target's only promise).
std::string RunCsvFuzzInput(std::string_view input);
// Fills the "csv" row of the target table.
void RegisterCsvFuzzTarget();
