// The column filter over a read snapshot of the rows (tabular/sort/csv_sort_source.h), off the
// GUI thread: the view rows in up to four slices at once (PlanCsvKeySlices), each slice with a
// compiled pattern of its own, all spending one search budget. The matches join in view order
// and both row maps are built here, so the GUI thread only moves them into place. An unedited
// mapped file in document order is read as its bytes (the pattern compiled for UTF-8 too), every
// other source through its text store copy. Bytes whose lines are not the document's count go
// to the text store copy as well, and fail the run when the source has none.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tabular/sort/csv_sort_source.h"

struct CsvFilterScanRequest {
  int64_t column = 0;
  std::u16string pattern;
  int64_t flags = 0;
};

struct CsvFilterScanControl {
  const std::atomic<int>* stop = nullptr;     // non-zero: stop
  const std::atomic<int>* stopAlso = nullptr;
  // Called on the calling thread while the slices run, with the view rows done so far.
  std::function<void(int64_t rowsDone)> progress;
  int pollMs = 2;  // the wait for the slices is also the latency of the result
};

struct CsvFilterScanOutcome {
  int64_t state = 0;               // CsvFilterRunState (csv_filter_match.h)
  std::vector<int32_t> viewToDoc;  // matched document rows in view order
  std::vector<int32_t> docToView;  // lineCount entries, -1 for rows filtered out
};

// The source's view rows are `source.viewToDoc` (a row past its end, or without it, is its own
// document row; a negative one is skipped) over source.rowCount rows; lines come from its text
// store copy. Answers the outcome's state.
int64_t RunCsvFilterScan(const CsvSortSource& source, const CsvFilterScanRequest& request,
                         const CsvFilterScanControl& control, CsvFilterScanOutcome& outcome);
