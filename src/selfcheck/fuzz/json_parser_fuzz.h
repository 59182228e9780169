// The JSON target of the parser fuzzer: random JSON-like texts (nesting of objects, arrays and
// scalars with an occasional trailing comma or missing closing bracket, sometimes a deep nested
// array, sometimes a few random characters inserted) through the pretty printer and the JSON
// reader. Nothing about the results is checked; an input over 100 ms is a hang.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A JSON-like text at nesting depth `depth` (containers only at depths 1 to 4).
std::u16string RandomJsonText(int64_t depth);
// n "[" characters, "123" and n "]" characters.
std::u16string MakeNestedJsonArray(int64_t depth);
// One input from the target's random stream (UTF-8).
std::string GenerateJsonFuzzInput();
// Pretty-prints and parses the input; "" (a call that returns keeps the target's only promise).
std::string RunJsonFuzzInput(std::string_view input);
// Fills the "json" row of the target table.
void RegisterJsonFuzzTarget();
