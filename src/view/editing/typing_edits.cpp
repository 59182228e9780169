// Typing, insertion and deletion at the carets; see typing_edits.h.
#include "view/editing/typing_edits.h"

#include <algorithm>

#include "core/buffer/undo/undo_history.h"
#include "core/document/session/command_available.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "view/editing/caret_editing.h"
#include "view/editing/edit_queue.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_rows.h"
#include "view/highlight/highlight_state.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/session_edits.h"
#include "view/wiring/view_calls.h"
#include "view/paint/viewport_cache.h"
#include "view/paint/viewport_lines.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

constexpr int64_t kEditDirtyFlags = kDirtyContent | kDirtyLines | kDirtyMatchMarkers | kDirtyRepaint;

// The refresh after an edit at several rows (columns, Backspace or Delete of a block, Undo): the
// text caches from the line, the caret shown and in range, the rows from `firstRow` dirty.
void RefreshAfterRowsEdit(EditorSession* s, int64_t textLine, int64_t firstRow) {
  OnSessionTextChanged(textLine, s);
  CaretOf(s).blinkPhase = 1;
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  InvalidateEditedRows(s, firstRow, 1);
  SetSessionModified(s->text.modified, s);
}

// The dirty rows alone while the top row stayed, else the whole view.
void RepaintAfterEdit(EditorSession* s, int64_t oldTop) {
  if (PaneStateOf(s).TopLineValue != oldTop) RefreshActiveEditor();
  else RedrawEditorCanvas();
}

// The one character before (backward) or at the caret offset, a CR LF pair as one; false at the
// text's edge.
bool CharacterRangeAtCaret(EditorSession* s, bool backward, int64_t* start, int64_t* length) {
  const int64_t p = GetCaretPos(s), total = GetSessionTextLength(s);
  if (backward ? p <= 0 : p >= total) return false;
  const int64_t from = backward ? std::max<int64_t>(0, p - 2) : p;
  const std::u16string around = Document_Core::GetText(s->text, from, std::min<int64_t>(2, total - from));
  const bool pair = around == u"\r\n";
  *length = pair ? 2 : 1;
  *start = backward ? p - *length : p;
  return true;
}

// Deletes `length` units from `start` (`select`: selected first, else they are the selection):
// an edit inside one line keeps a long line without tabs so, and its rows can follow it.
bool DeleteNoted(EditorSession* s, int64_t start, int64_t length, bool select) {
  LineEdit edit;
  edit.line = GetSessionLineFromPos(s, start);
  edit.column = start - LineColToSessionPos(s, edit.line, 0);
  edit.removed = length;
  edit.before = s->text.generation;
  const bool inLine = GetSessionLineFromPos(s, start + length) == edit.line;
  const bool tabFree = inLine && IsLongLineKnownTabFree(s, edit.line);
  if (select) SetStreamSelection(start, start + length, s);
  const bool deleted = DeleteSelectedText(s) != 0;
  NoteLineEdit(s, edit, inLine && deleted, tabFree && deleted);
  return deleted;
}

void DeleteAtCaret(bool backward) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!s || TableModeOf(s).CsvEditModeActive) return;
  const int64_t oldTop = PaneStateOf(s).TopLineValue, oldLine = CaretOf(s).caretLine;
  if (!CheckCommandAvailable(u"Edit", s, 0)) return;
  if (HasRectSelectionOrMultiCaret(s)) {
    const int changed = backward ? DeleteBackwardAtColumns(s) : DeleteForwardAtColumns(s);
    if (!changed) return;
    RefreshAfterRowsEdit(s, 0, oldLine);
    RepaintAfterEdit(s, oldTop);
    return;
  }
  if (CaretOf(s).hasStreamSelection &&
      DeleteNoted(s, GetSelectionStart(s), GetSelectionEnd(s) - GetSelectionStart(s), false))
    return;
  int64_t start = 0, length = 0;
  if (!CharacterRangeAtCaret(s, backward, &start, &length)) return;
  DeleteNoted(s, start, length, true);
}

}  // namespace

