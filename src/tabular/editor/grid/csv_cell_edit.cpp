// The grid's in-place cell editor; see csv_cell_edit.h.
#include "tabular/editor/grid/csv_cell_edit.h"

#include <algorithm>
#include <vector>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/large/chunk_wal.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/progress_status.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/grid/csv_edit_geometry.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/grid/csv_cell_line.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_slots.h"
#include "view/state/caret_state.h"

namespace {

// Opens, commits and cancels the edit of one grid cell, with the edit's row, data column, original
// text and field number kept in the session's TableState. StartCsvCellEdit fills that state and
// opens the field through G_CsvCellEditorControl; CommitCsvCellEdit closes the field, builds and
// checks a new line, then writes it to the text store or the chunk list. CancelCsvCellEdit closes
// the field and drops its text. CsvGridMoveCellCursor does not commit, so an open edit has to be
// ended before it is called, or StartCsvCellEdit returns without opening the next field.
void RefreshStatus() {
  if (G_ViewShellSlots.updateStatusBar) G_ViewShellSlots.updateStatusBar();
}

void Redraw(EditorSession* s) {
  MarkSessionChanged(s, kDirtyRepaint);
  RefreshStatus();
}

bool ChunkEditing(const EditorSession* s) { return s->largeFile.largeFileMode && s->largeFile.chunkEditingAllowed; }

// Closes the field and answers its text (the text the editor opened with when it has none).
std::u16string CloseEditor(EditorSession* s) {
  TableState& t = TableModeOf(s);
  const int64_t gadget = t.CsvEditGadgetID;
  // The state is cleared before the control is called, so a commit or cancel triggered by the
  // closing field finds no active edit and returns.
  t.CsvEditModeActive = 0;
  t.CsvEditGadgetID = 0;
  const CsvCellEditorControl& c = G_CsvCellEditorControl;
  // Falling back to the original text makes a field that has already gone look like an unchanged
  // cell rather than an emptied one.
  std::u16string text = t.CsvEditOriginalText;
  if (gadget && (!c.exists || c.exists(gadget))) {
    if (c.text) text = c.text(gadget);
    if (c.close) c.close(gadget);
  }
  return text;
}

// The chunk road: same byte length or refused; 1 when the span was added.
bool AddChunkEdit(EditorSession* s, int64_t row, const std::u16string& oldLine, const std::u16string& newLine) {
  // Lengths are compared in UTF-8 bytes, not characters: replacing "e" (1 byte) with "é" (2 bytes)
  // is refused.
  const std::string before = Utf16ToUtf8(oldLine), after = Utf16ToUtf8(newLine);
  if (before.size() != after.size()) {
    ShowOperationStatus(u"Chunk edit rejected: same-length replacement required (old: " +
                        Utf8ToUtf16(std::to_string(before.size())) + u"B, new: " +
                        Utf8ToUtf16(std::to_string(after.size())) + u"B).");
    return false;
  }
  // Identical bytes need no chunk and count as success.
  if (before == after) return true;
  const int64_t offset = IsMappedLargeFile(s) ? LargeFile_Buffer::GetLineStart(s->largeIndex, row) : 0;
  if (!ChunkWalAddChunk(s->largeFile.chunks, offset, int64_t(before.size()),
                        reinterpret_cast<const unsigned char*>(before.data()),
                        reinterpret_cast<const unsigned char*>(after.data()))) {
    ShowOperationStatus(kCsvCellSaveFailed);
    return false;
  }
  return true;
}

}  // namespace

std::u16string CsvCellEditJoinLines(std::u16string text) {
  // Nothing is put in place of a removed break: "a\r\nb" becomes "ab".
  text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }),
             text.end());
  return text;
}

