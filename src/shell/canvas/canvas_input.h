// The editor canvas's input (gadget 17): what each mouse, wheel, focus, key and character event
// does. A press places the caret or starts a drag (characters, words, lines, a rectangle with
// Alt), the right button opens the editor's context menu, the wheel scrolls the pane under the
// mouse (Ctrl: the font size), the keys move the caret, edit, copy and paste, open the find bar
// and step through matches, and typed characters go through the pending-edit queue.
//
// While a background operation runs the canvas does nothing except that Esc cancels it (and a
// press ends any drag). A press on a recent file of the welcome page opens that file. GUI thread
// only.
#pragma once

#include "platform/ui/input/ui_events.h"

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
