// The mouse on the editor canvas: a point to a caret position, the click counter, placing the
// caret, the point-in-selection test, selecting a word or a line at a point, and extending the
// selection by dragging (by characters, words or lines, or the rectangle while Alt dragged).
//
// A canvas point (x, y) maps to display row = top row + y / line height and column = first
// visible column + (x - gutter) / character width (the first visible column left of the
// gutter); without word wrap the row's line is the row itself or, under the line filter or the
// log-level filter, the line the row shows, and the visual column becomes a buffer column of the
// line's display text; under word wrap the row and the column within it give line and column.
//
// Mouse selection state of the session (group 12 and 13 fields):
//   mouse.dragState       1 while a left drag extends the selection by the unit
//   mouse.wordAnchor[0]   the unit: 0 characters, 1 words, 2 lines
//   mouse.wordAnchor[1,2] start and end offsets of the double- or triple-clicked unit, which a
//                         drag keeps inside the selection
//   rect.dragState        1 while a left drag with Alt extends the rectangle
// GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

enum SelectionUnit : int64_t { kSelectCharacters = 0, kSelectWords = 1, kSelectLines = 2 };
int64_t& SessionSelectionUnit(EditorSession* session);
int64_t& SessionUnitStart(EditorSession* session);
int64_t& SessionUnitEnd(EditorSession* session);

// The click count after this press (1, 2 or 3; 1 without a session): the next of a series when
// it comes within the double-click time (500 ms when the system says 0 or less) and distance
// (4 pixels each way when it says less than 1) of the previous press, else 1.
int64_t UpdateMultiClickCount(EditorSession* session, int64_t x, int64_t y);

void PlaceCaretAtPoint(int64_t x, int64_t y, int extend);
int IsPointInsideSelection(EditorSession* session, int64_t x, int64_t y);
// Triple click: the caret at the point, its whole line (with its break) selected, lines the unit.
void SelectLineAtPoint(int64_t x, int64_t y);
// Double click: the caret at the point, the run of one word class there selected, words the unit.
void SelectWordAtPoint(int64_t x, int64_t y);
// A move with the left button held (active session).
void ExtendSelectionByDrag(int64_t x, int64_t y);
