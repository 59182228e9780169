// What the editor canvas's left button does to the selection: the press (click counting,
// triple-click line selection, Alt+press rectangles, Shift+press extension, a column resize in
// the grid's header), the double click, the drag moves and the release. The canvas's input
// routing (focus, the welcome page, background operations, the right button and the wheel)
// calls these with the event's point in canvas pixels and its modifier bits. GUI thread only.
#pragma once

#include <cstdint>

enum PointerModifierBits : int { kPointerShift = 1, kPointerAlt = 2, kPointerCtrl = 4 };

// A left press on the active session; canvasWidthPx (device pixels) bounds the grid's column
// resize hit test. Without a session nothing is placed.
void HandleEditorLeftPress(int64_t x, int64_t y, int modifiers, int64_t canvasWidthPx);
// A left double click outside the CSV grid: the word at the point, drag by words. 0 when the
// session shows the CSV grid (the caller opens the cell editor) or there is none.
int HandleEditorLeftDoubleClick(int64_t x, int64_t y);
// A mouse move: serves the rectangular drag, else the drag selection, while the left button is
// held, and ends it when it is not. 1 when a drag was on.
int HandleEditorDragMove(int64_t x, int64_t y, int leftButtonHeld);
// The left button went up, or the canvas lost the focus: no drag is on.
void EndEditorDrags();
