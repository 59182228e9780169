// Forwarders of the view's upward calls; see view_calls.h.
#include "view/wiring/view_calls.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/preview/markdown_preview.h"
#include "view/rows/row_mappings.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "logs/levels/session_log_levels.h"
#include "view/preview/session_preview.h"

namespace {

// Lets view code call upward through optional slots without linking the modules that fill them.
// Calls without a result go through this helper; queries test their slot themselves and fall back
// to a neutral value. The last two functions combine such queries with the session's own state to
// tell whether a row number may be used as a line number.
template <class F, class... A>
void Call(const F& slot, A&&... args) {
  // Calling an empty std::function throws std::bad_function_call, so an unfilled slot is skipped
  // here.
  if (slot) slot(std::forward<A>(args)...);
}

}  // namespace

void RefreshActiveEditor() { Call(G_SessionHooks.refreshActiveEditor); }
void RedrawEditorCanvas() { Call(G_ViewWindowSlots.redrawEditorCanvas); }
void ShellUpdateStatusBar() { Call(G_ViewShellSlots.updateStatusBar); }
void ShellRequestStatusRefresh() { Call(G_ViewShellSlots.requestStatusRefresh); }
void UpdateCommandStates() { Call(G_ViewShellSlots.updateCommandStates); }
void ShellUpdateMainWindowTitle(EditorSession* s) { Call(G_ViewShellSlots.updateMainWindowTitle, s); }
void UpdateVerticalScrollBars() { Call(G_ViewWindowSlots.updateVerticalScrollBars); }
void UpdateScrollBars(EditorSession* s, int force) { Call(G_ViewWindowSlots.updateScrollBars, s, force); }
void SchedulePreviewUpdate(EditorSession* s, int64_t line) {
  // A session with the preview switched off schedules nothing, which keeps scrolling free of
  // preview work.
  if (s && PreviewOf(s).previewEnabled) Preview_ScheduleUpdate(s, line);
}

int EditorCanvasShown() {
  // The width slot answers 0 while the canvas or the GUI context is absent, so the width also
  // serves as the existence test.
  return G_ViewWindowSlots.editorCanvasWidth && G_ViewWindowSlots.editorCanvasWidth() > 0 ? 1 : 0;
}

int IsSideBySideDiffActive() {
  const auto& hook = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return hook && hook() ? 1 : 0;
}

int IsCsvGridActive(EditorSession* s) { return s && TableModeOf(s).CsvTableMode && TableModeOf(s).CsvGridView ? 1 : 0; }

int IsCsvSortProjectionActive(EditorSession* s) {
  return s && G_ViewTabularSlots.sortProjectionActive && G_ViewTabularSlots.sortProjectionActive(s) ? 1 : 0;
}

int64_t GetVisibleCsvColumnCount(EditorSession* s) {
  if (!s) return 1;
  // Raises an answer of 0 to 1, so callers can divide by the count or use count - 1 as an index.
  return std::max<int64_t>(1, G_ViewTabularSlots.visibleCsvColumnCount ? G_ViewTabularSlots.visibleCsvColumnCount(s) : 1);
}

int64_t HitTestCsvColumn(EditorSession* s, int64_t x) {
  if (!s || !G_ViewTabularSlots.hitTestCsvColumn) return 0;
  // A negative answer becomes column 0, which makes 0 ambiguous: it is the first column as well as
  // no session or no slot.
  return std::max<int64_t>(0, G_ViewTabularSlots.hitTestCsvColumn(s, x));
}

int DisplayRowsDifferFromLines(EditorSession* s) {
  if (!s) return 0;
  // A filter or projection that hides lines (the column or SQL filter too) numbers the rows apart from the lines.
  return IsWordWrapActive(s) || IsLineFilterActive(s) || IsCsvSortProjectionActive(s) ||
                 SessionLogLevelsOf(s).levelFilterActive || DocumentLinesMayBeHidden(s)
             ? 1
             : 0;
}

int RowsAreDocumentLines(EditorSession* s) {
  if (!s) return 0;
  // Past this test at least one cause of difference holds. The return below rules out wrap, line
  // filter, sort and level filter again, so only possibly hidden lines can remain; the grid still
  // counts as line for line if no filter projection, SQL row map or added header row is in effect.
  if (!DisplayRowsDifferFromLines(s)) return 1;
  const auto& grid = Document_Core::G_DocumentHooks.isCsvGridView;
  const auto& filter = G_ViewTabularSlots.filterProjectionActive;
  return grid && grid(s) && ShownRecordGrid(s) == kNoGrid && !IsWordWrapActive(s) && !IsLineFilterActive(s) &&
                 !IsCsvSortProjectionActive(s) && !SessionLogLevelsOf(s).levelFilterActive && !(filter && filter(s)) &&
                 !SqlRowMapShown(s) && !GridHeaderRowAdded(s)
             ? 1
             : 0;
}
