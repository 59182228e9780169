// A mapped original whose line index is built as it is asked for.
//
// A run that reads a big file from its start (a script that stops at its first match) should not
// wait for the whole file's line index before it reads its first line. A table opened this way
// starts with the index of nothing; a lookup of a line past the indexed part scans on, from where
// the index ends, until that line and its end are known. Whatever needs the whole (the line
// count, the length, an edit, a save) scans the whole text then, split across cores as the
// ordinary open does. (A scan of the whole begun at the open, on threads of its own, made a run
// that stops early wait for it or for its cancel: on a busy machine that cost more than the
// script.)
//
// While the index is pending the table holds one original piece whose length is an upper bound
// (the units indexed plus the bytes not yet scanned), `isAscii` and the checkpoints describe the
// indexed part, and `lineStarts` holds the starts found so far: every read inside the indexed
// part is as it will be once the index is whole. Functions of the table that need more complete
// the index first; code that reads the fields itself asks LineIndexHolds or CompleteLineIndex.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/buffer/line_start_index.h"
#include "core/buffer/mapped/mapped_text.h"

namespace Document_Core {

struct PieceTable;

// A look the owner of a lazily indexed table takes once, before the table first hands out a byte
// >= 0x80 or needs its whole (the length, the line count, an edit, a save): up to then everything
// read was ASCII, which reads the same in every encoding the file could be in. The gate may read
// the file in another way and replace the table with that (SetText): it answers true then, and
// the lazy index is gone; false leaves the table as it was.
using LazyIndexGate = std::function<bool(PieceTable&)>;

// The pending scans of a table (owned by the table while its index is pending).
struct LazyLineScan {
  MappedTextScan prefix;        // the indexed part, scanned here; its line starts move to the table
  int64_t prefixStep = 0;       // bytes the next extension scans (it doubles up to a bound)
  MappedTextScan whole;         // the scan of the whole text (its line starts in `wholeLines`)
  LineStartIndex wholeLines;
  LazyIndexGate gate;           // taken (emptied) when it is called
};

// Starts the index of the mapping a table holds (its text start found): InitFromMappedFileLazily
// (core/buffer/buffer_io.h) maps the file and calls it.
void BeginLazyLineIndex(PieceTable& pt);
// Whether line `line` exists; when it does, its start and its end (the next line's start, or the
// text's end) are known afterwards. Scans only as far as that needs.
bool LineIndexHolds(const PieceTable& pt, int64_t line);
// Units [0, n) are indexed: reads there need nothing more (the whole length once complete).
int64_t IndexedUnits(const PieceTable& pt);
// The whole index, length and tables.
void CompleteLineIndexNow(const PieceTable& pt);
// Sets (or, with an empty one, clears) the gate of a table whose index is pending; no-op otherwise.
void SetLazyIndexGate(PieceTable& pt, LazyIndexGate gate);
// Forgets the pending index (before the mapping goes).
void StopLineIndexScan(PieceTable& pt);

}  // namespace Document_Core
