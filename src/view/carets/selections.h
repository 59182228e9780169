// The three selections of a session and the small operations that set, test and collapse them.
//
//   stream       anchor and active-end text offsets; the flag is set when they differ. Start and
//                end are the lower and higher of the two (GetSelectionStart/End, core).
//   rectangle    an anchor and an active corner (line, buffer column). Non-empty while its flag
//                is set and the last column exceeds the first; with both columns equal over
//                several lines it is the column caret, into which typing and deletion act on
//                every row.
//   cells        CSV table mode with the grid: the cell cursor and the anchor cell (document row,
//                visible grid column); the block spans the two.
// Invariants: setting the stream selection leaves rectangular mode; every rectangle operation
// clears the stream flag; a caret move without extend collapses both. GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

// Null session arguments mean the active session.
void ClearSelectionAtCaret(EditorSession* session);
void SetStreamSelection(int64_t anchor, int64_t active, EditorSession* session);
int HasAnySelection(EditorSession* session);
int HasRectSelectionOrMultiCaret(EditorSession* session);
int IsMultiCaretActive(EditorSession* session);
void SetRectSelectionAnchor(int64_t line, int64_t column, EditorSession* session);
void CollapseRectSelectionToCaret(EditorSession* session);
void GetRectSelectionBounds(int64_t* firstLine, int64_t* lastLine, int64_t* firstColumn, int64_t* lastColumn,
                            EditorSession* session);
// Both corners take the column (negative: 0); the flag is set when the corners' lines differ.
void SetRectSelectionColumn(int64_t column, EditorSession* session);
void CollapseCsvCellSelection(EditorSession* session);
void SetCsvCellSelectionAnchor(EditorSession* session, int64_t row, int64_t column);

// Alt+Shift with an arrow, Home or End (virtual-key codes): starts or grows the rectangle from
// the caret by one step; 1 when the key was taken. Page keys answer 0.
int ExtendRectSelectionByKey(int64_t keyCode);
// Select All on the active session (a mapped file whose index is incomplete starts indexing and
// says so instead).
void SelectAllText();

// Undo, Redo, Cut, Copy, Paste, Delete, Select All: what the editor's context menu offers.
struct ContextMenuItemStates {
  int undo = 0, redo = 0, cut = 0, copy = 0, paste = 0, remove = 0, selectAll = 0;
};
void GetContextMenuItemStates(EditorSession* session, ContextMenuItemStates* states);
