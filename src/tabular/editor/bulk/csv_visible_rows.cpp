// Copy Visible Rows and Extract Column; see csv_visible_rows.h.
#include "tabular/editor/bulk/csv_visible_rows.h"

#include <algorithm>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "tabular/bulk/csv_line_edit.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_table_format.h"
#include "view/grid/grid_columns.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_calls.h"

namespace {

// Collects the rows the grid shows, in grid order, and turns them into clipboard text or into a
// new tab with one column's values. The line numbers are listed first, then a CsvRowsBuild reads
// each line through its `read` callback, so the same builders serve the GUI thread, reading in
// place, and a worker, reading a copy. Delivery is separate from building, because the clipboard
// and the tab belong to the GUI thread.
inline constexpr size_t kCopyResultLimit = 5000000;
inline constexpr size_t kExtractChunk = 1048576;

std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (char c : std::to_string(v)) out.push_back(char16_t(c));
  return out;
}

}  // namespace

int64_t CsvGridRowCount(EditorSession* s) {
  if (!s) return 0;
  const TableState& t = TableModeOf(s);
  if (CsvRowMapShown(s)) return t.CsvRowMapRowCount + 1;
  // At least 1, even when the filter's row count is 0.
  if (IsCsvFilterProjectionActive(s)) return std::max<int64_t>(1, t.CsvFilterRowCount);
  return GetCsvVisibleRowCount(s);
}

void ForEachCsvGridRow(EditorSession* s, const std::function<void(int64_t line)>& visit) {
  const int64_t rows = CsvGridRowCount(s);
  // Under the SQL row map the grid shows the header as its row 0 and match r as row r + 1.
  const int64_t shift = CsvRowMapShown(s) ? 1 : 0;
  if (shift) visit(0);
  for (int64_t r = shift; r < rows; ++r) visit(Tabular::CsvViewRowToDocRow(s, r - shift));
}

std::vector<int32_t> CsvGridRowLines(EditorSession* s) {
  std::vector<int32_t> lines;
  lines.reserve(size_t(std::max<int64_t>(0, CsvGridRowCount(s))));
  ForEachCsvGridRow(s, [&](int64_t line) { lines.push_back(int32_t(line)); });
  return lines;
}

namespace {

// Visits the build's rows in order; false when stopped or a line could not be read.
bool VisitRows(const CsvRowsBuild& b, const std::function<void(int64_t line, const std::u16string& text)>& visit) {
  std::u16string line;
  const std::vector<int32_t>& rows = *b.gridLines;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Looks for a stop and reports progress once in 16384 rows, first at row 16384, so a smaller
    // build cannot be interrupted and the final count is not reported.
    if (i % 16384 == 0 && i > 0) {
      if (b.stop && b.stop()) return false;
      if (b.progress) b.progress(int64_t(i));
    }
    const int64_t doc = rows[i];
    line.clear();
    // A row outside the document is not read but still visited, with an empty text; the visitor
    // decides whether it counts.
    if (doc >= 0 && doc < b.lineCount && !b.read(doc, line)) return false;
    visit(doc, line);
  }
  return true;
}

}  // namespace

bool BuildVisibleLinesText(const CsvRowsBuild& b, std::u16string& text) {
  text.clear();
  std::u16string header;
  if (b.lineCount < 1 || !b.read(0, header)) return false;
  text = header;
  text.push_back(u'\n');
  return VisitRows(b, [&](int64_t doc, const std::u16string& line) {
    if (doc < 1 || doc >= b.lineCount) return;  // the header row and rows past the end
    text.append(line);
    text.push_back(u'\n');
  });
}

bool BuildColumnChunks(const CsvRowsBuild& b, char16_t delimiter, int64_t column, std::vector<std::u16string>& chunks) {
  // One empty chunk to begin with, so back() is valid and no rows still gives a result.
  chunks.assign(1, std::u16string());
  bool first = true;
  return VisitRows(b, [&](int64_t, const std::u16string& line) {
    // Checked before a value is added, so a chunk may pass the limit by the last value; values are
    // never split.
    if (chunks.back().size() >= kExtractChunk) chunks.emplace_back();
    std::u16string& out = chunks.back();
    // The break goes before every value but the first: a, b, c become three lines with no break at
    // the end. It may open a new chunk, so the chunks joined in order are the exact text.
    if (!first) out.push_back(u'\n');
    first = false;
    out.append(CsvLineFieldValue<char16_t>(line, delimiter, column));
  });
}

