// Cells by document row; see csv_cells.h.
#include "tabular/fields/csv_cells.h"

#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/session/session_line_head.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"

namespace {

bool InGridMode(const EditorSession* s) {
  return (TableModeOf(s).JsonGridMode && TableModeOf(s).jsonGridModel) || TableModeOf(s).ParquetGridMode || TableModeOf(s).NdjsonGridMode;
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
  if (row < 0 || row >= GetSessionLineCount(s)) return 1;
  // The grid's own field index, so that every reader counts the fields the grid shows (of a long
  // line only the head the grid keeps is read).
  const int64_t n = GetCsvRowFieldCount(s, row, GetSessionLineHead(s, row, kCsvRowHeadUnits + 1));
  return n < 1 ? 1 : n;
}

std::u16string GetCsvCellText(EditorSession* s, int64_t row, int64_t column) {
  std::u16string text;
  if (column < 0 || !RowText(s, row, text)) return {};
  const std::u16string delimiter = GetSessionDelimiter(s);
  int64_t start = 1, length = 0, quoted = 0;
  if (!CsvLocateField(text, delimiter, column, &start, &length, &quoted)) return {};
  return CsvFieldText(text, start, length, quoted);
}
