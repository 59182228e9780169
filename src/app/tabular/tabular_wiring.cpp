// The CSV grid's slots; see tabular_wiring.h.
#include "app/tabular/tabular_wiring.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "shell/settings/settings_apply.h"
#include "tabular/editor/filter/csv_filter_events.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/grid/copy/csv_cell_copy_job.h"
#include "tabular/editor/grid/csv_cell_copy.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/grid/csv_selection_stats.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sidecar/csv_sidecar.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "search/editor/results/search_slots.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/tabular_slots.h"
#include "tabular/ui/csv_cell_editor.h"
#include "view/grid/grid_columns.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"

namespace {

// The row's cache entry itself: its fields are read where they are.
CsvFieldList RowFieldSpans(EditorSession* s, int64_t row, const std::u16string& text) {
  // The count call gets the row's text and must come first: the lookup below is given only the row
  // number, so it can find fields but not split them. A row with no fields ends here with an empty
  // list.
  if (GetCsvRowFieldCount(s, row, text) == 0) return {};
  // The list reads the cache entry in place, so it is for use at once and not for keeping while
  // rows change.
  return CsvFieldList(FindCsvRowFields(s, row));
}

// After an edit: the filter (patterns kept), an installed sort, a valid sort cache and the grid.
void ResetAfterTextChange(EditorSession* s) {
  TableState& t = TableModeOf(s);
  // A filter still running counts too, because its matches are being worked out on the text before
  // the edit. The 0 keeps the patterns.
  if (t.CsvFilterActive || t.CsvFilterRunning) ResetCsvColumnFilter(s, 0);
  if (t.CsvSortActive) ResetCsvSortState(s);
  // Tested apart from the active sort, since a cache can be valid while no sort is shown. The
  // reference t makes this read the flag as the sort reset above left it.
  if (t.CsvSortCacheValid) ResetCsvRowIndex(s);
  ResetCsvGridState(s, 1);
}

// The full reset, for when nothing of the old view should remain. Unlike the reset after an edit
// it tests no flags, drops the filter's patterns and also returns the column layout to its start.
void ResetViewState(EditorSession* s) {
  ResetCsvColumnFilter(s, 1);
  ResetCsvSortState(s);
  ResetCsvGridState(s, 0);
  ResetCsvColumnLayout(s);
}

void FillViewSlots() {
  ViewTabularSlots& v = G_ViewTabularSlots;
  v.gridVisibleRowCount = GetCsvShownRowCount;
  v.csvViewRowToDocRow = Tabular::CsvViewRowToDocRow;
  v.sortProjectionActive = Tabular::IsCsvSortProjectionActive;
  v.sortLineToRow = CsvSortDocRowToViewRow;
  v.sortRowToLine = CsvSortViewRowToDocRow;
  v.filterProjectionActive = IsCsvFilterProjectionActive;
  v.filterProjectionLineToRow = CsvFilterDocRowToViewRow;
  v.leaveCsvTableMode = [](EditorSession* s) {
    // The only call at hand is a toggle, so the mode is tested first; a tab outside table mode
    // would otherwise be put into it. A null session is passed over.
    if (s && TableModeOf(s).CsvTableMode) ToggleCsvTableMode(s);
  };
  v.visibleCsvColumnCount = Tabular::GetVisibleCsvColumnCount;
  // As the function's name says, the view gets at least one column here, while csvGridColumnCount
  // below is answered by a different function.
  v.csvColumnCount = GetCsvColumnCountAtLeastOne;
  v.hitTestCsvColumn = Tabular::HitTestCsvColumn;
  v.resetCsvGridState = [](EditorSession* s, int keep) { ResetCsvGridState(s, keep); };
  v.resetCsvAfterTextChange = ResetAfterTextChange;
  v.csvRowFields = RowFieldSpans;
  // The view hands over a field span; its start, length and quoted flag are taken apart here for
  // the cell reader, with maxChars passed on as the limit.
  v.csvCellText = [](EditorSession* s, const std::u16string& text, const CsvFieldSpan& f, int64_t maxChars) {
    return CsvCellText(s, text, f.start, f.length, f.quoted, maxChars);
  };
  // The fields come back as strings of their own, so they outlive the line, unlike the list from
  // csvRowFields. The delimiter is asked for on each call, so a changed one takes effect at once.
  v.csvSplitLine = [](EditorSession* s, const std::u16string& text) {
    std::vector<std::u16string> fields;
    CsvSplitLineCopy(text, GetSessionDelimiter(s), fields);
    return fields;
  };
  v.csvGridColumnCount = GetCsvGridColumnCount;
  v.updateCsvGridColumnCount = UpdateCsvGridColumnCount;
  v.selectionStatsText = UpdateCsvSelectionStats;
  v.commitCsvCellEdit = CommitCsvCellEdit;
  v.copyCsvSelectionToClipboard = [](EditorSession* s) { return CopyCsvSelectionToClipboard(s); };
  v.csvSelectionAsText = [](EditorSession* s) { return CopyCsvSelectionAsText(s); };
  // Big copies go on in steps that the background work drives through this slot.
  G_BackgroundStepSlots.stepCsvCopy = StepCsvCellCopyJob;
}

void FillShellSlots() {
  G_SearchShellSlots.resetCsvSortState = ResetCsvSortState;
  // The search clears the filter for good: the 1 drops the patterns, which an edit would keep.
  G_SearchShellSlots.resetCsvColumnFilter = [](EditorSession* s) { ResetCsvColumnFilter(s, 1); };
  InstallCsvCellEditorControl();
}

void FillCoreSlots() {
  Document_Core::DocumentHooks& d = Document_Core::G_DocumentHooks;
  // Takes the path from the session. The ByName hook below is the same function with the path left
  // to the caller, for a name that is not the session's own.
  d.autoToggleCsvTableMode = [](EditorSession* s) {
    if (s) AutoToggleCsvTableMode(s, s->path);
  };
  d.autoToggleCsvTableModeByName = AutoToggleCsvTableMode;
  d.resetCsvViewState = ResetViewState;
  // Both flags must be set: table mode with the grid view off answers 0, and so does a null
  // session.
  d.isCsvGridView = [](EditorSession* s) { return s && TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0; };
  d.csvLineWithoutHiddenColumns = CsvLineWithoutHiddenColumns;
  G_SessionHooks.writeCsvSidecar = WriteCsvSidecar;
  G_CsvDelimiterChangedSlot = ResetCsvViewsAfterDelimiterChange;
  // Narrower than the full reset: only the sort and the hidden columns go, while the filter and
  // the grid state stay.
  d.clearCsvSortAndHiddenColumns = [](EditorSession* s) {
    ResetCsvSortState(s);
    ClearHiddenCsvColumns(s);
  };
  RegisterCsvSortEvents();
  RegisterCsvFilterEvents();
}

}  // namespace

// The view's and shell's slots come first, the core's last, together with the sort and filter
// events, so the functions these lead to are in place before any worker reports.
void WireCsvGrid() {
  FillViewSlots();
  FillShellSlots();
  FillCoreSlots();
}
