// Colour values of layout widgets, as the list-layout reader and the form builder read them: a
// JSON number is the colour as it stands; a string is "#RRGGBB" or "RRGGBB" in hexadecimal, or
// else a decimal number (its leading digits, 0 without any). Colours are red + 256 green +
// 65536 blue. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "dbbuilder/forms/json/widget_json.h"

namespace Dbb {

// The colour a text names: trimmed, one leading "#" dropped, six hexadecimal digits read as
// RRGGBB, anything else as its leading decimal digits (0 when there are none). An empty text
// answers `fallback`.
int64_t DbbColorFromText(const std::u16string& text, int64_t fallback);

// The colour of a JSON value: a number as it stands (a fraction dropped), a string as above;
// null, another type or a missing value (a null pointer) answers `fallback`.
int64_t DbbColorFromJson(const DbbJson* value, int64_t fallback);

// The colour under the first of the two keys that the object has (the second may be null).
int64_t DbbColorMember(const DbbJson& object, const char* key, const char* alias, int64_t fallback);

}  // namespace Dbb
