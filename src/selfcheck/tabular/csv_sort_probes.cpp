// The CSV sort self-check's expectation helpers; see csv_sort_probes.h.
#include "selfcheck/tabular/csv_sort_probes.h"

#include "tabular/sort/csv_sort.h"
#include "tabular/sort/csv_sort_positions.h"

// Reads and writes a sort order array within its bounds: a write outside it is dropped, and a key
// is read in two hops, from position to item number to item.
void CsvOrderArraySet(int64_t* order, int64_t position, int64_t count, int64_t value) {
  if (order && position >= 0 && position < count) order[position] = value;
}

double SortItemNumericKeyAt(const CsvSortItem* items, const int64_t* order, int64_t position, int64_t count) {
  const int64_t index = CsvOrderArrayGet(order, position, count);
  // The item number comes out of the array, so it is range-checked before it indexes items.
  if (!items || index < 0 || index >= count) return 0.0;
  return items[index].numKey;
}
