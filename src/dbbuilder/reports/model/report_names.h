// The texts of the report definition's codes: widget types, aggregate functions, scale modes.
//
// Texts read from a stored definition are compared trimmed of blanks and with ASCII letters
// lower-cased; every unknown text maps to the code the definition falls back to.
#pragma once

#include <cstdint>
#include <string_view>

namespace Dbb {

// "static_text" 1 … "image" 7; any other text, the empty one included, gives 1.
int64_t WidgetTypeFromName(std::u16string_view text);
// The type text of a code; any other code, 0 included, gives "static_text".
std::u16string_view WidgetTypeName(int64_t code);

// "sum" 1, "count" 2, "min" 3, "max" 4, "avg" 5; anything else 0.
int64_t AggregateFuncFromName(std::u16string_view text);
// The function text of codes 1 to 5; "none" for every other code.
std::u16string_view AggregateFuncName(int64_t code);

// "actual_size" and "actualsize" give 2; everything else 1.
int64_t ParseScaleMode(std::u16string_view text);
// 2 gives "actual_size", every other code "fit".
std::u16string_view ScaleModeName(int64_t code);

}  // namespace Dbb