InsertedTextBreaks CountInsertedBreaks(const std::u16string& text) {
  InsertedTextBreaks result;
  size_t last = std::u16string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) ++result.breaks;
    if (c == u'\n' || c == u'\r') last = i;
  }
  result.tailLength = last == std::u16string::npos ? int64_t(text.size()) : int64_t(text.size() - last - 1);
  return result;
}

namespace {

// The text at the caret, replacing the selection: `length` units with the breaks `b` (`tabs`:
// it may hold a tab), put into the document at an offset by `insert`.
template <class Insert>
void InsertAtCaret(EditorSession* s, int64_t length, const InsertedTextBreaks& b, bool tabs, Insert insert) {
  if (!s || IsBackgroundOpRunning() || !CheckCommandAvailable(u"", s, 0)) return;
  if (HasRectSelectionOrMultiCaret(s)) return;
  const bool selected = CaretOf(s).hasStreamSelection && GetSelectionEnd(s) > GetSelectionStart(s);
  // Typing inside a line: a long line without tabs stays so when no tab comes in, and its rows
  // can follow the edit.
  LineEdit edit;
  edit.line = CaretOf(s).caretLine;
  edit.column = selected ? GetSelectionStart(s) - LineColToSessionPos(s, edit.line, 0) : CaretOf(s).caretColumn;
  edit.removed = selected ? GetSelectionEnd(s) - GetSelectionStart(s) : 0;
  edit.inserted = length;
  edit.before = s->text.generation;
  const bool inLine = b.breaks == 0 && (!selected || (GetSessionLineFromPos(s, GetSelectionStart(s)) == edit.line &&
                                                      GetSessionLineFromPos(s, GetSelectionEnd(s)) == edit.line));
  const bool tabFree = inLine && !tabs && IsLongLineKnownTabFree(s, edit.line);
  if (length == 0 && !selected) return;
  // Replacing a selection is one undo step.
  const bool group = selected && length > 0 && !s->text.groupOpen;
  if (group) Document_Core::BeginUndoGroup(s->text);
  if (selected) DeleteSelectedText(s);
  const int64_t line = CaretOf(s).caretLine;
  if (length > 0) {
    insert(LineColToSessionPos(s, line, CaretOf(s).caretColumn));
    if (group) Document_Core::EndUndoGroup(s->text);
    s->text.modified = 1;
    if (b.breaks == 0) {
      CaretOf(s).caretColumn += length;
    } else {
      CaretOf(s).caretLine += b.breaks;
      CaretOf(s).caretColumn = std::max<int64_t>(0, b.tailLength);
    }
  }
  NoteLineEdit(s, edit, inLine, tabFree);
  EnsureCaretVisible(s);
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  InvalidateEditedRows(s, line, b.breaks > 0 ? 1 : 0);
  OnSessionTextChanged(line, s);
  SetSessionModified(s->text.modified, s);
  AddSessionDirtyFlags(s, kEditDirtyFlags);
}

}  // namespace

void InsertTextAtCaret(EditorSession* s, const std::u16string& text) {
  InsertAtCaret(s, int64_t(text.size()), CountInsertedBreaks(text), text.find(u'\t') != std::u16string::npos,
                [&](int64_t pos) { ReplaceSessionText(s, pos, 0, text); });
}

void InsertPreparedAtCaret(EditorSession* s, Document_Core::PreparedText&& text) {
  if (!text.text) return;
  const InsertedTextBreaks b{text.breaks, text.tailLength};
  // Known from its preparation: a look here would read the whole text on the window's thread.
  InsertAtCaret(s, int64_t(text.text->size()), b, text.mayHoldTab,
                [&](int64_t pos) { InsertPreparedSessionText(s, pos, std::move(text)); });
}

int QueueColumnInsert(EditorSession* s, int64_t column, int64_t firstLine, const std::u16string& rows,
                      int64_t rowCount) {
  if (!s) return 0;
  if (rows.empty() || rowCount < 1) return 1;
  ColumnInsertBlock block;
  block.rows = rows;
  block.rowCount = rowCount;
  block.column = column;
  block.firstLine = firstLine;
  if (HasRectSelection(s)) {
    int64_t left = 0, right = 0;
    GetRectSelectionBounds(nullptr, nullptr, &left, &right, s);
    block.blockWidth = std::max<int64_t>(0, right - left);
  }
  PendingEdit record;
  record.kind = kEditColumnBlock;
  record.session = s;
  record.block = std::move(block);
  EditQueue_Push(std::move(record));
  return 0;
}

