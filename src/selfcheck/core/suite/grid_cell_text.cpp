// JsonGridCellText; see grid_cell_text.h.
#include "selfcheck/core/suite/grid_cell_text.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/text_utf.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/grid/csv_row_fields.h"

// Gets the row's text through G_CsvGridModelRowTextSlot, lets GetCsvRowFieldCount fill the row's
// field cache from it, then looks up that entry and cuts out the cell.
std::string JsonGridCellText(EditorSession* s, int64_t row, int64_t column) {
  if (!s || !TableModeOf(s).jsonGridModel || !G_CsvGridModelRowTextSlot) return "<no ctx>";
  const std::u16string text = G_CsvGridModelRowTextSlot(s, row);
  if (GetCsvRowFieldCount(s, row, text) == 0) return "<no cache>";
  const CsvRowFields* e = FindCsvRowFields(s, row);
  if (!e) return "<no cache>";
  // Also compares with starts.size(), since fieldCount alone does not prove that starts[c] exists.
  if (column < 0 || column >= e->fieldCount || column >= int64_t(e->starts.size())) return "<no cell>";
  const size_t c = size_t(column);
  return Utf16ToUtf8(CsvCellText(s, text, e->starts[c], e->lengths[c], e->quoted[c], 0));
}
