// The CSV grid's bulk row operations over an open session: Delete Visible Rows, Delete Hidden
// Rows, Replace in Visible Rows Only, Number Visible Rows and Fill Column with Value.
//
// Each rewrites the whole document through a file (tabular/bulk/csv_bulk_rewrite.h) and records
// one snapshot undo step, so a single Undo restores the text however many rows changed. The
// rows touched are the data rows the grid shows under its projection (SQL row map, column
// filter, sort, line filter). Each answers the number of rows it changed, removed, numbered or
// filled, and 0 when it did nothing (a refusal, nothing visible, nothing to change, a failure):
// the document, its modified flag and its undo list are then as they were. A failed write says
// "CSV: <operation> failed: <reason>." in the status bar. GUI thread; these run to the end
// before they return (the commands run big documents as a background operation instead,
// csv_bulk_job.h).
#pragma once

#include <cstdint>
#include <string>

#include "tabular/bulk/csv_bulk_rewrite.h"

struct EditorSession;
namespace Document_Core {
struct PreparedSnapshot;
}

int64_t DeleteVisibleCsvRows(EditorSession* session);
int64_t DeleteHiddenCsvRows(EditorSession* session);
// column: 0-based data column, negative for the whole line.
int64_t ReplaceInVisibleRows(EditorSession* session, const std::u16string& find, const std::u16string& replacement,
                             int caseSensitive, int wholeCell, int64_t column);
// column: 0-based, or negative for a new first column "row_num". The first shown data row gets
// start, the next start + step, in the grid's order.
int64_t NumberVisibleCsvRows(EditorSession* session, int64_t column, int64_t start, int64_t step);
int64_t FillCsvColumnWithValue(EditorSession* session, int64_t column, const std::u16string& value);

// A request of that kind with the session's delimiter.
CsvBulkRequest CsvBulkRequestFor(EditorSession* session, int kind);
// The operation's name as the status bar and the edit guard say it.
std::u16string CsvBulkOperationName(int kind);

// The steps the synchronous operations and the background job share (csv_bulk_job.cpp).
struct CsvBulkPrepared {
  CsvBulkRows rows;
  std::string before, after;  // the snapshot of the text now, and the file the new text goes to
  int64_t keep = 2;           // snapshot steps the undo history may hold
  bool ownBefore = false;     // `before` was made for this operation (not the document's own file)
  bool beforePending = false; // `before` is named but still to be written (by the worker)
};
// Removes the files of an operation that installs nothing (the new text, and a snapshot of its own).
void DropCsvBulkFiles(CsvBulkPrepared& prepared, bool afterWritten);
// The checks, the rows and the snapshot: 1 when the rewrite may run. With beforeOnWorker the
// snapshot of an edited text is only named (beforePending), for the worker to write.
int PrepareCsvBulkOperation(EditorSession* session, const CsvBulkRequest& request, CsvBulkPrepared& prepared,
                            bool beforeOnWorker = false);
// After the rewrite: installs the new text with its undo step (kCsvBulkWritten), else drops the
// files, says a failure, and answers 0. `indexed`, when ready, is the new file already mapped and
// indexed (by the worker), so the GUI thread need not read it.
int64_t FinishCsvBulkOperation(EditorSession* session, const CsvBulkRequest& request, CsvBulkPrepared& prepared,
                               const CsvBulkOutcome& outcome, Document_Core::PreparedSnapshot* indexed = nullptr);
// Runs one request to its end on the calling thread.
int64_t RunCsvBulkOperation(EditorSession* session, const CsvBulkRequest& request);
