// Cells by document row; see csv_cells.h.
#include "tabular/csv_cells.h"

#include <vector>

#include "core/document/editor_session.h"
#include "tabular/csv_fields.h"

namespace {

bool InGridMode(const EditorSession* s) {
  return (s->table.JsonGridMode && s->table.jsonGridModel) || s->table.ParquetGridMode || s->table.NdjsonGridMode;
}

// The row's text as the grid or the document holds it; false for a row outside the document.
bool RowText(EditorSession* s, int64_t row, std::u16string& text) {
  if (!s || row < 0) return false;
  if (InGridMode(s) && G_CsvGridModelRowTextSlot) {
    text = G_CsvGridModelRowTextSlot(s, row);
    return true;
  }
  if (row >= GetSessionLineCount(s)) return false;
  text = GetSessionLine(s, row);
  return true;
}

}  // namespace

int64_t GetCsvColumnCount(EditorSession* s, int64_t row) {
  if (!s) return 1;
  if (InGridMode(s) && G_CsvGridModelColumnCountSlot) {
    const int64_t n = G_CsvGridModelColumnCountSlot(s);
    return n < 1 ? 1 : n;
  }
  std::u16string text;
  if (!RowText(s, row, text)) return 1;
  std::vector<std::u16string> fields;
  const int64_t n = CsvSplitLine(text, s->table.fieldDelimiter, fields);
  return n < 1 ? 1 : n;
}

std::u16string GetCsvCellText(EditorSession* s, int64_t row, int64_t column) {
  std::u16string text;
  if (column < 0 || !RowText(s, row, text)) return {};
  return CsvFieldAt(text, s->table.fieldDelimiter, column);
}
