// The bulk row commands as the user runs them: a document of kCsvBulkBackgroundLines lines or
// more is rewritten by a worker (background operation 14) while the window stays live, with
// "CSV: <operation> n / m rows" in the status bar and Esc to cancel; the new text is installed,
// with its one undo step, on the GUI thread by the background step once the worker is done.
// Smaller documents are rewritten at once (csv_bulk_commands.h).
//
// The worker reads a snapshot of its own (a second mapping of the file, or a copy of the text
// store), so nothing it reads changes under it. A result whose session closed, whose text changed
// meanwhile or that was cancelled is dropped with its files. At most one runs. GUI thread.
#pragma once

#include <cstdint>

#include "tabular/editor/bulk/csv_bulk_commands.h"

inline constexpr int64_t kCsvBulkBackgroundLines = 100000;

// Runs the request on the session (in the background from kCsvBulkBackgroundLines lines).
void StartCsvBulkCommand(EditorSession* session, const CsvBulkRequest& request);
// Copy Visible Rows (553) and Extract Column (47) the same way: from kCsvBulkBackgroundLines lines
// a worker reads the rows from a copy of the text store; the clipboard or the new tab gets them
// on the GUI thread. Extract answers 0 when the column cannot be extracted.
void StartCsvCopyVisibleCommand(EditorSession* session);
int StartCsvExtractColumnCommand(EditorSession* session, int64_t column);
// The background step of kind 14: the progress text, and the result once the worker is done.
void StepCsvBulkJob();
// 1 while a background bulk operation runs.
int CsvBulkJobRunning();
// Tests and shutdown: waits for the worker and steps the job until it ended.
void FinishCsvBulkJobNow();
