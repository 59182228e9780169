// The selection model; see selections.h.
#include "view/carets/selections.h"

#include <algorithm>

#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "logs/state/live_tail_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// The session's selection exists in two text forms, a stream between two offsets and a rectangle
// between two line and column corners, with a separate block of cells for the grid. Setting a
// stream hides the rectangle, and anchoring a rectangle or giving it a column clears the stream
// flag, so the two are not left on together by these setters. Equal ends mean an empty stream,
// whose flag is off. Key extension moves the caret first and then hands its clamped position to
// the rectangle, while Select All waits for a complete line index.
constexpr int64_t kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

// Files that are not mapped count as complete. For mapped ones the flag is read under the index's
// mutex, which the indexing thread's state is guarded by.
bool LineIndexComplete(EditorSession* s) {
  if (!IsMappedLargeFile(s)) return true;
  std::lock_guard<std::mutex> lock(*s->largeIndex.mutex);
  return s->largeIndex.complete != 0;
}

}  // namespace

void ClearSelectionAtCaret(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  const int64_t pos = GetCaretPos(s);
  // Both ends move to the caret, not just the flag: a later drag moves only the active end and
  // relies on this anchor.
  CaretOf(s).selectionAnchor = pos;
  CaretOf(s).selectionActive = pos;
  CaretOf(s).hasStreamSelection = 0;
}

void SetStreamSelection(int64_t anchor, int64_t active, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  CaretOf(s).selectionAnchor = anchor;
  CaretOf(s).selectionActive = active;
  CaretOf(s).hasStreamSelection = anchor != active ? 1 : 0;
  RectSelectionOf(s).shown = 0;
}

int IsMultiCaretActive(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s || !RectSelectionOf(s).shown) return 0;
  const SessionRectangleSelection& r = RectSelectionOf(s);
  // Several carets are a rectangle without width over more than one line: corners (2, 5) and (6,
  // 5) qualify, while (2, 5) and (6, 8) are an ordinary rectangle.
  return r.anchorLine != r.activeLine && r.anchorColumn == r.activeColumn ? 1 : 0;
}

int HasRectSelectionOrMultiCaret(EditorSession* s) {
  s = GetSessionOrActive(s);
  return HasRectSelection(s) || IsMultiCaretActive(s) ? 1 : 0;
}

int HasAnySelection(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  return CaretOf(s).hasStreamSelection || HasRectSelectionOrMultiCaret(s) ? 1 : 0;
}

void SetRectSelectionAnchor(int64_t line, int64_t column, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  SessionRectangleSelection& r = RectSelectionOf(s);
  r.anchorLine = r.activeLine = line;
  r.anchorColumn = r.activeColumn = column;
  // The rectangle stays hidden while both corners coincide.
  r.shown = 0;
  CaretOf(s).hasStreamSelection = 0;
}

void CollapseRectSelectionToCaret(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  SessionRectangleSelection& r = RectSelectionOf(s);
  r.shown = 0;
  // The corners follow the caret even though nothing is shown, so callers must settle the caret
  // before calling this.
  r.anchorLine = r.activeLine = CaretOf(s).caretLine;
  r.anchorColumn = r.activeColumn = CaretOf(s).caretColumn;
}

void GetRectSelectionBounds(int64_t* firstLine, int64_t* lastLine, int64_t* firstColumn, int64_t* lastColumn,
                            EditorSession* s) {
  s = GetSessionOrActive(s);
  const SessionRectangleSelection r = s ? RectSelectionOf(s) : SessionRectangleSelection{};
  if (firstLine) *firstLine = std::min(r.anchorLine, r.activeLine);
  if (lastLine) *lastLine = std::max(r.anchorLine, r.activeLine);
  if (firstColumn) *firstColumn = std::min(r.anchorColumn, r.activeColumn);
  if (lastColumn) *lastColumn = std::max(r.anchorColumn, r.activeColumn);
}

void SetRectSelectionColumn(int64_t column, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  column = std::max<int64_t>(0, column);
  SessionRectangleSelection& r = RectSelectionOf(s);
  // Both corners get the same column, which leaves a caret on each line from anchor to active; on
  // a single line there is nothing to show.
  r.anchorColumn = r.activeColumn = column;
  r.shown = r.anchorLine != r.activeLine ? 1 : 0;
  CaretOf(s).hasStreamSelection = 0;
}

void CollapseCsvCellSelection(EditorSession* s) {
  if (!IsCsvGridActive(s)) return;
  TableModeOf(s).CsvAnchorRow = TableModeOf(s).CsvCursorRow;
  TableModeOf(s).CsvAnchorColumn = TableModeOf(s).CsvCursorColumn;
}

void SetCsvCellSelectionAnchor(EditorSession* s, int64_t row, int64_t column) {
  if (!s) return;
  TableModeOf(s).CsvAnchorRow = std::max<int64_t>(0, row);
  TableModeOf(s).CsvAnchorColumn = std::max<int64_t>(0, column);
}

