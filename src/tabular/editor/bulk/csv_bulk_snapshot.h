// What a bulk rewrite reads, taken from a session on the GUI thread: the grid row of every
// document line, and the text (in place for a run that ends before the GUI thread goes on, or a
// private copy for a worker).
#pragma once

#include <memory>

#include "tabular/bulk/csv_bulk_rewrite.h"

struct CsvSortSource;
struct EditorSession;

// Which document lines the session's projection shows (with `withOrder` the grid row of each
// too), and the smallest grid row of a shown data line. False when the rows do not fit in memory.
bool TakeCsvBulkRows(EditorSession* session, CsvBulkRows& rows, bool withOrder);
// The session's text read where it is (no copy): valid while the session does not change.
bool ReadCsvBulkSourceInPlace(EditorSession* session, CsvSortSource& source);
// A read snapshot that outlives changes of the session (its own mapping, or a copy of the text
// store); null when it cannot be made.
std::unique_ptr<CsvSortSource> TakeCsvBulkSourceCopy(EditorSession* session);
