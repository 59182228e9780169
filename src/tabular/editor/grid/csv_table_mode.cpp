// CSV table mode; see csv_table_mode.h.
#include "tabular/editor/grid/csv_table_mode.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/session/live_tail_slots.h"
#include "tabular/state/table_state.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/editor/sidecar/csv_sidecar.h"
#include "tabular/grid/csv_table_format.h"
#include "tabular/tabular_slots.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/split_panes.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Switches a tab between text and grid. ToggleCsvTableMode handles the cases that stop or redirect
// the switch, flips the flag, runs EnterTableMode or LeaveTableMode and then refreshes the view,
// the menus and the status bar. AutoToggleCsvTableMode reaches the same path after a load, and
// only when the mode does not match the file name.
void RefreshAfterModeChange(EditorSession* s) {
  InvalidateViewportCache(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  UpdateVerticalScrollBars();
  if (G_ViewShellSlots.updateModeMenuChecks) G_ViewShellSlots.updateModeMenuChecks();
  UpdateCommandStates();
  ShellUpdateMainWindowTitle(s);
  ShellUpdateStatusBar();
  RefreshActiveEditor();
}

void EnterTableMode(EditorSession* s) {
  TableState& t = TableModeOf(s);
  DetectCsvDelimiter(s);
  // The grid is reset before the sidecar is loaded, so the reset cannot undo the loaded layout.
  ResetCsvGridState(s, 0);
  LoadCsvSidecar(s);
  // The cell cursor opens on the caret's line, with the anchor on the same cell, so one cell is
  // selected.
  t.CsvCursorRow = CaretOf(s).caretLine;
  t.CsvCursorColumn = 0;
  SetCsvCellSelectionAnchor(s, t.CsvCursorRow, 0);
  t.CsvHoverColumn = t.CsvHoverRow = -1;
  // Grid rows are single document lines, so wrapping is turned off.
  if (G_WordWrapMode != 0) SetWordWrapMode(s, 0);
}

void LeaveTableMode(EditorSession* s) {
  ResetCsvColumnFilter(s, 1);
  ResetCsvSortState(s);
  ResetCsvGridState(s, 0);
}

}  // namespace

void ToggleCsvTableMode(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  // A JSON grid has its own toggle, and the CSV flag is left alone.
  if (t.JsonGridMode) {
    if (G_ToggleJsonGridModeSlot) G_ToggleJsonGridModeSlot(s);
    return;
  }
  if (!t.CsvTableMode && IsSplitViewActive(s)) ToggleSplitView(s, 0, 0);
  if (!t.CsvTableMode && IsLiveTailOn(s)) {
    Document_Core::ShowStatusText(kCsvModeLiveTailRefusal);
    return;
  }
  // The flag changes before the enter and leave steps because they depend on it: ResetCsvSortState
  // drops the sort cache only when it finds table mode off.
  t.CsvTableMode = t.CsvTableMode ? 0 : 1;
  if (t.CsvTableMode) EnterTableMode(s);
  else LeaveTableMode(s);
  RefreshAfterModeChange(s);
}

void AutoToggleCsvTableMode(EditorSession* s, const std::string& path) {
  if (!s) return;
  const bool csv = IsCsvPath(path) != 0;
  if (csv != (TableModeOf(s).CsvTableMode != 0)) ToggleCsvTableMode(s);
}
