// The Parquet grid in a session; see parquet_grid_mode.h.
#include "datagrids/parquet/parquet_grid_mode.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "datagrids/json/grid_mode_state.h"
#include "datagrids/json/grid_view_slots.h"
#include "datagrids/parquet/parquet_grid.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

constexpr char16_t kReadOnlyReason[] = u"Parquet Dataset (Read-Only)";
constexpr int64_t kLineEndingLf = 1;

}  // namespace

ParquetGrid* SessionParquetGrid(EditorSession* s) {
  return s && TableModeOf(s).ParquetGridMode ? static_cast<ParquetGrid*>(TableModeOf(s).parquetModel) : nullptr;
}

void CloseParquetGrid(EditorSession* s) {
  if (!s) return;
  ParquetGrid_Free(static_cast<ParquetGrid*>(TableModeOf(s).parquetModel));
  TableModeOf(s).parquetModel = nullptr;
  TableModeOf(s).ParquetGridMode = 0;
}

int OpenParquetAsGrid(EditorSession* s, const std::string& path) {
  if (!s || path.empty()) return 0;
  CloseParquetGrid(s);
  ParquetGrid* model = nullptr;
  if (!ParquetGrid_Open(path, &model) || !model) return 0;
  // Painting never waits for a page: a worker reads them (without one, rows are read in place).
  ParquetGrid_StartFetcher(model);
  TableModeOf(s).parquetModel = model;
  TableModeOf(s).ParquetGridMode = 1;
  ShowAsReadOnlyGrid(s, kReadOnlyReason);
  s->path = path;
  // The rows live in the model: the text store stays an empty document named after the file.
  Document_Core::SetText(s->text, u"", path, kLineEndingLf);
  s->text.modified = 0;
  s->stamp.modified = 0;
  PaneStateOf(s).TopLineValue = 0;
  PaneStateOf(s).firstColumnPane0 = 0;
  CaretOf(s).blinkPhase = 1;
  PlaceGridCursorAtStart(s);
  TableModeOf(s).CsvGridColumnCount = ParquetGrid_ColumnCount(model);
  // Every row cache of the old document goes: the rows are the model's now.
  if (const auto& replaced = Document_Core::G_DocumentHooks.onSessionTextReplaced) replaced(s);
  CallGridViewSlot(G_JsonGridViewSlots.resetCsvView, s, true);
  CallGridViewSlot(G_JsonGridViewSlots.openedGridFile, s, path);
  CallGridViewSlot(G_JsonGridViewSlots.refreshView, s);
  return 1;
}
