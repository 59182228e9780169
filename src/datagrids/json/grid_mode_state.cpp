// The state a record grid takes over; see grid_mode_state.h.
#include "datagrids/json/grid_mode_state.h"

#include "core/document/session/editor_session.h"

GridModeSaved JsonGridSavedFields(EditorSession* s) {
  SessionTableMode& t = s->table;
  return {t.jsonByte, t.jsonText, t.jsonInt, t.jsonPair[0], t.jsonPair[1], t.jsonGridDelimiter};
}

GridModeSaved NdjsonGridSavedFields(EditorSession* s) {
  SessionTableMode& t = s->table;
  return {t.ndjsonByte, t.ndjsonTexts[0], t.ndjsonInts[0], t.ndjsonInts[1], t.ndjsonInts[2], t.ndjsonTexts[1]};
}

void RememberTableView(EditorSession* s, const GridModeSaved& saved) {
  saved.readOnly = s->source.readOnly;
  saved.readOnlyReason = s->source.readOnlyReason;
  saved.tableMode = s->table.CsvTableMode;
  saved.gridView = s->table.CsvGridView;
  saved.freezeHeader = s->table.CsvFreezeHeader;
  saved.delimiter = s->table.CsvDelimiter;
}

void RestoreReadOnly(EditorSession* s, const GridModeSaved& saved) {
  s->source.readOnly = saved.readOnly;
  s->source.readOnlyReason = saved.readOnlyReason;
}

void RestoreTableView(EditorSession* s, const GridModeSaved& saved) {
  s->table.CsvTableMode = saved.tableMode;
  s->table.CsvGridView = saved.gridView;
  s->table.CsvFreezeHeader = saved.freezeHeader;
  s->table.CsvDelimiter = saved.delimiter.empty() ? std::u16string(u",") : saved.delimiter;
}

void ShowAsReadOnlyGrid(EditorSession* s, const char16_t* reason) {
  s->source.readOnly = 1;
  s->source.readOnlyReason = reason;
  s->table.CsvTableMode = 1;
  s->table.CsvGridView = 1;
  s->table.CsvFreezeHeader = 1;
  s->table.CsvDelimiter = u",";
}

void PlaceGridCursorAtStart(EditorSession* s) {
  s->table.CsvCursorRow = 0;
  s->table.CsvCursorColumn = 0;
  s->caret.caretLine = 0;
  s->caret.caretColumn = 0;
}
