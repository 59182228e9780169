// The left button on the editor canvas; see canvas_pointer.h.
#include "view/carets/canvas_pointer.h"

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "view/grid/grid_columns.h"
#include "view/carets/pointer_selection.h"
#include "view/carets/selections.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/carets/session_mouse_selection.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

// Turns presses, double clicks and moves of the left button into caret placement, selections and
// drags in the active editor session. A press or double click sets the selection unit and one of
// two drag flags, for a mouse or a rectangular selection; later moves extend the selection while a
// flag is set. Each path that starts one kind of drag clears the other, so both are never set
// together here.
void HandleEditorLeftPress(int64_t x, int64_t y, int modifiers, int64_t canvasWidthPx) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  const bool grid = IsCsvGridActive(s) != 0;
  const bool header = grid && y < G_LineHeight;
  const bool diff = IsSideBySideDiffActive() != 0;
  const bool resize = header && BeginCsvColumnResize(s, x, canvasWidthPx);
  // Counted before the return for a column resize, so that a press on a column edge counts as a
  // click too.
  const int64_t count = UpdateMultiClickCount(s, x, y);
  if (resize) {
    EndEditorDrags();
    RefreshActiveEditor();
    return;
  }
  if (count == 3 && grid) {
    SessionSelectionUnit(s) = kSelectCharacters;
    EndEditorDrags();
    return;
  }
  if (count == 3 && !(modifiers & kPointerAlt)) {
    RectSelectionOf(s).dragState = 0;
    SelectLineAtPoint(x, y);
    SessionSelectionUnit(s) = kSelectLines;
    SessionMouseOf(s).dragState = diff ? 0 : 1;
    return;
  }
  // The caret is placed first, because the anchor of the rectangle is read from its new position.
  if ((modifiers & kPointerAlt) && !diff) {
    SessionSelectionUnit(s) = kSelectCharacters;
    PlaceCaretAtPoint(x, y, 0);
    SetRectSelectionAnchor(CaretOf(s).caretLine, CaretOf(s).caretColumn, s);
    RectSelectionOf(s).dragState = 1;
    SessionMouseOf(s).dragState = 0;
    RefreshActiveEditor();
    return;
  }
  SessionSelectionUnit(s) = kSelectCharacters;
  RectSelectionOf(s).dragState = 0;
  PlaceCaretAtPoint(x, y, modifiers & kPointerShift ? 1 : 0);
  // A press in the grid header or in a side-by-side diff places the caret but starts no drag.
  SessionMouseOf(s).dragState = diff || header ? 0 : 1;
}

int HandleEditorLeftDoubleClick(int64_t x, int64_t y) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || IsCsvGridActive(s)) return 0;
  SessionMouseSelection& m = SessionMouseOf(s);
  // The count, time and place are stored here so that a third press soon after can be counted from
  // them.
  m.clickCount = 2;
  SessionSelectionUnit(s) = kSelectWords;
  m.lastClickTime = G_ElapsedMsClock();
  m.lastClickX = x;
  m.lastClickY = y;
  RectSelectionOf(s).dragState = 0;
  SelectWordAtPoint(x, y);
  m.dragState = 1;
  return 1;
}

int HandleEditorDragMove(int64_t x, int64_t y, int leftButtonHeld) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return 0;
  // Refers to the flag that is set, the rectangular one first, so that clearing it below ends just
  // that drag.
  int64_t& flag = RectSelectionOf(s).dragState ? RectSelectionOf(s).dragState : SessionMouseOf(s).dragState;
  if (!flag) return 0;
  if (leftButtonHeld) ExtendSelectionByDrag(x, y);
  else flag = 0;
  // A move that finds the button released ends the drag without extending the selection, and still
  // counts as handled.
  return 1;
}

void EndEditorDrags() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  SessionMouseOf(s).dragState = 0;
  RectSelectionOf(s).dragState = 0;
}
