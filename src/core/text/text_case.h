// Unicode case mapping of UTF-16 text that never looks at the process locale.
//
// Simple (one character to one character) mappings of the Unicode tables, so a text keeps its
// length in code units and positions stay valid. Surrogate pairs are mapped as one character;
// an unpaired surrogate is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::u16string Utf16ToUpper(std::u16string_view text);
std::u16string Utf16ToLower(std::u16string_view text);

// The lower case of one code point, as Utf16ToLower maps it.
char32_t LowerCodePoint(char32_t c);

// Every code point (surrogates excluded) whose lower case is `c`, ascending; `c` itself among
// them when it is its own lower case. Searches that compare lower-cased text use it to know which
// characters of a text can stand for a character of the needle (KELVIN SIGN for "k", say). The
// table is built on first use (all of Unicode, once) and is safe to read from any thread.
std::vector<char32_t> CodePointsLoweringTo(char32_t c);
