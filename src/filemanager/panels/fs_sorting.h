// Ordering of panel rows. Names compare the way people count: letters without regard to case,
// runs of digits by their value (a2 < A3 < a10), never through the process locale. Names that
// compare equal that way (README and readme) fall back to their bytes, so a listing sorts the
// same way every time whatever order the folder returned.
#pragma once

#include <string_view>
#include <vector>

#include "filemanager/panels/fm_entry.h"

// -1, 0 or 1 (0 only for identical names).
int NaturalCompare(std::string_view a, std::string_view b);

// Columns: 0 name, 1 extension, 2 size, 3 modification date; any other value sorts by name.
// ".." first, then folders before files, whatever the direction; within those the column's
// order (ties broken by name), negated when descending.
int CompareFmEntries(const FmEntry& a, const FmEntry& b, int64_t column, int64_t descending);
// Stable: rows that compare equal keep their listing order.
void SortFmEntries(std::vector<FmEntry>& entries, int64_t column, int64_t descending);
