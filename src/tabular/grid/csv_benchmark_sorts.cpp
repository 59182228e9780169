// The benchmark sorts; see csv_benchmark_sorts.h.
#include "tabular/grid/csv_benchmark_sorts.h"

#include "tabular/sort/csv_sort.h"

// Builds a sort context on the stack for the one call and hands it to the quick or the radix
// kernel; when the context cannot be built, 0 comes back before a kernel starts.
int RunCsvQuickSortKernel(int64_t lo, int64_t hi, int numeric, int ascending, int64_t token) {
  CsvSortContext ctx;
  if (!InitCsvSortContext(&ctx, token)) return 0;
  return CsvSortItemsInPlaceWithData(&ctx, lo, hi, numeric, ascending);
}

int RunCsvRadixSortKernel(int64_t lo, int64_t hi, int ascending, int64_t token) {
  CsvSortContext ctx;
  if (!InitCsvSortContext(&ctx, token)) return 0;
  return CsvSortNumericMappedRadixWithData(&ctx, lo, hi, ascending);
}