void CsvCellEditorColors(int64_t* background, int64_t* foreground) {
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t bg = t.CsvRowBgColor;
  // Red is in the low byte. The weights add up to 1000, so the result stays within 0 to 255:
  // 0x202020 gives 32, which is below 128 and counts as dark.
  const int64_t luminance = (299 * (bg & 0xFF) + 587 * ((bg >> 8) & 0xFF) + 114 * ((bg >> 16) & 0xFF)) / 1000;
  *background = luminance < 128 ? t.CsvHoverCellColor : ConfigRgb(255, 255, 255);
  *foreground = luminance < 128 ? t.CsvTextColor : ConfigRgb(0, 0, 0);
}

void StartCsvCellEdit(EditorSession* s, int64_t row, int64_t position) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  if (t.JsonGridMode) {
    SetStatusMessage(u"JSON Grid Mode is Read-Only.");
    RefreshStatus();
    return;
  }
  // One field at a time: a second start would overwrite the row, column and original text of the
  // open edit.
  if (IsBackgroundOpRunning() || t.CsvEditModeActive || t.CsvResizeActive) return;
  if (s->largeFile.largeFileMode && !s->largeFile.chunkEditingAllowed) return;
  if (row < 0 || row >= GetSessionLineCountOrZero(s)) return;
  // `position` counts columns as displayed, while fields in the line are found by data column, so
  // it is converted before the lookup.
  const int64_t column = CsvDisplayToDataColumn(s, position);
  if (column < 0 || IsCsvColumnHidden(s, column)) return;
  const std::u16string line = GetSessionLine(s, row);
  // These defaults stand when the line has fewer fields than the column needs: in "a,b", data
  // column 3 opens with an empty text.
  int64_t start = 1, length = 0, quoted = 0;
  std::vector<CsvGridField> fields;
  CsvGridLineFields(line, GetSessionDelimiter(s), fields);
  std::u16string text;
  if (column < int64_t(fields.size())) {
    const CsvGridField& f = fields[size_t(column)];
    start = f.start, length = f.length, quoted = f.quoted;
    text = CsvCellText(s, line, start, length, quoted, 0);
  }
  t.CsvEditOriginalText = text;
  t.CsvEditRow = row;
  t.CsvEditColumn = column;
  t.CsvEditModeActive = 1;
  // Scrolling comes before the rectangle is asked for, because GetCsvCellRect fails for a cell
  // outside the canvas.
  EnsureGridRowVisibleForEdit(s, row);
  EnsureCsvColumnVisible(s, position);
  int64_t x = 0, y = 0, w = 0, h = 0;
  if (!GetCsvCellRect(s, row, position, &x, &y, &w, &h)) {
    // No field was opened, so the flag is taken back; left set, it would block every later start.
    t.CsvEditModeActive = 0;
    return;
  }
  int64_t background = 0, foreground = 0;
  CsvCellEditorColors(&background, &foreground);
  const CsvCellEditorControl& c = G_CsvCellEditorControl;
  t.CsvEditGadgetID = c.open ? c.open(s, x, y, w, h, text, background, foreground) : 0;
  RefreshStatus();
}

void CancelCsvCellEdit(EditorSession* s) {
  if (!s || !TableModeOf(s).CsvEditModeActive) return;
  CloseEditor(s);
  Redraw(s);
}

