// Slicing the rows among the key collectors; see csv_key_slots.h.
#include "tabular/sort/csv_key_slots.h"

#include <algorithm>

std::vector<CsvKeySlice> PlanCsvKeySlices(int64_t firstRow, int64_t rowCount, bool singlePass) {
  std::vector<CsvKeySlice> slices;
  const int64_t rows = rowCount - firstRow;
  if (rows < 1) return slices;
  int64_t workers = singlePass ? 1 : kCsvKeyMaxWorkers;
  // 5,000 rows are below 4 x 2,048, so 5,000 / 2,048 gives 2 workers; 1,000 rows would give 0,
  // which is raised to 1.
  if (rows < workers * kCsvKeyMinSliceRows) workers = std::max<int64_t>(1, rows / kCsvKeyMinSliceRows);
  workers = std::min<int64_t>(workers, kCsvKeyMaxWorkers);
  const int64_t each = rows / workers;
  const int64_t extra = rows % workers;
  int64_t next = firstRow;
  for (int64_t k = 0; k < workers; ++k) {
    CsvKeySlice s;
    s.firstRow = next;
    // Rows 1 to 10,002 over four workers give 2,500 each with 2 over: 1-2501, 2502-5002, 5003-7502
    // and 7503-10002.
    s.lastRow = k + 1 == workers ? rowCount - 1 : next + each + (k < extra ? 1 : 0) - 1;
    next = s.lastRow + 1;
    slices.push_back(s);
  }
  return slices;
}

int64_t CsvKeySlotProgress(const CsvKeySlot* slots, int count, int64_t firstRow, int64_t rowCount) {
  int64_t progress = firstRow;
  for (int k = 0; k < count; ++k) {
    const CsvKeySlot& s = slots[k];
    const int64_t current = s.currentRow.load(std::memory_order_relaxed);
    // A finished slot counts its whole slice whatever its currentRow says; one just prepared
    // stands a row before its slice and adds nothing.
    if (s.done.load(std::memory_order_acquire))
      progress += s.lastSlotRow - s.firstSlotRow + 1;
    else if (current >= s.firstSlotRow)
      progress += current - s.firstSlotRow + 1;
  }
  return std::clamp<int64_t>(progress, 0, rowCount);
}
