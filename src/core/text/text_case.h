// Unicode case mapping of UTF-16 text that never looks at the process locale.
//
// Simple (one character to one character) mappings of the Unicode tables, so a text keeps its
// length in code units and positions stay valid. Surrogate pairs are mapped as one character;
// an unpaired surrogate is left as it is.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf16ToUpper(std::u16string_view text);
std::u16string Utf16ToLower(std::u16string_view text);
