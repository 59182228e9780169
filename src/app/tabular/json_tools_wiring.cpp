// The JSON tools' slots; see json_tools_wiring.h.
#include "app/tabular/json_tools_wiring.h"

#include "core/document/document_hooks.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/recent_files.h"
#include "core/buffer/piece_table.h"
#include "datagrids/json/grid_view_slots.h"
#include "datagrids/json/json_array_grid.h"
#include "datagrids/json/json_format_command.h"
#include "datagrids/json/ndjson_grid.h"
#include "datagrids/parquet/parquet_grid.h"
#include "datagrids/parquet/parquet_grid_mode.h"
#include "selfcheck/bench/timing_probes.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/startup/main_loop.h"
#include "shell/wiring/ui_hooks.h"
#include "shell/window/window_title.h"
#include "tabular/fields/csv_cells.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/rows/csv_view_resets.h"
#include "tabular/grid/csv_column_layout.h"
#include "tabular/tabular_slots.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/editing/clipboard_edits.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/split_panes.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/state/pane_state.h"

namespace {

// Goes both into the session's grammar field and to the language hook in OpenPreviewTab; the two
// must agree.
constexpr int64_t kJsonLanguage = 3;

// An unfilled hook counts as no window, so code run without the shell gets false here.
bool MainWindowExists() {
  const auto& exists = Document_Core::G_DocumentHooks.mainWindowExists;
  return exists && exists();
}

// The order matters: cached rows go first, then the caret is brought into the rows that now exist,
// and only then is it scrolled into view. Scrolling before the clamp could aim at a row the new
// view no longer has. The repaint comes last, when bars, menu checks and title already match.
void RefreshView(EditorSession* s) {
  InvalidateViewportCache(s);
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  UpdateVerticalScrollBars();
  UpdateModeMenuChecks(s);
  UpdateCommandStates(s);
  UpdateMainWindowTitle(s);
  UpdateStatusBar();
  RefreshActiveEditor();
}

void FillGridViewSlots() {
  JsonGridViewSlots& v = G_JsonGridViewSlots;
  v.leaveSplitView = [](EditorSession* s) {
    // The call is a toggle, so without the test it would open a split in a tab that has none.
    if (PaneStateOf(s).splitMode) ToggleSplitView(s, 0, 0);
  };
  v.resetCsvView = [](EditorSession* s, bool columnLayout) {
    // The 1 drops the filter's patterns too; the reset after an edit passes 0 to keep them.
    ResetCsvColumnFilter(s, 1);
    ResetCsvSortState(s);
    ResetCsvGridState(s, 0);
    // The caller decides about the column layout: with columnLayout false it outlives the reset of
    // filter, sort and grid state.
    if (columnLayout) ResetCsvColumnLayout(s);
    InvalidateViewportCache(s);
  };
  v.enteredGrid = [](EditorSession* s) {
    SetCsvCellSelectionAnchor(s, 0, 0);
    // Word wrap is a global mode, not the tab's own. Entering a grid turns it off, and nothing
    // here turns it on again on leaving.
    if (G_WordWrapMode != 0) SetWordWrapMode(s, 0);
  };
  v.refreshView = RefreshView;
  v.statusMessage = [](const std::u16string& text) { ShowStatusMessage(text, 2500); };
  v.statusField = [](const std::u16string& text) { ShowStatusMessage(text, 0); };
  v.openedGridFile = [](EditorSession* s, const std::string& path) {
    // Without a main window the whole step is left out, the recent files entry included, so a grid
    // opened that way leaves no trace in the list.
    if (!MainWindowExists()) return;
    Document_Core::AddRecentFile(path);
    UpdateEncodingMenuChecks(s);
    UpdateModeMenuChecks(s);
    UpdateCommandStates(s);
    UpdateMainWindowTitle(s);
    RefreshActiveEditor();
  };
}

// Returns 1 when the tab was made and 0 when it was not; in the second case nothing has been
// changed, since the session is tested before any other step.
int OpenPreviewTab(const std::u16string& text) {
  const auto& make = Document_Core::G_DocumentHooks.newSession;
  EditorSession* s = make ? make() : nullptr;
  if (!s) return 0;
  // The new session becomes the active one before it is filled, so the refresh at the end draws
  // the preview and not the tab it was opened from.
  if (G_ActiveTab) G_ActiveTab->activeSession = s;
  ResetSessionToNewDocument(s);
  Document_Core::InsertText(s->text, 0, text);
  s->text.typingRun = 0;  // the insertion is one undo step of its own
  // Both marks are cleared after the insertion, which is itself an edit; cleared earlier, the
  // preview could show as a changed document.
  s->text.modified = 0;
  s->stamp.modified = 0;
  s->language.CurrentHostGrammarID = kJsonLanguage;
  // The field above is set in any case; the hook, where filled, is told of the language
  // afterwards, when the text is already in place.
  if (const auto& language = Document_Core::G_DocumentHooks.setDocumentLanguage) language(s, kJsonLanguage);
  InvalidateViewportCache(s);
  if (const auto& changed = Document_Core::G_DocumentHooks.onSessionTextChanged) changed(s, 0);
  EnsureCaretVisible(s);
  RefreshActiveEditor();
  return 1;
}

// Asks the three models in turn, and the first one the session has answers. GridModelRowText asks
// in the same order, so that columns and row texts come from one model. A session with no grid
// model gives 0.
int64_t GridModelColumnCount(EditorSession* s) {
  if (JsonGrid* m = SessionJsonGrid(s)) return int64_t(m->columns.size());
  if (NdjsonGrid* m = SessionNdjsonGrid(s)) return NdjsonGrid_ColumnCount(m);
  if (ParquetGrid* m = SessionParquetGrid(s)) return ParquetGrid_ColumnCount(m);
  return 0;
}

// An empty text means either that the session has no grid model or that the model's row is itself
// empty; callers cannot tell the two apart from the result.
std::u16string GridModelRowText(EditorSession* s, int64_t row) {
  if (JsonGrid* m = SessionJsonGrid(s)) return JsonRecordToRowText(m, row);
  if (NdjsonGrid* m = SessionNdjsonGrid(s)) return NdjsonGrid_GetRowText(m, row);
  if (ParquetGrid* m = SessionParquetGrid(s)) return ParquetGrid_GetRowText(m, row);
  return {};
}

void FillModelSlots() {
  Document_Core::DocumentHooks& d = Document_Core::G_DocumentHooks;
  d.openNdjsonGrid = OpenNdjsonGrid;
  d.openParquetAsGrid = OpenParquetAsGrid;
  // The document core sees the model only as an untyped pointer. The column count slot below casts
  // it back unchecked, so it must be given an NdjsonGrid and no other model.
  d.buildNdjsonContext = [](EditorSession* s, int64_t maxLines, int64_t maxDepth) -> void* {
    return BuildNDJsonContext(s, maxLines, maxDepth);
  };
  d.ndjsonColumnCount = [](void* model) { return NdjsonGrid_ColumnCount(static_cast<NdjsonGrid*>(model)); };
  G_TableStateHooks.freeJsonGrid = FreeJsonGridModel;
  // Frees the models of all three kinds without asking which mode the tab is in.
  G_TableStateHooks.freeGrids = [](EditorSession* s) {
    FreeSessionJsonGrid(s);
    CloseParquetGrid(s);
    CloseNdjsonGrid(s);
  };
  G_CsvGridModelColumnCountSlot = GridModelColumnCount;
  G_CsvGridModelRowTextSlot = GridModelRowText;
  G_ToggleJsonGridModeSlot = ToggleJsonGridMode;

  ViewTabularSlots& t = G_ViewTabularSlots;
  t.jsonGridRecordCount = [](EditorSession* s) { return JsonGrid_RecordCount(SessionJsonGrid(s)); };
  t.jsonGridRowText = [](EditorSession* s, int64_t row) { return JsonRecordToRowText(SessionJsonGrid(s), row); };
  // With no JSON model in the session the count is 0, and the message slot below gives an empty
  // text.
  t.jsonGridColumnCount = [](EditorSession* s) {
    const JsonGrid* m = SessionJsonGrid(s);
    return m ? int64_t(m->columns.size()) : int64_t(0);
  };
  t.jsonGridMessage = [](EditorSession* s) {
    const JsonGrid* m = SessionJsonGrid(s);
    return m ? m->message : std::u16string();
  };
  ViewDataToolsSlots& l = G_ViewDataToolsSlots;
  l.ndjsonRowCount = [](EditorSession* s) { return NdjsonGrid_RowCount(SessionNdjsonGrid(s)); };
  l.ndjsonRowText = [](EditorSession* s, int64_t row) { return NdjsonGrid_GetRowText(SessionNdjsonGrid(s), row); };
  l.isJsonArrayFile = IsJsonArrayOfObjectsFile;
  l.parquetRowCount = [](EditorSession* s) { return ParquetGrid_RowCount(SessionParquetGrid(s)); };
  // Painting: a row whose page is still being read draws empty until it lands (FollowGrowingGrids).
  l.parquetRowText = [](EditorSession* s, int64_t row) {
    return ParquetGrid_GetRowTextNoWait(SessionParquetGrid(s), row, nullptr);
  };
}

// The grid toggles and the formatter become commands here. The formatter itself knows nothing of
// tabs: it asks for the rectangular selection's text and for a preview tab through its own slots.
void FillCommandSlots() {
  CommandServiceSlots& c = G_CommandServices;
  c.toggleNdjsonGridMode = ToggleNdjsonGridMode;
  c.toggleJsonGridMode = ToggleJsonGridMode;
  c.formatJsonSelection = [](EditorSession* s) { FormatJsonSelection(s); };
  G_JsonFormatterSlots.rectSelectionText = RectSelectionText;
  G_JsonFormatterSlots.openPreviewTab = OpenPreviewTab;
}

// While a mapped index grows under the active NDJSON grid, its row count follows; the scroll
// bar is brought up to date at most every 100 ms, and the grid repainted when rows appeared. A
// Parquet page that landed is drawn at once.
void FollowGrowingGrids() {
  // These values live on between calls: the time of the last look, and the session and row count
  // it saw. The session pointer is only compared, never read through.
  static int64_t lastMs = 0, lastRows = -1;
  static const EditorSession* lastSession = nullptr;
  EditorSession* s = G_ActiveTab ? G_ActiveTab->activeSession : nullptr;
  // A Parquet page the worker read: one redraw shows its rows.
  if (ParquetGrid_TakeLanded(SessionParquetGrid(s))) {
    // The cached rows were drawn while the page was missing, so they must go before the redraw or
    // the empty rows would stay.
    InvalidateViewportCache(s);
    RefreshActiveEditor();
  }
  NdjsonGrid* m = SessionNdjsonGrid(s);
  // Only an NDJSON grid over a mapped file goes on; for other tabs the work ends with the Parquet
  // check above.
  if (!m || !IsMappedLargeFile(s)) return;
  const int64_t now = ProbeMilliseconds();
  // With the last look at 1000, a call at 1060 returns here and one at 1100 goes on.
  if (now - lastMs < 100) return;
  // Set before the counts are compared, so a look that finds nothing new also starts a fresh wait.
  lastMs = now;
  const int64_t rows = NdjsonGrid_RowCount(m);
  // The session is compared along with the count: two tabs of 5000 rows each would otherwise look
  // like no change after a switch between them.
  if (s == lastSession && rows == lastRows) return;
  lastSession = s;
  lastRows = rows;
  UpdateVerticalScrollBars();
  RefreshActiveEditor();
}

void FillProbeSlots() {
  G_MainLoopSlots.followGrowingGrids = FollowGrowingGrids;
}

}  // namespace

// The four steps only store functions in separate slots and call none of them, so their order is
// free. The slots must be filled before a file is opened as a grid.
void WireJsonTools() {
  FillGridViewSlots();
  FillModelSlots();
  FillCommandSlots();
  FillProbeSlots();
}
