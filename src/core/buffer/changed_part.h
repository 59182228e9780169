// A replace that touches only what it changes, for a table that keeps no history.
#pragma once

#include <cstdint>
#include <string>

namespace Document_Core {

struct PieceTable;

// The longest range that is read to find what changes in it; a longer one is replaced whole.
inline constexpr int64_t kChangedPartReadUnits = 4096;

// ReplaceRange for a table that keeps no history (a command-line run): a short range is read
// first, and only the part where the new text differs from it is replaced, so the add buffer
// takes what changed (a script rewriting a line to change a word in it adds the word, not the
// line). The text comes out the same. A range holding a CR (which may be a break of a mapped
// original, as the same CR inserted would not be) and a table with a history take ReplaceRange
// as it is.
void ReplaceChangedPart(PieceTable& pt, int64_t pos, int64_t len, const std::u16string& text);

}  // namespace Document_Core
