// What a display row shows: the display text of a document line (the aligned row of the
// side-by-side diff while it is active), and the grids that show records instead of lines
// (JSON, Parquet, NDJSON), with their row counts and row texts. The grids' models belong to the
// data tools and are reached through their slots (view_slots.h); while those are empty no grid
// is shown.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

std::u16string GetDisplayLineText(int64_t line, EditorSession* session);
// From this length on a line is long: the view reads it through its caches (the screen's lines,
// the wrap segments), never copying it for each question.
inline constexpr int64_t kLongLineUnits = 65536;
// The length of GetDisplayLineText's text; a line of the piece table is measured from its line
// starts without reading it, so a line of millions of characters costs no copy.
int64_t GetDisplayLineLength(int64_t line, EditorSession* session);

enum ShownGrid : int { kNoGrid = 0, kJsonGrid = 1, kParquetGrid = 2, kNdjsonGrid = 3 };
// The record grid the session shows (its flag is on and its model can be asked), else kNoGrid.
int ShownRecordGrid(EditorSession* session);
// Rows of the shown record grid (the JSON grid counts its header row); -1 when none is shown.
int64_t RecordGridRowCount(EditorSession* session);
std::u16string RecordGridRowText(EditorSession* session, int64_t row);
// 0 without the JSON grid; 1 while it has no model; else its record count + 1.
int64_t GetJsonGridRowCount(EditorSession* session);
// The length of what the row of a line shows: the grid row's text in a record grid, else the
// line's display text.
int64_t DisplayRowTextLength(EditorSession* session, int64_t line);
