/*
 * Connects the CSV compare to the grid and to the tab's lifetime. The view's two questions, a
 * row's status and a cell's change, read the result held in the tab's table state, and the free
 * hook releases that same result.
 */
#include "app/tabular/csv_compare_wiring.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "sql/ui/compare/csv_compare_wizard.h"
#include "tabular/compare/csv_row_compare.h"
#include "tabular/ui/splitmerge/split_merge_dialog.h"
#include "view/wiring/view_slots.h"

namespace {

// Null for no session and for a tab without a result; the getters are handed that null as it is.
const CsvCompareResult* LookupOf(EditorSession* s) {
  return s ? static_cast<const CsvCompareResult*>(TableModeOf(s).csvCompareResult) : nullptr;
}

}  // namespace

void WireCsvCompare() {
  G_ViewTabularSlots.compareRowStatus = [](EditorSession* s, int64_t row) {
    return int(CsvCompareResult_GetRowStatus(LookupOf(s), row));
  };
  G_ViewTabularSlots.compareCellChanged = [](EditorSession* s, int64_t row, int64_t column) {
    return CsvCompareResult_GetCellChange(LookupOf(s), row, column);
  };
  G_TableStateHooks.freeCsvCompare = [](void* lookup) { FreeCsvCompareResult(static_cast<CsvCompareResult*>(lookup)); };
}