int ExtendRectSelectionByKey(int64_t keyCode) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return 0;
  SessionCaretState& c = CaretOf(s);
  // Done before the caret moves, so the position it starts from becomes the fixed corner.
  if (!RectSelectionOf(s).shown) SetRectSelectionAnchor(c.caretLine, c.caretColumn, s);
  // Measured on the line the caret is leaving; Right and End use it.
  const int64_t length = GetSessionLineLength(s, c.caretLine);
  const int64_t last = std::max<int64_t>(1, GetSessionViewLineCount(s)) - 1;
  switch (keyCode) {
    case kKeyLeft:
      // At column 0 Left goes to the end of the previous line, and on the first line it does
      // nothing.
      if (c.caretColumn >= 1) --c.caretColumn;
      else if (c.caretLine > 0) c.caretColumn = GetSessionLineLength(s, --c.caretLine);
      break;
    case kKeyRight:
      if (c.caretColumn < length) ++c.caretColumn;
      else if (c.caretLine < last) {
        ++c.caretLine;
        c.caretColumn = 0;
      }
      break;
    case kKeyUp:
      // The decrement runs inside the call, so the length is that of the line above. Column 40
      // moving to a line of 12 becomes 12 and stays 12 on longer lines after that, as the earlier
      // column is not remembered.
      if (c.caretLine > 0) c.caretColumn = std::min(c.caretColumn, GetSessionLineLength(s, --c.caretLine));
      break;
    case kKeyDown:
      if (c.caretLine < last) c.caretColumn = std::min(c.caretColumn, GetSessionLineLength(s, ++c.caretLine));
      break;
    case kKeyHome: c.caretColumn = 0; break;
    case kKeyEnd: c.caretColumn = length; break;
    default: return 0;
  }
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  SetSelectionActiveEnd(c.caretLine, c.caretColumn, s);
  Document_Core::BreakTypingRun(s->text);
  c.blinkPhase = 1;
  RefreshActiveEditor();
  return 1;
}

void SelectAllText() {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s) return;
  // With a partial index the selection is left untouched; indexing is started and the user is
  // asked to retry.
  if (!LineIndexComplete(s)) {
    StartLineIndexThread(s->largeIndex);
    Document_Core::ShowStatusText(u"Select All: indexing large file, please retry in a moment.");
    return;
  }
  const int64_t n = GetSessionTextLength(s);
  Document_Core::BreakTypingRun(s->text);
  SetStreamSelection(0, n, s);
  SetSessionCaretFromPos(n, s);
  // After the caret has reached the end, so the hidden corners land there too.
  CollapseRectSelectionToCaret(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  CaretOf(s).blinkPhase = 1;
  if (IsCsvGridActive(s) && n > 0) {
    // Trailing empty lines are left out of the cell block: with five lines of which the last is
    // empty, the last row is 3. Row 0 stays even when it is empty.
    int64_t lastRow = std::max<int64_t>(0, GetSessionLineCount(s) - 1);
    while (lastRow > 0 && GetSessionLineLength(s, lastRow) == 0) --lastRow;
    // Without the column counter the grid counts as one column, so the cursor lands in column 0.
    const int64_t columns = G_ViewTabularSlots.csvColumnCount ? G_ViewTabularSlots.csvColumnCount(s) : 1;
    TableModeOf(s).CsvAnchorRow = 0;
    TableModeOf(s).CsvAnchorColumn = 0;
    TableModeOf(s).CsvCursorRow = lastRow;
    TableModeOf(s).CsvCursorColumn = std::max<int64_t>(0, columns - 1);
  }
  RefreshActiveEditor();
}

void GetContextMenuItemStates(EditorSession* s, ContextMenuItemStates* states) {
  if (!states) return;
  *states = ContextMenuItemStates{};
  if (!s) return;
  // Any one of these conditions turns off each item that changes the text; copying and Select All
  // stay independent of it.
  const bool blocked = IsSessionReadOnly(s) || s->largeFile.largeFileMode || TableModeOf(s).ParquetGridMode ||
                       TableModeOf(s).JsonGridMode || LiveTailOf(s).LiveTailEnabledState;
  // An active grid counts as a selection even without selected text, so Copy is offered there.
  const bool selection = HasAnySelection(s) || IsCsvGridActive(s);
  const bool clipboard = G_ViewWindowSlots.clipboardHasText && G_ViewWindowSlots.clipboardHasText();
  states->undo = !s->text.undoList.empty() && !blocked;
  states->redo = !s->text.redoList.empty() && !blocked;
  states->cut = selection && !blocked;
  states->copy = selection;
  states->paste = clipboard && !blocked;
  states->remove = selection && !blocked;
  states->selectAll = 1;
}
