// The editor canvas's input (gadget 17): what each mouse, wheel, focus, key and character event
// does. A press places the caret or starts a drag (characters, words, lines, a rectangle with
// Alt), the right button opens the editor's context menu, the wheel scrolls the pane under the
// mouse (Ctrl: the font size), the keys move the caret, edit, copy and paste, open the find bar
// and step through matches, and typed characters go through the pending-edit queue.
//
// While a background operation runs the canvas does nothing except that Esc cancels it (and a
// press ends any drag). A press on a recent file of the welcome page opens that file. What other
// modules own (the CSV grid's hover and cell editor, the split divider's drag, macros) is reached
// through CanvasInputSlots; an empty slot skips its step. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/input/ui_events.h"

struct EditorSession;

struct CanvasInputSlots {
  // The split gap's hover (suppress: none), the divider's drag and its end.
  std::function<void(EditorSession*, int x, int y, int suppress)> updateHoverTarget;
  std::function<void(EditorSession*, int x, int y)> dragSplitDivider;
  std::function<void(EditorSession*)> endSplitterDrag;
  // The CSV grid: the hover of a cell and its removal, the cell editor.
  std::function<void(EditorSession*, int x, int y)> handleCsvGridMouseMove;
  std::function<void(EditorSession*)> clearCsvGridHover;
  std::function<void(EditorSession*, int64_t row, int64_t column)> startCsvCellEdit;
  // Macros: playing the recorded one, recording a key (with its Shift, Ctrl and Alt states) and
  // a typed character.
  std::function<void()> playMacro;
  std::function<void(int keyCode, int shift, int ctrl, int alt)> recordMacroKeyStep;
  std::function<void(int64_t character)> recordMacroCharStep;
  // The grid's cell editor: the cell cursor moves from a cell (direction 1 Tab, 2 Shift+Tab).
  std::function<void(EditorSession*, int64_t row, int64_t column, int direction)> csvGridMoveCellCursor;
  // The editor's context menu at a canvas point.
  std::function<void(EditorSession*, int x, int y)> showEditorContextMenu;
};
inline CanvasInputSlots G_CanvasInputSlots;

// A gadget event of the editor canvas (the main window's control events call this).
void HandleEditorCanvasEvent(const Ui::UiEvent& event);
// The first step of every control event: a character typed on the canvas is queued and applied
// at once (1 when it was taken).
int QueueCanvasTypedCharacter(const Ui::UiEvent& event);
// The Tab and Shift+Tab commands: the open cell editor moves to the next cell, else the canvas
// (when it has the focus) takes the Tab key; 1 when handled.
int HandleTabShortcut(int shift);
// Key down on the canvas (key code without modifier bits, ModifierBits).
void HandleEditorCanvasKey(int keyCode, int modifiers);
// The wheel on the canvas at (x, y): notches (or raw units in multiples of 120).
void HandleEditorCanvasWheel(int x, int y, int delta, int modifiers);
