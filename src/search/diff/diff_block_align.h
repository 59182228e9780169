// Lining up the lines of one change block for the side-by-side view: inside a block that still
// holds equal lines (the streaming walk of a large diff reports blocks that are not minimal), a
// longest common subsequence pairs those lines as unchanged and shows the lines around them as
// removed before added. A block whose table would pass 262,144 cells (511 x 511 lines still
// align, 512 x 512 do not), or whose table cannot be had, stays by position.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A run of the aligned block: `same` pairs lenA == lenB equal lines; otherwise lenA lines of A
// and lenB of B shown as one changed stretch (by position, the rest removed, then added).
struct DiffAlignSegment {
  int64_t lenA = 0, lenB = 0;
  bool same = false;
};

inline constexpr int64_t kDiffAlignMaxCells = 262144;

// `equal`(i, j): line i of the block's A side equals line j of its B side. Empty when the block
// keeps its positions: one side empty, too many cells, no memory, or no line in common. Ties go
// to A, so removed lines come before added ones.
std::vector<DiffAlignSegment> AlignDiffBlock(int64_t lenA, int64_t lenB,
                                             const std::function<bool(int64_t, int64_t)>& equal);
