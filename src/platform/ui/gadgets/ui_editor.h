// The editor gadget: a multi-line text field that wraps at its width (or a one-line field that
// scrolls sideways to the caret), with selection, undoable edits and per-range text colours
// (syntax colouring of a query field). Positions count UTF-16
// units from 0. Colour spans are shown, not stored in the text: setting them is no edit and
// sends no change event.
//
// Key presses arrive as TypeKeyDown gadget events; a gadget event filter that answers true
// keeps the key from the field (so Enter can run a query instead of breaking the line). The
// field shows no context menu of its own: a right click is a TypeRightClick event.
//
// Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/gadgets/ui_gadgets.h"

namespace Ui {

// Editor_SingleLine: no wrapping and no scroll bars, the view follows the caret sideways (a query
// field one line high: a long text is laid out as one line, not broken into many).
enum EditorFlags : int { Editor_NoWrap = 1, Editor_ReadOnly = 2, Editor_SingleLine = 4 };

int EditorGadget(int gadget, const Place& at, int flags = 0);
// Switches between the one-line form and wrapping at the width with scroll bars as needed.
void SetEditorSingleLine(int gadget, bool single);

// Selection as [start, end); end -1 means the end of the text. The caret is at the end.
void SetEditorSelection(int gadget, int64_t start, int64_t end);
void GetEditorSelection(int gadget, int64_t* start, int64_t* end);
// Replaces the selection with text as one undoable edit and leaves the caret after it.
void ReplaceEditorSelection(int gadget, const std::u16string& text);
bool EditorCanUndo(int gadget);
void EditorUndo(int gadget);
void EditorRedo(int gadget);
void EditorCut(int gadget);
void EditorCopy(int gadget);
void EditorPaste(int gadget);
void EditorDeleteSelection(int gadget);

struct ColorSpan {
  int64_t start = 0;
  int64_t length = 0;
  int color = 0;   // red + 256 * green + 65536 * blue
};
// Replaces every colour span; text outside the spans shows in defaultColor (-1: the field's).
void SetEditorColorSpans(int gadget, const std::vector<ColorSpan>& spans, int defaultColor = -1);
// The colour shown at a position (the span's or the default), -1 for a dead gadget.
int EditorColorAt(int gadget, int64_t position);
// Gadget coordinates of the character cell at position (its bottom-left corner).
bool EditorPositionPoint(int gadget, int64_t position, int* x, int* y);

// Redraw suspension for any gadget: while off, changes do not repaint; on repaints once.
void SetGadgetRedraw(int gadget, bool on);

}  // namespace Ui
