// Reading a sorted order by position: the item number at a position of an order array and the
// key text of the item placed there, both bounded by the caller's count (an order array is a
// block of 64-bit item numbers, entry p holding the item placed at position p).
#pragma once

#include <cstdint>
#include <string>

struct CsvSortItem;

// order[position], or -1 when there is no array or the position is outside 0 .. count - 1.
int64_t CsvOrderArrayGet(const int64_t* order, int64_t position, int64_t count);

// The text key of the item at sorted position `position`; "" when there are no items or the item
// number found there lies outside 0 .. count - 1 (the same count bounds both).
std::u16string CsvSortItemTextAtPos(const CsvSortItem* items, const int64_t* order, int64_t position, int64_t count);
