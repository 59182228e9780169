// Where the cell editor goes: scrolling the first pane so a row can be edited, and a cell's
// rectangle on the editor canvas (logical pixels). Rows are document lines, columns display
// positions. GUI thread.
#pragma once

#include <cstdint>

struct EditorSession;

// Scrolls the first pane when the row lies under the frozen header or on or past the last,
// partly drawn row; returns 0.
int EnsureGridRowVisibleForEdit(EditorSession* session, int64_t row);
// 1 and the cell's rectangle when it is shown whole in height and starts right of the gutter
// (its width cut at the canvas's right edge); 0 otherwise.
int GetCsvCellRect(EditorSession* session, int64_t row, int64_t column, int64_t* x, int64_t* y, int64_t* width,
                   int64_t* height);
