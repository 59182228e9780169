// Texts cut to a width: the grid's cells and headings, the list layout's fields and the form's
// hints show a long text as its longest fitting prefix and "...".
#pragma once

#include <cstddef>
#include <string>

namespace Dbb {

// The length of the longest prefix of the text that, with the suffix after it, is no wider than
// the width in the font selected for drawing (never half of a surrogate pair). Widths grow with
// length, so doubling and then halving finds it in a few measurements of short prefixes, however
// long the text.
size_t FittingPrefixLength(const std::u16string& text, const std::u16string& suffix, int width);

}  // namespace Dbb
