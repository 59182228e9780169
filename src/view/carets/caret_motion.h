// Moving the caret of the active session from the keyboard (and from recorded macros).
//
// Every move runs one frame:
//   1. take the active session (none: nothing);
//   2. note the caret line, the first pane's top row, the caret offset, the selection flag and
//      the selection's start and end;
//   3. move (below); the CSV grid may take the move as a cell-cursor move and end it there;
//   4. ClampSessionCaret, EnsureCaretVisible;
//   5. extend: the anchor becomes the old caret offset when no selection existed, the active end
//      the new one; else the stream selection collapses onto the caret;
//   6. the rectangle collapses onto the caret;
//   7. the typing run ends (the next edit starts a new undo record); the caret shows at once;
//   8. RepaintAfterCaretMove with the values of step 2.
// No move remembers a preferred column: going through a shorter line lowers the column for good.
// Under word wrap the vertical moves and Home/End work on display rows and wrap segments.
//
// A step costs a constant number of line lookups, also on a mapped large file (the line of an
// offset is a binary search of the line index; no scan). GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

void MoveCaretLeft(int extend);
void MoveCaretRight(int extend);
void MoveCaretUp(int extend);
void MoveCaretDown(int extend);
void MoveCaretPageUp(int extend);
void MoveCaretPageDown(int extend);
void MoveCaretLineStart(int extend);
void MoveCaretLineEnd(int extend);
void MoveCaretDocumentStart(int extend);
void MoveCaretWordLeft(int extend);
void MoveCaretWordRight(int extend);
// Ctrl+End is MoveCaretToDocumentEnd (view/state/document_end.h).

// The CSV grid's cell cursor by columns and by grid rows; 1 when the grid took the move (CSV
// table mode with the grid; the column move also needs no open cell editor).
int MoveCsvGridCursorColumn(EditorSession* session, int64_t delta, int extend);
int MoveCsvGridCursorRow(EditorSession* session, int64_t delta, int extend);
