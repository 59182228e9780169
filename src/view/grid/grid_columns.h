// Grid column geometry: display positions and data columns, column widths in pixels, the x of
// a column, the hit test of a column separator, a resize drag, and hidden columns at a gap.
//
// A data column is the index of a field in a row; a display position indexes the visible-column
// order (hidden columns have none). Widths belong to data columns: a missing entry, or one
// below 20, reads as the default 144; storing 144 removes the entry. x positions are canvas
// pixels from the canvas's left edge, so the first visible column starts at the gutter width.
#pragma once

#include <cstdint>

struct EditorSession;

inline constexpr int64_t kDefaultColumnWidth = 144;
inline constexpr int64_t kMinimumColumnWidth = 20;

// The data column shown at a display position (the position itself outside the visible list).
int64_t CsvDisplayToDataColumn(EditorSession* session, int64_t position);
// The data column under the grid's cursor; 0 without a session.
int64_t CsvCursorDataColumn(EditorSession* session);
// The display position of a data column (the column itself when it is not shown).
int64_t GetCsvColumnDisplayIndex(EditorSession* session, int64_t dataColumn);
int64_t GetPrevDisplayColumn(EditorSession* session, int64_t dataColumn);
int64_t GetCsvColumnWidth(EditorSession* session, int64_t dataColumn);
int64_t GetCsvColumnWidthPx(EditorSession* session, int64_t position);
void SetCsvColumnWidth(EditorSession* session, int64_t position, int64_t width);
// Left edge of the column at a display position, counted from the first visible grid column.
int64_t GetCsvColumnX(EditorSession* session, int64_t position);
int64_t GetCsvColumnsPerPage(EditorSession* session);
// The display position whose right-edge separator lies within 5 pixels of x, else -1.
int64_t HitTestCsvColumnSeparator(EditorSession* session, int64_t x, int64_t areaWidth);
int BeginCsvColumnResize(EditorSession* session, int64_t x, int64_t areaWidth);
// 0 after applying a width; 1 without a session or an active resize.
int UpdateCsvColumnResize(EditorSession* session, int64_t x);
// 1 while a column's width follows the mouse.
int IsCsvColumnResizing(EditorSession* session);
// Ends the resize: the mouse is let go, the arrow comes back, the widths are kept in the session's
// sidecar and the grid is repainted.
void FinishCsvColumnResize(EditorSession* session);
// Forgets a resize drag without writing anything (a reset of the grid state).
void ClearCsvColumnResize(EditorSession* session);
// Gap g lies before shown column g (0 .. number of shown columns).
int HasHiddenCsvColumnsAtGap(EditorSession* session, int64_t gap);
// The header shows a column marker at a gap where hidden columns lie, so that the user sees
// where they are and where a right click offers to show them again.
int HasCsvColumnMarkerAt(EditorSession* session, int64_t boundary);
// The gap holding hidden columns whose marker lies under canvas x (the gutter's first 4 pixels
// for gap 0, 2 pixels left to 1 pixel right of a column's right edge for the others), else -1.
int64_t CsvHiddenColumnGapAt(EditorSession* session, int64_t x);
