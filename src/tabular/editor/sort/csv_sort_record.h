// The CSV sort's job record: at most one sort runs in the program. The sort command fills it as a
// job starts, the job's worker events (csv_sort_progress.cpp) keep it and give the status line its
// text, FinishAsyncCsvSort stages what it holds. GUI thread only, except the cancel flag, which the
// worker polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/document/background/worker_results.h"

struct CsvSortProgress {         // kind 7: the CSV sort job; at most one runs in the program
  int64_t active = 0;
  std::atomic<int> cancel{0};    // the job is to stop
  int64_t token = 0;
  SessionRequestStamp stamp;     // the session sorted and its request generation at the start
  int64_t phase = 0;             // 0 collecting keys, 1 sorting keys, 2 applying order
  int64_t sortColumn = 0;        // 0-based
  int64_t ascending = 1;
  int64_t mode = 0;              // 0 automatic, 1 text, 2 numeric
  int64_t totalRows = 0;         // view rows to order (n)
  int64_t lineCount = 0;         // document lines (m)
  int64_t rowsDone = 0;
  int64_t rowsAtStart = 0;       // the first sorted view row (1 with a kept header): the base of progress
  int64_t headerKept = 0;        // view row 0 shows document row 0 and stays first
  int64_t allNumeric = 1;
  int64_t numericResult = 0;
  int64_t mappedKeys = 0;        // keys read as bytes of a mapped file
  int64_t startTimeMs = 0;       // elapsed-time clock
  int64_t percent = 0;           // written back
  // What the done event moves over from the worker's result, until it is staged.
  std::vector<int32_t> viewToDoc;
  std::vector<int32_t> docToView;
  int64_t phaseBoundaryMs[4] = {0, 0, 0, 0};  // start, end of each of the three phases
  int64_t collectMs = -1, sortMs = -1, applyMs = -1, totalMs = -1;
};

inline CsvSortProgress G_CsvSortProgress;
