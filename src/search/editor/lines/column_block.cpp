// Column paste and rectangular copy; see column_block.h.
#include "search/editor/lines/column_block.h"

#include <algorithm>
#include <vector>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/session_edits.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

// The lines of a pasted text, its breaks read as LF; a final break gives a last, empty line.
std::vector<std::u16string> SplitPastedLines(const std::u16string& text) {
  // Starts with one empty line, so the result is never empty and lines.back() is valid here and in
  // the caller; "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::u16string> lines(1);
  for (const char16_t c : NormalizeLineBreaksToLf(text)) {
    if (c == u'\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

}  // namespace

int PasteColumnBlock(EditorSession* s, const std::u16string& text) {
  s = GetSessionOrActive(s);
  if (!s || text.empty()) return 0;
  std::vector<std::u16string> lines = SplitPastedLines(text);
  const bool columnMode = HasRectSelectionOrMultiCaret(s) != 0;
  const bool block = HasRectSelection(s) != 0;
  int64_t first = CaretOf(s).caretLine, last = CaretOf(s).caretLine, column = CaretOf(s).caretColumn;
  // The target is read before the rectangle's block is deleted below; without column mode the
  // caret's own line and column stay in force.
  if (columnMode) GetRectSelectionBounds(&first, &last, &column, nullptr, s);
  const int64_t revision = s->text.generation;
  Document_Core::BreakTypingRun(s->text);
  Document_Core::BeginUndoGroup(s->text);
  if (block) DeleteRectBlock(s);
  if (!columnMode) RectSelectionOf(s).shown = 0;
  // Rows 3 to 6 get four copies of a one-line text. A text with a final break counts as two lines
  // and is not repeated.
  if (columnMode && last > first && lines.size() == 1) lines.assign(size_t(last - first + 1), lines[0]);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t row = first + int64_t(i);
    PadDocumentToLineCount(s, row);
    // Leaving the loop keeps the rows written so far, and the undo group is still closed below.
    if (GetSessionViewLineCount(s) <= row) break;  // the store cannot grow
    const int64_t length = GetSessionLineLength(s, row);
    // A row of length 3 with target column 8 first gets 5 spaces at its end, so that column 8
    // exists when the line goes in.
    if (length < column) ReplaceSessionText(s, LineColToSessionPos(s, row, length), 0, std::u16string(size_t(column - length), u' '));
    ReplaceSessionText(s, LineColToSessionPos(s, row, column), 0, lines[i]);
  }
  Document_Core::EndUndoGroup(s->text);
  CaretOf(s).caretLine = first + int64_t(lines.size()) - 1;
  CaretOf(s).caretColumn = column + int64_t(lines.back().size());
  // A target of several rows keeps its rows, with the column moved to behind the last pasted line.
  if (columnMode && last > first) {
    RectSelectionOf(s).anchorLine = first;
    RectSelectionOf(s).activeLine = last;
    SetRectSelectionColumn(CaretOf(s).caretColumn, s);
  } else {
    RectSelectionOf(s).shown = 0;
  }
  InvalidateEditedRows(s, first, 1);
  return s->text.generation != revision ? 1 : 0;
}

int PutTextOnClipboard(EditorSession* s) {
  s = GetSessionOrActive(s);
  std::u16string text = RectSelectionText(s);
  if (text.empty()) return 0;
  const auto& put = Document_Core::G_SetClipboardText;
  const bool keep = int64_t(text.size()) <= kMaxKeptBlockChars;
  // Copied before text is moved into the clipboard call; a block over the limit leaves an empty
  // string here.
  std::u16string kept = keep ? text : std::u16string();
  // Returns before the session's record is touched, so a refused copy leaves the earlier
  // clipboardState and lastCopiedText standing.
  if (!put || !put(std::move(text))) return -1;
  RectSelectionOf(s).clipboardState = 1;
  RectSelectionOf(s).lastCopiedText = std::move(kept);
  return 1;
}
