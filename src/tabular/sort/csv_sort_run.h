// One CSV sort from start to finish, off the GUI thread: collect the keys of view rows
// firstRow .. rowCount - 1 in up to four slices at once, sort each slice on its own thread,
// merge them into the view order, and build the two row maps. Rows before firstRow (a kept
// header) keep their place.
//
// Keys: the bytes of the mapped file when the source has them and the delimiter is one ASCII
// character, else the text store's lines (their cells as UTF-8 in one arena per slice). Mode 1
// sorts as text, 2 as numbers (a cell that is not a number counts as 0), 0 as numbers when every
// cell is one and as text otherwise. The order is that of the single-threaded kernels
// (csv_sort.h): keys ascending, ties by document row, and a descending sort the exact reverse.
//
// Memory beside the mapped file: at most 40 bytes a row at any moment (32-byte text keys, or
// 16-byte numeric keys with their 16-byte sort buffer, and the 4-byte view order the merge
// writes; then the two 4-byte row maps).
//
// In numeric and automatic mode a line without any text (the one after a file's last line
// break) sorts first and does not turn a column of numbers into text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "tabular/sort/csv_sort_source.h"

struct CsvSortRequest {
  int64_t column = 0;
  int ascending = 1;
  int mode = 0;
  int64_t firstRow = 0;
};

// A sort's progress in percent, by phase: collecting keys runs up to kSortKeysCollectedPercent,
// sorting them up to kSortKeysSortedPercent (kSortSortingPercent on the way), then the order is
// applied up to 100.
inline constexpr int kSortKeysCollectedPercent = 70;
inline constexpr int kSortSortingPercent = 80;
inline constexpr int kSortKeysSortedPercent = 95;

struct CsvSortControl {
  const std::atomic<int>* cancel = nullptr;  // non-zero: stop
  const std::atomic<int>* cancelAlso = nullptr;
  int64_t token = 0;
  int (*stale)(int64_t token) = nullptr;     // non-zero: stop
  // Called on the calling thread while keys are collected (view rows done, firstRow included)
  // and once per later phase (kSortSortingPercent after collecting, kSortKeysSortedPercent after
  // sorting, 100 after applying).
  std::function<void(int64_t rowsDone)> collected;
  std::function<void(int percent)> reached;
  int pollMs = 10;
};

struct CsvSortOutcome {
  int canceled = 0;
  int numeric = 0;
  int mappedKeys = 0;
  int slices = 0;
  int64_t rowCount = 1, lineCount = 1;  // what was sorted (n and m)
  std::vector<int32_t> viewToDoc;  // rowCount entries
  std::vector<int32_t> docToView;  // lineCount entries, -1 for rows not in view
  int64_t collectMs = 0, sortMs = 0, applyMs = 0, totalMs = 0;
};

// 1 when sorted; 0 when canceled (outcome.canceled), out of memory or the source went away.
int RunCsvSort(const CsvSortSource& source, const CsvSortRequest& request, const CsvSortControl& control,
               CsvSortOutcome& outcome);
