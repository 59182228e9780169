// The CSV grid's commands; see tabular_commands.h.
#include "tabular/editor/commands/tabular_commands.h"

#include <string>

#include "core/document/document_hooks.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/command_ids.h"
#include "core/text/text_utf.h"
#include "tabular/editor/bulk/csv_bulk_commands.h"
#include "tabular/editor/bulk/csv_bulk_job.h"
#include "tabular/editor/grid/csv_cell_edit.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sort/csv_sort_job.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/grid/grid_columns.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/display_rows.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"

using Document_Core::G_DocumentHooks;

namespace {

// Handlers behind the CSV grid's command ids. Each takes a session and the id that was called, and
// answers 1 whether or not it did anything. RegisterTabularCommands binds ids to handlers, and
// where several ids share a handler it branches on the id. Commands that need a visible grid test
// GridView first; sorting, extracting and the bulk row tools are handed on to functions of their
// own. Handlers that change which rows or columns show alter the table state first, then rebuild
// or drop what was derived from it, and refresh the view afterwards.
void Status(const std::u16string& text) { Document_Core::ShowStatusText(text); }

// With the hook unfilled the answer is false, so the grid-only commands then do nothing.
bool GridView(EditorSession* s) {
  return s && TableModeOf(s).CsvTableMode && G_DocumentHooks.isCsvGridView && G_DocumentHooks.isCsvGridView(s);
}

void UpdateStates(EditorSession* s) {
  if (s && G_DocumentHooks.updateCommandStates) G_DocumentHooks.updateCommandStates(s);
}

// The refresh after hiding or unhiding grid columns.
void RefreshGridView(EditorSession* s) {
  if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(nullptr);
  if (G_SessionHooks.refreshStatusLine) G_SessionHooks.refreshStatusLine();
  UpdateVerticalScrollBars();
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  UpdateStates(s);
}

int HideSelectedColumn(EditorSession* s, int) {
  if (!GridView(s)) return 1;
  // The data column, not the display position, because CsvHiddenColumns is keyed by data column.
  const int column = int(CsvCursorDataColumn(s));
  // Read before the hide, so the message below appears only when the column went from shown to
  // hidden. A refusal, or a column hidden already, leaves the status line to HideCsvColumn.
  const bool wasHidden = TableModeOf(s).CsvHiddenColumns.count(column) != 0;
  HideCsvColumn(s, column, 1);  // may refuse, with its own message
  RebuildCsvVisibleColumns(s);
  RefreshGridView(s);
  if (!wasHidden && TableModeOf(s).CsvHiddenColumns.count(column))
    Status(u"CSV: column " + Utf8ToUtf16(std::to_string(column + 1)) + u" hidden.");
  return 1;
}

int UnhideAllColumns(EditorSession* s, int) {
  if (!GridView(s)) return 1;
  ClearHiddenCsvColumns(s);
  RebuildCsvVisibleColumns(s);
  RefreshGridView(s);
  Status(u"CSV: all hidden columns restored.");
  return 1;
}

// Needs a session but no grid, unlike the column commands above.
int ClearColumnFilter(EditorSession* s, int) {
  if (!s) return 1;
  ResetCsvColumnFilter(s, 1);
  // The row caches are dropped before the caret is clamped and scrolled to, so those steps do not
  // work from the filtered rows.
  ResetDisplayRowCaches(s);
  InvalidateViewportCache(s);
  if (G_SessionHooks.clampCaret) G_SessionHooks.clampCaret(nullptr);
  if (G_SessionHooks.ensureCaretVisible) G_SessionHooks.ensureCaretVisible(nullptr);
  if (G_SessionHooks.refreshStatusLine) G_SessionHooks.refreshStatusLine();
  UpdateVerticalScrollBars();
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  UpdateStates(s);  // the sort commands wait for no filter
  Status(u"CSV filter: cleared.");
  return 1;
}

int ExtractSelectedColumn(EditorSession* s, int) {
  // The -1 asks for the column at the cell cursor.
  if (s && !StartCsvExtractColumnCommand(s, -1)) Status(u"CSV extract: unavailable for the selected column.");
  return 1;
}

int BulkRows(EditorSession* s, int id) {
  if (!s) return 1;
  if (id == Cmd_CopyVisibleRows) {
    StartCsvCopyVisibleCommand(s);
    return 1;
  }
  // An id that is neither delete falls through to numbering, so a further id registered with this
  // handler needs its own case here.
  const int kind = id == Cmd_DeleteVisibleRows   ? kCsvBulkDeleteVisible
                   : id == Cmd_DeleteHiddenRows ? kCsvBulkDeleteHidden
                                                : kCsvBulkNumber;
  CsvBulkRequest r = CsvBulkRequestFor(s, kind);
  // Start 1 and step 1 count 1, 2, 3. The deletes keep the request as CsvBulkRequestFor made it.
  if (kind == kCsvBulkNumber) {
    r.column = -1;
    r.start = 1;
    r.step = 1;
  }
  StartCsvBulkCommand(s, r);
  return 1;
}

int ToggleFreezeHeader(EditorSession* s, int) {
  if (!s) return 1;
  // Any nonzero value counts as on, so the field holds just 0 or 1 afterwards.
  TableModeOf(s).CsvFreezeHeader = TableModeOf(s).CsvFreezeHeader ? 0 : 1;
  ClearCsvGridHover(s);
  if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
  UpdateCommandStates();
  RefreshActiveEditor();
  if (G_DocumentHooks.updateModeMenuChecks) G_DocumentHooks.updateModeMenuChecks(s);
  MarkSessionChanged(s, 1);
  return 1;
}

int EditCell(EditorSession* s, int) {
  // Ignored while a cell is being edited, so a repeated command does not start a second edit over
  // the open one.
  if (GridView(s) && !TableModeOf(s).CsvEditModeActive) StartCsvCellEdit(s, TableModeOf(s).CsvCursorRow, int(TableModeOf(s).CsvCursorColumn));
  return 1;
}

int EndCellEdit(EditorSession* s, int id) {
  // The commit id commits; any other id registered here cancels.
  if (s && TableModeOf(s).CsvEditModeActive) (id == Cmd_CommitCellEdit ? CommitCsvCellEdit : CancelCsvCellEdit)(s);
  return 1;
}

int Sort(EditorSession* s, int id) {
  // Two ids mean ascending and any other id means descending. The column is the one under the cell
  // cursor when the command runs.
  if (GridView(s))
    BeginAsyncCsvSort(s, CsvCursorDataColumn(s), id == Cmd_SortAscending || id == Cmd_SortSelectedColumnAscending, 0);
  return 1;
}

int ClearCsvDiffHighlighting(EditorSession* s, int) {
  if (!s || !TableModeOf(s).csvCompareResult) return 1;
  if (G_TableStateHooks.freeCsvCompare) G_TableStateHooks.freeCsvCompare(TableModeOf(s).csvCompareResult);
  // Cleared straight after the free, so a repeated command stops at the test above instead of
  // freeing the result again.
  TableModeOf(s).csvCompareResult = nullptr;
  if (G_SessionHooks.refreshActiveEditor) G_SessionHooks.refreshActiveEditor();
  Status(u"CSV diff highlighting cleared.");
  return 1;
}

void Register(int id, int (*run)(EditorSession*, int)) { RegisterCommandHandler(id, {run}); }

}  // namespace

