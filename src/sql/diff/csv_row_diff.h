// The keyed row diff of two CSV tables, held in memory: both tables' data lines are loaded, their
// rows paired by one key column on each side (csv_row_match.h) and every pair classified
// (tabular/compare/csv_row_compare.h). The Compare CSV Files wizard highlights its result in the
// left file's grid.
#pragma once

#include <functional>
#include <string_view>

#include "sql/diff/csv_row_match.h"
#include "tabular/compare/csv_row_compare.h"

// Gets the stage (0 loading, 1 matching, 2 classifying) and the rows done in it; true stops.
using CsvRowDiffCancel = std::function<bool(int stage, int64_t done)>;

// Loads both tables (from an open tab when one holds the path; GUI thread then), pairs and, when
// a row diff record is given, classifies the rows. 1 when all of it completed. A missing table or
// an unreadable file sets ErrorCode 2 in both records; the matcher's failures stay its own (3 for
// a key column not in its header).
int RunDiff(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
            std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* match,
            CsvRowDiffResult* rows, const CsvRowDiffCancel& cancel = {});

// The same from the files alone (never a tab), both read at once: any thread. Memory that runs
// out while loading counts as an unreadable file.
int RunDiffFromFiles(const CsvTableInfo* left, std::u16string_view leftKey, const CsvTableInfo* right,
                     std::u16string_view rightKey, const CsvMatchOptions* options, CsvMatchResult* match,
                     CsvRowDiffResult* rows, const CsvRowDiffCancel& cancel = {});
