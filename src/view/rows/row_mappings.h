// Document lines and display rows outside word wrap: the line filter, the CSV projections and
// the record grids, plus the repaint marks after an edit and a few view queries.
//
// All mappings answer -1 for a line that no row shows, unless said otherwise. The line filter
// applies while it is active, its text is not empty and no rebuild is pending; while a rebuild
// is pending every line is shown. The CSV projections (SQL row map, column filter, sort) and the
// record grids come from the data tools through their slots (view_slots.h).
#pragma once

#include <cstdint>

struct EditorSession;

int IsLineFilterActive(EditorSession* session);
int IsLineVisibleInFilter(EditorSession* session, int64_t line);
// The line's row under the line filter; the line (clamped) when no filter applies.
int64_t DocLineToFilterRow(EditorSession* session, int64_t line);
// The line shown at a row of the filtered view (never -1; the row clamped without a filter).
int64_t FilterViewRowToDocLine(EditorSession* session, int64_t row);
// The number of lines the view shows without wrap: the filter's count, else the line count.
int64_t GetFilterVisibleLineCount(EditorSession* session);
// The nearest line the filter shows, forward first for direction >= 0, else backward first.
int64_t FindNearestVisibleLine(EditorSession* session, int64_t line, int64_t direction);

// 1 while the in-place SQL filter's row map is shown.
int SqlRowMapShown(EditorSession* session);
// 1 when the CSV grid puts the header line above the rows of its projection: under the SQL row map
// (its rows are the matches only), and with the header frozen while the column filter, the line
// filter or a sort leaves the header out of its first row. The grid then shows the header as its
// row 0 and projection row r as row r + 1, so the frozen header never covers a shown row; the
// projection arrays and their counts stay as they are.
int GridHeaderRowAdded(EditorSession* session);
int64_t DocLineToGridRow(EditorSession* session, int64_t line);
int64_t DocLineToDisplayRow(EditorSession* session, int64_t line);
// Never -1.
int64_t GridViewRowToDocLine(EditorSession* session, int64_t row);
// The document line of a grid view row (the CSV projections when the data tools are there, the
// line filter otherwise; row 0 is the header while GridHeaderRowAdded); never negative.
int64_t CsvViewRowToDocRow(EditorSession* session, int64_t row);

// After an edit at a line: under wrap every visible row is marked dirty; otherwise the edited
// line (or the line to the last visible row) is dropped from the viewport cache and marked.
void InvalidateEditedRows(EditorSession* session, int64_t line, int toEnd);
void InvalidateVisibleRows(EditorSession* session);

int IsLogDocument(EditorSession* session);
int64_t GetDiffHunkCount();
