// The expectation helpers of the CSV sort self-check: writing an order array by position (the
// twin of CsvOrderArrayGet) and reading the numeric key of the item placed at a position.
#pragma once

#include <cstdint>

struct CsvSortItem;

// order[position] = value when there is an array and 0 <= position < count; else nothing.
void CsvOrderArraySet(int64_t* order, int64_t position, int64_t count, int64_t value);

// The numeric key of the item at sorted position `position`; 0.0 when there are no items or the
// item number found there lies outside 0 .. count - 1 (the same count bounds both).
double SortItemNumericKeyAt(const CsvSortItem* items, const int64_t* order, int64_t position, int64_t count);
