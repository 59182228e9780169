// Keeping the caret on screen and repainting as little as possible after it moved.
//
// Callers note the caret line, the first pane's top row, the selection flag and the selection's
// start and end before they move the caret, then call EnsureCaretVisible and
// RepaintAfterCaretMove with the noted values. There are no scroll margins: the caret may stand
// on the first or last visible row or column. Where display rows are not document lines (word
// wrap, the line filter, a CSV sort projection, the log-level filter) and in rectangular mode the
// whole view repaints; otherwise just the rows of the old and new caret lines and of the old and
// new selections, and after a vertical scroll the rows it uncovered (the canvas moves the rest of
// what it painted with the view). GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// Moves the top row of the active pane (split view) or of pane 0 just enough to show the caret's
// display row; never below 0. No horizontal scrolling.
void ScrollCaretRowIntoView(EditorSession* session);
// Vertical as above; horizontally the first visible column (in the grid: the first visible grid
// column) follows the caret; under word wrap it is 0. Rows are marked dirty when the first
// column moved. Null: the active session.
void EnsureCaretVisible(EditorSession* session);

// The five values noted before the move; works on the active session.
void RepaintAfterCaretMove(int64_t oldCaretLine, int64_t oldTopLine, int64_t oldSelectionFlag,
                           int64_t oldSelectionStart, int64_t oldSelectionEnd);
void RepaintCaretLines(int64_t oldCaretLine, int64_t oldTopLine);
// Marks display rows first .. last dirty on the active session and paints the dirty rows.
void RepaintLineRange(int64_t firstRow, int64_t lastRow);
// The display rows of one document line of the active session (the caret blink).
void RepaintLineRows(int64_t line);
