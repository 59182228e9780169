// The two timed ways of sorting a CSV file by a column that the sort benchmark mode compares:
// the grid's sort over the memory-mapped file (parallel key collection, radix sort for numbers;
// at most the first 100,000 lines, header kept), and a baseline over a piece-table document
// whose keys are read line by line and sorted with the single-threaded quicksort.
#pragma once

#include <cstdint>
#include <string>

struct CsvSortBenchFigures {
  int64_t rows = 0;
  int64_t collectAvg = 0, sortAvg = 0, applyAvg = 0;
  int64_t p50 = 0, p95 = 0, collectP95 = 0, sortP95 = 0, applyP95 = 0;
};

inline constexpr int64_t kCsvSortBenchMaxLines = 100000;

// Both answer the average total in milliseconds, or -1 when the file cannot be read or a run
// fails. column counts from 0; iterations below 1 count as 1.
int64_t RunCsvSortBenchCase(const std::string& path, int64_t column, int64_t iterations, CsvSortBenchFigures* out);
int64_t BenchCsvSortFromPieceTable(const std::string& path, int64_t column, int64_t iterations,
                                   CsvSortBenchFigures* out);
