// Matching one column of CSV rows against a regular expression: the filter task and its run on
// the caller's thread (the grid's inline filter, the self-check).
//
// A row matches when the pattern is found anywhere in the unquoted text of its cell in the
// task's column; a row without that column is tested against "". A match that ends with a limit
// of the wrapper (regex.h answers -1) is no answer at all: the run stops and reports it. The
// whole scan spends one search budget (regex_budget.h), so a backtracking pattern over many
// short cells ends in bounded time instead of freezing its thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct EditorSession;

enum CsvFilterRunState : int64_t {
  kCsvFilterRunNone = 0,
  kCsvFilterRunDone = 1,        // every row scanned
  kCsvFilterRunStopped = 2,     // the cancel flag or callback stopped it (the rows so far kept)
  kCsvFilterRunFailed = 3,      // did not start: no callback or pattern, no compile, no memory
  kCsvFilterRunTooComplex = 4,  // a match ended with a limit; the result is not to be used
};

struct CsvFilterTask {
  EditorSession* userData = nullptr;   // handed to both callbacks
  const int32_t* rowMap = nullptr;     // document row per view row, or null (view row = document row)
  int64_t rowMapCount = 0;
  int64_t rowCount = 0;                // view rows to scan
  int64_t column = 0;                  // data column, 0-based
  std::u16string delimiter;            // empty: ","
  std::u16string pattern;
  int64_t flags = 0;                   // compile options (Regex_NoCase or 0)
  EditorSession* session = nullptr;
  int64_t generation = 0;              // handed to the cancel callback
  int64_t state = kCsvFilterRunNone;   // CsvFilterRunState after the run
  const std::atomic<int>* cancelFlag = nullptr;
  std::function<int(EditorSession*, int64_t generation)> cancelCallback;  // non-zero: stop
  std::function<std::u16string(EditorSession*, int64_t docRow)> lineCallback;
  std::vector<int32_t> resultRows;     // matched document rows in view order
  int64_t resultCount = 0;
  int64_t resultCapacity = 0;
};

// 1 when the scan ran (stopped early included: the task's state says which), 0 when it did not
// start or a match hit a limit (state kCsvFilterRunTooComplex, no rows kept).
int CSV_ApplyColumnFilterSync(CsvFilterTask* task);

// One row's test with a compiled handle: 1 match, 0 none, -1 a limit. `cell` is scratch space.
int CsvFilterMatchLine(int64_t handle, std::u16string_view line, std::u16string_view delimiter, int64_t column,
                       std::u16string& cell);
