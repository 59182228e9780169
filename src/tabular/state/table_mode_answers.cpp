// The core's questions about a tab's table mode (core/document/session/table_mode_slots.h),
// answered from the tab's record, and the stops of its column-filter runs. The answers are filled
// in when this library loads, so every program and test that links the table mode's state has
// them. A tab without a record answers as a new record would, without making one.
#include "tabular/state/filter_run_stop.h"
#include "tabular/state/table_state.h"

#include "core/document/session/table_mode_slots.h"

namespace {

int TableModeOn(EditorSession* s) {
  const TableState* t = TableModeOf.Find(s);
  return t && t->CsvTableMode ? 1 : 0;
}

int JsonGridOn(EditorSession* s) {
  const TableState* t = TableModeOf.Find(s);
  return t && t->JsonGridMode ? 1 : 0;
}

int HasHiddenColumns(EditorSession* s) {
  const TableState* t = TableModeOf.Find(s);
  return t && !t->CsvHiddenColumns.empty() ? 1 : 0;
}

std::u16string Delimiter(EditorSession* s) {
  const TableState* t = TableModeOf.Find(s);
  return t ? t->CsvDelimiter : std::u16string();
}

void ForgetHiddenColumns(EditorSession* s) {
  if (TableState* t = TableModeOf.Find(s)) t->CsvHiddenColumns.clear();
}

void AnchorAtCursor(EditorSession* s) {
  if (TableState* t = TableModeOf.Find(s)) {
    t->CsvAnchorRow = t->CsvCursorRow;
    t->CsvAnchorColumn = t->CsvCursorColumn;
  }
}

void ShowNdjsonGrid(EditorSession* s, void* model, int64_t columns) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  t.ndjsonModel = model;
  t.NdjsonGridMode = 1;
  t.CsvTableMode = 1;
  t.CsvGridView = 1;  // the grid view flag
  t.CsvFreezeHeader = 1;
  t.CsvDelimiter.assign(1, u',');
  if (columns >= 0) t.CsvGridColumnCount = columns;
}

int FillTableModeSlots() {
  TableModeSlots& slots = G_TableModeSlots;
  slots.tableModeOn = TableModeOn;
  slots.jsonGridOn = JsonGridOn;
  slots.hasHiddenColumns = HasHiddenColumns;
  slots.delimiter = Delimiter;
  slots.forgetHiddenColumns = ForgetHiddenColumns;
  slots.anchorAtCursor = AnchorAtCursor;
  slots.showNdjsonGrid = ShowNdjsonGrid;
  return 1;
}

[[maybe_unused]] const int kTableModeSlotsFilled = FillTableModeSlots();

}  // namespace

void StopCsvFilterRun(EditorSession* s) {
  TableState* t = TableModeOf.Find(s);
  if (t && t->CsvFilterStop) t->CsvFilterStop->store(1);
}

void StopStaleCsvFilterRuns() {
  for (EditorSession* s : G_SessionList) {
    const TableState* t = TableModeOf.Find(s);
    if (t && t->CsvFilterRunning && s->language.requestGeneration != t->CsvFilterRunGeneration) StopCsvFilterRun(s);
  }
}
