// Grid view rows and document rows through the row projections, in order of precedence: the
// in-place SQL row map, the column filter, a JSON/Parquet/NDJSON grid, the sort, the line
// filter, else the document itself. Each projection is a ViewToDoc and a DocToView array of
// 32-bit rows (-1: not shown, or deleted since) with 64-bit counts beside them; this file reads
// them and keeps them in step when document rows are inserted or deleted. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

namespace Tabular {
// The document row shown at a grid view row (-1 past the end of an SQL row map; 0 without a
// session; a negative view row counts as 0).
int64_t CsvViewRowToDocRow(EditorSession* session, int64_t viewRow);
int IsCsvSortProjectionActive(EditorSession* session);
}  // namespace Tabular
// The rows under every projection but the column filter (an SQL row map's count as it is, every
// other count at least 1; 1 without a session).
int64_t GetCsvVisibleRowCount(EditorSession* session);
// The same for painting and scrolling: while a mapped file's line index is still being built its
// lines are the running estimate, so a repaint never waits for the whole file to be indexed
// (the last line, which may be the empty one after a final break, is not known yet).
int64_t GetCsvShownRowCount(EditorSession* session);
// A final line break ends the last row; it does not start one: 1 when `line` is the empty line
// after it (never line 0).
int IsCsvTrailingEmptyLine(EditorSession* session, int64_t line);
// The document's lines that are rows: all but the empty line after a final line break; at least 1.
int64_t CsvDataLineCount(EditorSession* session);
int HasCsvRowMap(EditorSession* session);
// The row map is what the grid shows: installed, and no JSON, Parquet or NDJSON grid over it.
int CsvRowMapShown(EditorSession* session);
int IsCsvFilterProjectionActive(EditorSession* session);
// The view row of a document row under the sort or the filter projection, -1 when not shown.
int64_t CsvSortDocRowToViewRow(EditorSession* session, int64_t docRow);
int64_t CsvFilterDocRowToViewRow(EditorSession* session, int64_t docRow);
// The sort projection's document row of a view row (clamped; 0 past the array).
int64_t CsvSortViewRowToDocRow(EditorSession* session, int64_t viewRow);
void FreeCsvFilterProjection(EditorSession* session);
// Drops the SQL row map, gives back the hidden columns it replaced and resets the grid; Clear then
// refreshes the status line and repaints, Drop leaves both to a caller that installs a new map.
void DropCsvRowMap(EditorSession* session);
void ClearCsvRowMap(EditorSession* session);
// After `delta` document rows were inserted (> 0) or deleted (< 0) at fromRow; 1 when nothing
// was to do (no session, delta 0), else 0.
int CsvProjection_ShiftDocRows(EditorSession* session, int64_t fromRow, int64_t delta);
