// Copying a block of more than kCsvCopyWorkerCells cells of the CSV grid on a worker
// (background operation 15): the GUI thread only takes the block's rows and a read snapshot of
// the text (a copy of the text store, whose line index and mapping are shared, or of a mapped
// large file the mapping and where the rows start, csv_mapped_rows.h); the worker counts and
// writes the text in slices straight into the clipboard's own string, with
// "CSV copy: n / m rows" in the status bar and Esc to cancel; the GUI thread's step then hands
// the string to the clipboard (no copy). At most one runs. GUI thread.
#pragma once

#include <cstdint>

#include "tabular/editor/grid/copy/csv_cell_block_text.h"

struct EditorSession;

inline constexpr int64_t kCsvCopyWorkerCells = 1000000;

// Starts the worker for `block` of the session's text (taking the block): 1 started; 0 when it
// cannot start (the block is left to the caller, who copies at once), -1 when another operation
// runs (nothing is copied, the status says so).
int StartCsvCellCopyJob(EditorSession* session, CsvCellBlock&& block);
// The background step of kind 15: the progress text, and the clipboard once the worker is done.
void StepCsvCellCopyJob();
// 1 while a copy runs on the worker.
int CsvCellCopyJobRunning();
// Tests, benchmarks and shutdown: steps the job until it ended.
void FinishCsvCellCopyJobNow();

inline constexpr char16_t kCsvCopyCanceled[] = u"CSV copy: canceled.";
inline constexpr char16_t kCsvCopyUnreadable[] = u"CSV copy failed: the rows could not be read.";
inline constexpr char16_t kCsvCopyNoMemory[] = u"CSV copy failed: not enough memory for the copied text.";
inline constexpr char16_t kCsvCopyRefused[] = u"CSV copy failed: the clipboard did not take the text.";
inline constexpr char16_t kCsvCopyBusy[] = u"CSV copy: wait for the current operation to finish.";
