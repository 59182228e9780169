// The column filter's worker: what it is handed and how it starts; see csv_column_filter.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

struct CsvFilterWorkerRequest {
  int64_t column = 0;
  std::u16string pattern;
  int64_t flags = 0;
  int64_t rowCount = 1;               // view rows
  std::vector<int32_t> sourceRows;    // document row per view row, or empty
};

// GUI thread: moves the session to a new request generation, gives it a stop flag for the run,
// snapshots the text and starts the thread. 0 (the generation moved on, nothing running) when
// the snapshot or the thread could not be made.
int StartCsvColumnFilterWorker(EditorSession* session, CsvFilterWorkerRequest& request);
