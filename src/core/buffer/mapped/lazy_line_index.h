// A mapped original whose line index is built as it is asked for.
//
// A run that reads a big file from its start (a script that stops at its first match) should not
// wait for the whole file's line index before it reads its first line. A table opened this way
// starts with the index of nothing; a lookup of a line past the indexed part scans on, from where
// the index ends, until that line and its end are known. Meanwhile a scan of the whole text runs
// on a thread of its own (split across cores as the ordinary open is), and whatever needs the
// whole (the line count, the length, an edit, a save) waits for it and takes its tables over. A
// table freed before then cancels that scan.
//
// While the index is pending the table holds one original piece whose length is an upper bound
// (the units indexed plus the bytes not yet scanned), `isAscii` and the checkpoints describe the
// indexed part, and `lineStarts` holds the starts found so far: every read inside the indexed
// part is as it will be once the index is whole. Functions of the table that need more complete
// the index first; code that reads the fields itself asks LineIndexHolds or CompleteLineIndex.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "core/buffer/line_start_index.h"
#include "core/buffer/mapped/mapped_text.h"

namespace Document_Core {

struct PieceTable;

// The pending scans of a table (owned by the table while its index is pending).
struct LazyLineScan {
  MappedTextScan prefix;        // the indexed part, scanned here; its line starts move to the table
  int64_t prefixStep = 0;       // bytes the next extension scans (it doubles up to a bound)
  MappedTextScan whole;         // the background scan's tables (line starts in `wholeLines`)
  LineStartIndex wholeLines;
  std::atomic<int> cancel{0};
  std::thread worker;           // the background scan; joined before the tables are read
};

// Starts the index of the mapping a table holds (its text start found): InitFromMappedFileLazily
// (core/buffer/buffer_io.h) maps the file and calls it.
void BeginLazyLineIndex(PieceTable& pt);
// Whether line `line` exists; when it does, its start and its end (the next line's start, or the
// text's end) are known afterwards. Scans only as far as that needs.
bool LineIndexHolds(const PieceTable& pt, int64_t line);
// Units [0, n) are indexed: reads there need nothing more (the whole length once complete).
int64_t IndexedUnits(const PieceTable& pt);
// The whole index, length and tables, waiting for the scan of the whole text when need be.
void CompleteLineIndexNow(const PieceTable& pt);
// Cancels a pending scan and forgets it (before the mapping goes).
void StopLineIndexScan(PieceTable& pt);

}  // namespace Document_Core
