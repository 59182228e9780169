// The state a record grid takes over; see grid_mode_state.h.
#include "datagrids/json/grid_mode_state.h"

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/state/caret_state.h"

// Lends a session's read-only flag and CSV view fields to a record grid and gives them back. Both
// field functions return references into the table state, not copies, so RememberTableView can
// write through a const GridModeSaved and a later call finds the values again. RememberTableView
// has to run before ShowAsReadOnlyGrid overwrites the live fields.
GridModeSaved JsonGridSavedFields(EditorSession* s) {
  TableState& t = TableModeOf(s);
  return {t.jsonByte, t.jsonText, t.jsonInt, t.jsonPair[0], t.jsonPair[1], t.jsonGridDelimiter};
}

GridModeSaved NdjsonGridSavedFields(EditorSession* s) {
  TableState& t = TableModeOf(s);
  // The braces bind by position in GridModeSaved's order. The three integers share one type, so
  // swapping them would still compile and restore the wrong field.
  return {t.ndjsonByte, t.ndjsonTexts[0], t.ndjsonInts[0], t.ndjsonInts[1], t.ndjsonInts[2], t.ndjsonTexts[1]};
}

void RememberTableView(EditorSession* s, const GridModeSaved& saved) {
  saved.readOnly = s->source.readOnly;
  saved.readOnlyReason = s->source.readOnlyReason;
  saved.tableMode = TableModeOf(s).CsvTableMode;
  saved.gridView = TableModeOf(s).CsvGridView;
  saved.freezeHeader = TableModeOf(s).CsvFreezeHeader;
  saved.delimiter = TableModeOf(s).CsvDelimiter;
}

void RestoreReadOnly(EditorSession* s, const GridModeSaved& saved) {
  s->source.readOnly = saved.readOnly;
  s->source.readOnlyReason = saved.readOnlyReason;
}

void RestoreTableView(EditorSession* s, const GridModeSaved& saved) {
  TableModeOf(s).CsvTableMode = saved.tableMode;
  TableModeOf(s).CsvGridView = saved.gridView;
  TableModeOf(s).CsvFreezeHeader = saved.freezeHeader;
  TableModeOf(s).CsvDelimiter = saved.delimiter.empty() ? std::u16string(u",") : saved.delimiter;
}

void ShowAsReadOnlyGrid(EditorSession* s, const char16_t* reason) {
  s->source.readOnly = 1;
  s->source.readOnlyReason = reason;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvFreezeHeader = 1;
  TableModeOf(s).CsvDelimiter = u",";
}

void PlaceGridCursorAtStart(EditorSession* s) {
  TableModeOf(s).CsvCursorRow = 0;
  TableModeOf(s).CsvCursorColumn = 0;
  CaretOf(s).caretLine = 0;
  CaretOf(s).caretColumn = 0;
}
