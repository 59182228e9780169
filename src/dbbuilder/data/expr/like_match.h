// LIKE pattern matching of the expression language.
#pragma once

#include <string_view>

namespace Dbb {

// "%" matches any run (the empty one too), "_" one character, anything else itself after both
// sides are lower-cased. No escape character. One left-to-right scan that backs up to the last
// "%", so the time is bounded by pattern length times text length.
bool LikeMatch(std::u16string_view pattern, std::u16string_view text);

}  // namespace Dbb
