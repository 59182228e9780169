// The selection marks of a panel's rows: one 64-bit mark per displayed row (0 unmarked,
// 1 marked), indexed by row position. An index outside the array reads as unmarked and is
// ignored when toggled.
#pragma once

#include <cstdint>
#include <vector>

using FmMarks = std::vector<int64_t>;

// A fresh array of `count` cleared marks; at least one.
void ResizeMarks(FmMarks& marks, int64_t count);
void ClearMarks(FmMarks& marks);
void ToggleMark(FmMarks& marks, int64_t index);
int IsMarked(const FmMarks& marks, int64_t index);
int64_t CountMarks(const FmMarks& marks);