std::u16string PutVisibleLinesOnClipboard(std::u16string&& text) {
  // Copied before the move below. Above 5000000 units the caller gets an empty string, although
  // the clipboard still receives the whole text.
  std::u16string result = text.size() < kCopyResultLimit + 1 ? text : std::u16string();
  if (Document_Core::G_SetClipboardText) Document_Core::G_SetClipboardText(std::move(text));
  return result;
}

int64_t CsvExtractColumn(EditorSession* s, int64_t column) {
  if (!s || !TableModeOf(s).CsvTableMode || !TableModeOf(s).CsvGridView) return -1;
  // The cursor's column counts as displayed, so it is converted to a data column. A column passed
  // in is taken as a data column already.
  if (column < 0) column = CsvDisplayToDataColumn(s, TableModeOf(s).CsvCursorColumn);
  if (column < 0 || CsvHiddenColumnsHas(s, column)) return -1;
  return column;
}

int OpenExtractedColumnTab(int64_t column, std::vector<std::u16string>&& chunks) {
  const Document_Core::DocumentHooks& hooks = Document_Core::G_DocumentHooks;
  EditorSession* t = hooks.newSession ? hooks.newSession() : nullptr;
  if (!t) return 0;
  if (G_ActiveTab) G_ActiveTab->activeSession = t;
  ResetSessionToNewDocument(t);
  Document_Core::PieceTable& pt = t->text;
  // Off while the chunks go in, so that filling the tab is not recorded as edits; a fresh history
  // starts after the loop.
  pt.undoEnabled = 0;
  for (std::u16string& chunk : chunks) {
    Document_Core::InsertText(pt, Document_Core::GetLength(pt), chunk);
    // Frees each chunk once it is inserted, so that a big column is not held twice in full.
    std::u16string().swap(chunk);
  }
  Document_Core::StartFreshHistory(pt, 1);
  Document_Core::BreakTypingRun(pt);
  InvalidateViewportCache(t);
  SetSessionModified(0, t);
  if (hooks.onSessionTextChanged) hooks.onSessionTextChanged(t, 0);
  if (hooks.refreshAfterTabSwitch) hooks.refreshAfterTabSwitch(t);
  Document_Core::ShowStatusText(u"CSV extract: column " + Decimal(column + 1) + u" opened in a new tab.");
  return 1;
}

namespace {

// The session's rows, read on the GUI thread where they are.
CsvRowsBuild InPlace(EditorSession* s, const std::vector<int32_t>& lines) {
  // The build keeps pointers to `lines` and the session, so both must outlive it. `stop` and
  // `progress` stay empty: a run on the GUI thread goes to its end.
  CsvRowsBuild b;
  b.gridLines = &lines;
  b.lineCount = Document_Core::GetLineCount(s->text);
  b.read = [s](int64_t line, std::u16string& out) {
    out = Document_Core::GetLineText(s->text, line);
    return true;
  };
  return b;
}

}  // namespace

std::u16string CopyVisibleLinesToClipboard(EditorSession* s) {
  if (!s || GetCsvVisibleRowCount(s) <= 0 || Document_Core::GetLineCount(s->text) < 1) return {};
  const std::vector<int32_t> lines = CsvGridRowLines(s);
  std::u16string text;
  if (!BuildVisibleLinesText(InPlace(s, lines), text)) return {};
  return PutVisibleLinesOnClipboard(std::move(text));
}

int ExtractCsvColumnToTab(EditorSession* s, int64_t column) {
  // Also takes a column that StartCsvExtractColumnCommand has already resolved, as a data column
  // that is not hidden comes back unchanged.
  column = CsvExtractColumn(s, column);
  if (column < 0 || !Document_Core::G_DocumentHooks.newSession) return 0;
  const std::u16string delimiter = GetSessionDelimiter(s);
  // The cells are read before the new tab exists: making it may move the sessions.
  const std::vector<int32_t> lines = CsvGridRowLines(s);
  std::vector<std::u16string> chunks;
  if (!BuildColumnChunks(InPlace(s, lines), delimiter.empty() ? u',' : delimiter[0], column, chunks)) return 0;
  return OpenExtractedColumnTab(column, std::move(chunks));
}
