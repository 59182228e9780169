// The key-collection slots: up to four threads each read the sort keys of one slice of the view
// rows. Slices come from PlanCsvKeySlices: at least 2,048 rows each unless all rows together are
// fewer, at most four, one when the rows must be read in a single pass.
//
// A collecting thread writes only its own slot and its own slice's keys; the thread that
// started them reads `currentRow` and `done` without locks while it polls and touches nothing
// else in the slots until every one is done. `cancelRequested` of the run stops all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

inline constexpr int kCsvKeyMaxWorkers = 4;
inline constexpr int64_t kCsvKeyMinSliceRows = 2048;

struct CsvKeySlice {
  int64_t firstRow = 0;  // view rows, inclusive
  int64_t lastRow = -1;
};

// The slices of view rows firstRow .. rowCount - 1: `rows / workers` each, the first
// (rows mod workers) one more. Empty when there is nothing to collect.
std::vector<CsvKeySlice> PlanCsvKeySlices(int64_t firstRow, int64_t rowCount, bool singlePass);

struct CsvKeySlot {
  int64_t column = 0;
  int delimiterChar = ',';
  int64_t firstSlotRow = 0, lastSlotRow = -1;
  int64_t keyStartRow = 0;
  int64_t mappedKeys = 0;
  int64_t token = 0;
  int64_t mode = 0;                   // 0 automatic, 1 text, 2 numeric
  std::atomic<int64_t> currentRow{-1};  // last row finished
  std::atomic<int> done{1};
  std::atomic<int> failed{0};
  std::atomic<int> allNumeric{1};
  void Prepare(const CsvKeySlice& slice) {
    firstSlotRow = slice.firstRow;
    lastSlotRow = slice.lastRow;
    currentRow.store(slice.firstRow - 1);
    failed.store(0);
    allNumeric.store(1);
    done.store(0);
  }
};

// View rows collected so far by the slots in use, `firstRow` included, clamped to rowCount.
int64_t CsvKeySlotProgress(const CsvKeySlot* slots, int count, int64_t firstRow, int64_t rowCount);
