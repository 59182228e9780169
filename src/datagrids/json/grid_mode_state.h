// The session state a read-only record grid (JSON array, NDJSON) takes over while it is shown:
// the read-only flag and reason and the CSV view fields, remembered on entering and given back
// on leaving.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

struct GridModeSaved {
  uint8_t& readOnly;
  std::u16string& readOnlyReason;
  int64_t& tableMode;
  int64_t& gridView;
  int64_t& freezeHeader;
  std::u16string& delimiter;
};

GridModeSaved JsonGridSavedFields(EditorSession* session);
GridModeSaved NdjsonGridSavedFields(EditorSession* session);

// Copies the session's present values into the saved fields.
void RememberTableView(EditorSession* session, const GridModeSaved& saved);
// The read-only flag and reason back from the saved fields.
void RestoreReadOnly(EditorSession* session, const GridModeSaved& saved);
// The CSV view fields back from the saved fields; an empty delimiter becomes ",".
void RestoreTableView(EditorSession* session, const GridModeSaved& saved);
// Read-only with the reason; table mode, grid view and frozen header on; delimiter ",".
void ShowAsReadOnlyGrid(EditorSession* session, const char16_t* reason);
// Grid cell cursor and caret at the start.
void PlaceGridCursorAtStart(EditorSession* session);