void CommitCsvCellEdit(EditorSession* s) {
  if (!s || !TableModeOf(s).CsvEditModeActive) return;
  TableState& t = TableModeOf(s);
  // The field closes before anything is checked, so each failure below also leaves the editor
  // closed. The row, column and original text stay in TableState and are still readable.
  const std::u16string text = CsvCellEditJoinLines(CloseEditor(s));
  // An unchanged text stops here, so it makes no undo step and does not mark the session modified.
  if (text == t.CsvEditOriginalText) {
    Redraw(s);
    return;
  }
  const int64_t row = t.CsvEditRow, column = t.CsvEditColumn;
  const std::u16string delimiter = GetSessionDelimiter(s);
  const std::u16string oldLine = GetSessionLine(s, row);
  const bool chunk = ChunkEditing(s);
  std::u16string newLine;
  // Splicing replaces just the field's own span, which a same-length chunk needs; the other road
  // may rebuild the line.
  const int built = chunk ? CsvSpliceFieldInLine(oldLine, delimiter, column, text, &newLine)
                          : CsvRebuildLineWithField(oldLine, delimiter, column, text, &newLine);
  // The new line is checked before any write, so a failure leaves the document untouched.
  if (!built || !CsvCheckEditedLine(oldLine, newLine, delimiter, column, text)) {
    ShowOperationStatus(kCsvCellSaveFailed);
    Redraw(s);
    return;
  }
  // The chunk list must accept the edit before the session is marked modified; AddChunkEdit has
  // already shown the reason for a refusal.
  if (chunk && !AddChunkEdit(s, row, oldLine, newLine)) {
    Redraw(s);
    return;
  }
  // A mapped file's edit lives in the chunk list alone. Otherwise the old line's exact length is
  // replaced inside one undo group.
  if (!IsMappedLargeFile(s)) {
    const int64_t start = Document_Core::GetLineStart(s->text, row);
    Document_Core::BeginUndoGroup(s->text);
    Document_Core::ReplaceRange(s->text, start, int64_t(oldLine.size()), newLine);
    Document_Core::EndUndoGroup(s->text);
    Document_Core::MarkLastStepMadeInGrid(s->text);
    ++s->serials.textRevision;
  }
  InvalidateEditedRows(s, row, 0);
  SetSessionModified(1, s);
  // The cached row was made from the old line, so it must go before the repaint.
  t.CsvRowCache.erase(row);
  MarkSessionChanged(s, kDirtyContent | kDirtyRepaint);
  RefreshStatus();
}

void CsvGridMoveCellCursor(EditorSession* s, int64_t row, int64_t c, int direction) {
  if (!s) return;
  const int64_t lines = GetSessionLineCountOrZero(s);
  // Keeps the column inside the target row: data column 5 moving to a row of 3 columns lands on 2,
  // and a row without columns gives 0.
  const auto clampColumn = [&](int64_t r, int64_t column) {
    return std::clamp<int64_t>(column, 0, std::max<int64_t>(0, GetCsvColumnCount(s, r) - 1));
  };
  bool moved = true;
  int64_t newRow = row, newColumn = c;
  if (direction == 0 || direction == 3) {
    moved = direction == 0 ? row + 1 < lines : row > 0;
    if (moved) {
      newRow = row + (direction == 0 ? 1 : -1);
      newColumn = clampColumn(newRow, c);
    }
  } else if (direction == 1) {
    newColumn = NextVisibleCsvColumn(s, c);
    // Past the last visible column the move wraps to the first displayed column of the next row;
    // on the last row it stays put.
    if (newColumn < 0) {
      moved = row + 1 < lines;
      newRow = moved ? row + 1 : row;
      newColumn = moved ? CsvDisplayToDataColumn(s, 0) : c;
    }
  } else {
    // Stepping back goes by display position, so reordered columns follow the screen. From
    // position 0 it wraps to the last visible column of the row above.
    const int64_t position = GetCsvColumnDisplayIndex(s, c);
    if (position > 0) {
      newColumn = CsvDisplayToDataColumn(s, position - 1);
    } else {
      moved = row > 0;
      newRow = moved ? row - 1 : row;
      newColumn = moved ? CsvDisplayToDataColumn(s, Tabular::GetVisibleCsvColumnCount(s) - 1) : c;
    }
  }
  TableState& t = TableModeOf(s);
  t.CsvCursorRow = newRow;
  // The cursor column is stored as a display position, unlike `newColumn`, which is a data column.
  t.CsvCursorColumn = GetCsvColumnDisplayIndex(s, newColumn);
  CaretOf(s).caretLine = newRow;
  CaretOf(s).caretColumn = 0;
  // Anchor and cursor now name the same cell, so an earlier block selection shrinks to it.
  SetCsvCellSelectionAnchor(s, newRow, t.CsvCursorColumn);
  EnsureCaretVisible(s);
  if (moved) {
    StartCsvCellEdit(s, newRow, t.CsvCursorColumn);
  } else {
    Redraw(s);
  }
}
