// Copy Visible Rows and Extract Column; see csv_visible_rows.h.
#include "tabular/editor/bulk/csv_visible_rows.h"

#include <algorithm>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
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
  const SessionTableMode& t = s->table;
  if (CsvRowMapShown(s)) return t.CsvRowMapRowCount + 1;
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

std::u16string CopyVisibleLinesToClipboard(EditorSession* s) {
  if (!s || GetCsvVisibleRowCount(s) <= 0) return {};
  const Document_Core::PieceTable& pt = s->text;
  const int64_t lines = Document_Core::GetLineCount(pt);
  if (lines < 1) return {};
  std::u16string text = Document_Core::GetLineText(pt, 0);
  text.push_back(u'\n');
  ForEachCsvGridRow(s, [&](int64_t line) {
    if (line < 1 || line >= lines) return;
    text.append(Document_Core::GetLineText(pt, line));
    text.push_back(u'\n');
  });
  std::u16string result = text.size() < kCopyResultLimit + 1 ? text : std::u16string();
  if (Document_Core::G_SetClipboardText) Document_Core::G_SetClipboardText(std::move(text));
  return result;
}

int ExtractCsvColumnToTab(EditorSession* s, int64_t column) {
  if (!s || !s->table.CsvTableMode || !s->table.CsvGridView) return 0;
  if (column < 0) column = CsvDisplayToDataColumn(s, s->table.CsvCursorColumn);
  if (column < 0 || CsvHiddenColumnsHas(s, column)) return 0;
  const Document_Core::DocumentHooks& hooks = Document_Core::G_DocumentHooks;
  if (!hooks.newSession) return 0;
  std::u16string delimiter = GetSessionDelimiter(s);
  const char16_t d = delimiter.empty() ? u',' : delimiter[0];
  // The cells are read before the new tab exists: making it may move the sessions.
  std::vector<std::u16string> chunks(1);
  bool firstLine = true;
  const Document_Core::PieceTable& source = s->text;
  const int64_t lines = Document_Core::GetLineCount(source);
  ForEachCsvGridRow(s, [&](int64_t line) {
    if (chunks.back().size() >= kExtractChunk) chunks.emplace_back();
    std::u16string& out = chunks.back();
    if (!firstLine) out.push_back(u'\n');
    firstLine = false;
    if (line >= 0 && line < lines) out.append(CsvLineFieldValue<char16_t>(Document_Core::GetLineText(source, line), d, column));
  });
  EditorSession* t = hooks.newSession();
  if (!t) return 0;
  if (G_ActiveTab) G_ActiveTab->activeSession = t;
  ResetSessionToNewDocument(t);
  Document_Core::PieceTable& pt = t->text;
  pt.undoEnabled = 0;
  for (const std::u16string& chunk : chunks) Document_Core::InsertText(pt, Document_Core::GetLength(pt), chunk);
  Document_Core::StartFreshHistory(pt, 1);
  Document_Core::BreakTypingRun(pt);
  InvalidateViewportCache(t);
  SetSessionModified(0, t);
  if (hooks.onSessionTextChanged) hooks.onSessionTextChanged(t, 0);
  if (hooks.refreshAfterTabSwitch) hooks.refreshAfterTabSwitch(t);
  Document_Core::ShowStatusText(u"CSV extract: column " + Decimal(column + 1) + u" opened in a new tab.");
  return 1;
}