void InsertTextAtColumnCaret(EditorSession* s, const ColumnInsertBlock* block) {
  if (!s) return;
  if (!block || block->rowCount < 1) return;
  // One undo step for the whole block, opened here rather than when it was queued: records that
  // were waiting before it do not join it.
  Document_Core::BeginUndoGroup(s->text);
  const int64_t column = std::max<int64_t>(0, block->column), width = std::max<int64_t>(0, block->blockWidth);
  const int64_t first = block->firstLine, last = first + block->rowCount - 1;
  const int64_t target = std::clamp(CaretOf(s).caretLine, first, last);
  int64_t typedLength = 0;
  size_t at = 0;
  for (int64_t i = 0; i < block->rowCount; ++i) {
    const int64_t line = first + i;
    const size_t lf = std::min(block->rows.find(u'\n', at), block->rows.size());
    const std::u16string row = at < block->rows.size() ? block->rows.substr(at, lf - at) : std::u16string();
    at = lf + 1;
    const int64_t length = GetSessionLineLength(s, line);
    if (length < column)
      ReplaceSessionText(s, LineColToSessionPos(s, line, length), 0, std::u16string(size_t(column - length), u' '));
    if (width > 0) {
      const int64_t to = std::min(column + width, GetSessionLineLength(s, line));
      if (to > column) ReplaceSessionText(s, LineColToSessionPos(s, line, column), to - column, u"");
    }
    if (!row.empty()) ReplaceSessionText(s, LineColToSessionPos(s, line, column), 0, row);
    if (line == target) typedLength = int64_t(row.size());
  }
  Document_Core::EndUndoGroup(s->text);
  SetSessionCaretFromPos(LineColToSessionPos(s, target, std::max<int64_t>(0, column + typedLength)), s);
  if (block->rowCount == 1) CollapseRectSelectionToCaret(s);
  else {
    RectSelectionOf(s).anchorLine = first;
    RectSelectionOf(s).activeLine = last;
    SetRectSelectionColumn(column + typedLength, s);
  }
  s->text.modified = 1;
  RefreshAfterRowsEdit(s, first, first);
}

void DeleteBackward() { DeleteAtCaret(true); }
void DeleteForward() { DeleteAtCaret(false); }

void MoveCaretBy(EditorSession* s, int64_t lineDelta, int64_t columnDelta) {
  if (!s) return;
  const int64_t oldLine = CaretOf(s).caretLine, oldColumn = CaretOf(s).caretColumn, oldTop = PaneStateOf(s).TopLineValue;
  const int64_t lines = std::max<int64_t>(1, GetSessionViewLineCount(s));
  CaretOf(s).caretLine = std::clamp<int64_t>(CaretOf(s).caretLine + lineDelta, 0, lines - 1);
  CaretOf(s).caretColumn =
      std::clamp<int64_t>(CaretOf(s).caretColumn + columnDelta, 0, GetSessionLineLength(s, CaretOf(s).caretLine));
  ScrollCaretRowIntoView(s);
  if (CaretOf(s).caretLine != oldLine || CaretOf(s).caretColumn != oldColumn) MarkSessionChanged(s, kDirtyLines);
  if (PaneStateOf(s).TopLineValue != oldTop) MarkSessionChanged(s, kDirtyLines | kDirtyMatchMarkers);
}

void OnSessionBulkTextChange(EditorSession* s, int64_t firstChangedLine) {
  if (!s) return;
  OnSessionTextChanged(std::max<int64_t>(0, firstChangedLine), s);
  // Rows cut and wrapped from the old text go too, not only the lines from the change on.
  InvalidateViewportCache(s);
  ResetDisplayRowCaches(s);
}

void MarkSessionSaved(EditorSession* s) {
  if (!s) return;
  // Undo recording stays on: the history starts here, it is not switched off.
  s->text.modified = 0;
  s->text.typingRun = 0;
  s->stamp.modified = 0;
  s->recovery.revisionAtLastWrite = s->serials.textRevision;
  MarkSessionChanged(s, kDirtyAll);
  UpdateCommandStates();
}
