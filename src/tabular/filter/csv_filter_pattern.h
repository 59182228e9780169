// The column filter's pattern notation: "/pattern/flags" or bare text. The flag letter i (either
// case) asks for caseless matching (Regex_NoCase); every other letter is ignored. Bare text is a
// regular expression as typed: nothing is escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Trims spaces; on an empty input answers 0 and leaves the out-parameters alone. Else stores the
// pattern and flags in those that are not null and answers 1 when the pattern is not empty
// ("//" stores an empty pattern and answers 0). A slash after the opening one that a backslash
// precedes belongs to the pattern; without a closing slash the whole text is the pattern.
int CsvFilterParsePattern(std::u16string_view input, std::u16string* pattern, int64_t* flags);
