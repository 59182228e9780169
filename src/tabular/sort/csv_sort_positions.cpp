// Reading a sorted order by position; see csv_sort_positions.h.
#include "tabular/sort/csv_sort_positions.h"

#include "tabular/sort/csv_sort.h"

// Bounds the position, then uses the item number found there to reach the item's text, bounding
// that number again before it indexes the items.
int64_t CsvOrderArrayGet(const int64_t* order, int64_t position, int64_t count) {
  if (!order || position < 0 || position >= count) return -1;
  return order[position];
}

std::u16string CsvSortItemTextAtPos(const CsvSortItem* items, const int64_t* order, int64_t position, int64_t count) {
  const int64_t index = CsvOrderArrayGet(order, position, count);
  // This also catches the -1 of a failed lookup.
  if (!items || index < 0 || index >= count) return {};
  return items[index].textKey;
}
