// The rows of a session's NDJSON grid for a scan on another thread: the grid's columns and a
// read snapshot of the lines (a private copy of the text store, or a second mapping of a large
// file), so the tab may change or close while the scan runs. Rows are rendered as the grid
// renders them, row 0 the header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sql/filter/inplace_sql_eval.h"

struct EditorSession;

struct NdjsonWorkerRows {
  std::function<std::u16string(int64_t gridRow)> rowText;  // one thread at a time
  int64_t rowCount = 0;                                     // records + the header
};

// GUI thread. Empty (no rowText) when the session shows no NDJSON grid or no snapshot can be
// taken.
NdjsonWorkerRows NdjsonGrid_WorkerRows(EditorSession* session);

// The same snapshot for the in-place filter: the lines themselves (the second mapping's bytes,
// or the copied text store), each read by an NdjsonLineCells of the grid's columns, on as many
// threads as the filter uses; line k is grid row k + 1. False as above.
bool NdjsonGrid_WorkerSource(EditorSession* session, InPlaceSqlRowSource& source);