void RegisterTabularCommands() {
  // What the sort and the column filter stage on their workers, the view's change pass publishes.
  // Filled here, once at start-up, not where a job starts: a test that sorts without the
  // program's wiring leaves nothing behind.
  G_ViewTabularSlots.publishStagedResults = PublishStagedSessionResults;
  // Wrapped because ToggleCsvTableMode takes just the session, while a handler also takes the id
  // and returns an int.
  Register(Cmd_CsvTableMode, [](EditorSession* s, int) {
    if (s) ToggleCsvTableMode(s);
    return 1;
  });
  Register(Cmd_ExtractSelectedColumn, ExtractSelectedColumn);
  Register(Cmd_HideSelectedColumn, HideSelectedColumn);
  Register(Cmd_UnhideAllColumns, UnhideAllColumns);
  Register(Cmd_ClearColumnFilter, ClearColumnFilter);
  for (int id : {Cmd_DeleteVisibleRows, Cmd_DeleteHiddenRows, Cmd_CopyVisibleRows, Cmd_NumberVisibleRows})
    Register(id, BulkRows);
  Register(Cmd_ToggleFreezeHeader, ToggleFreezeHeader);
  Register(Cmd_EditCell, EditCell);
  Register(Cmd_CommitCellEdit, EndCellEdit);
  Register(Cmd_CancelCellEdit, EndCellEdit);
  RegisterCommandHandlers(Cmd_SortAscending, Cmd_SortSelectedColumnDescending, {Sort});
  Register(Cmd_ClearCsvDiffHighlighting, ClearCsvDiffHighlighting);
}
