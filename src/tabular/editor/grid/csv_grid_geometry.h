// Geometry the grid's painter, pointer and cell editor share: the column under a pixel,
// scrolling a column into view, the hover state, the column count learned from the rows around
// the screen, and the reset of the grid's view state. Columns are display positions; rows in the
// hover and cursor fields are document rows. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline constexpr int64_t kCsvRowScanAbove = 48;
inline constexpr int64_t kCsvRowScanBelow = 47;

namespace Tabular {
// The display position under canvas x (the first shown column on the gutter; 0 for no session).
// Callers clamp the result to the columns that exist.
int64_t HitTestCsvColumn(EditorSession* session, int64_t x);
}  // namespace Tabular
// Scrolls horizontally so the column at the position is fully shown when it fits.
void EnsureCsvColumnVisible(EditorSession* session, int64_t position);
// Tracks the hovered cell and separator, sets the mouse cursor, repaints only on a change.
void HandleCsvGridMouseMove(EditorSession* session, int64_t x, int64_t y);
// The mouse left the canvas: no cell or separator is hovered any more.
void ClearCsvGridHover(EditorSession* session);
// Validates the row cache for the revision and delimiter, raises the column count from the
// header and the rows around the screen, prunes the cache to them and clamps the scroll.
void UpdateCsvGridColumnCount(EditorSession* session);
// Drops the row cache and resets the grid's view state (keepScroll 1 keeps CsvScrollColumn).
void ResetCsvGridState(EditorSession* session, int keepScroll);

// Trims the session's viewport line cache to the rows on screen (after worker results are
// published); returns 0.
int TrimSessionViewportCache(EditorSession* session);
