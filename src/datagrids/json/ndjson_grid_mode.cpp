// The NDJSON grid in a session: entering and leaving the mode, opening a file into it; see
// ndjson_grid.h.
#include <sys/stat.h>

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_session.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/text/encodings/text_encodings.h"
#include "datagrids/json/grid_mode_state.h"
#include "datagrids/json/grid_view_slots.h"
#include "datagrids/json/ndjson_grid.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

constexpr char16_t kReadOnlyReason[] = u"NDJSON Grid Mode is Read-Only.";

// Hands the model to the session, which holds it until CloseNdjsonGrid frees it. The old pointer
// is overwritten, not freed, so an earlier model has to be closed first.
void Install(EditorSession* s, NdjsonGrid* model) {
  TableModeOf(s).ndjsonModel = model;
  TableModeOf(s).NdjsonGridMode = 1;
  ShowAsReadOnlyGrid(s, kReadOnlyReason);
}

}  // namespace

// Null unless the mode flag is set, so callers can use the result as the test for an open grid.
NdjsonGrid* SessionNdjsonGrid(EditorSession* s) {
  return s && TableModeOf(s).NdjsonGridMode ? static_cast<NdjsonGrid*>(TableModeOf(s).ndjsonModel) : nullptr;
}

void CloseNdjsonGrid(EditorSession* s) {
  if (!s) return;
  NdjsonGrid_Free(static_cast<NdjsonGrid*>(TableModeOf(s).ndjsonModel));
  TableModeOf(s).ndjsonModel = nullptr;
  TableModeOf(s).NdjsonGridMode = 0;
}

void ToggleNdjsonGridMode(EditorSession* s) {
  if (!s) return;
  const JsonGridViewSlots& v = G_JsonGridViewSlots;
  const GridModeSaved saved = NdjsonGridSavedFields(s);
  if (TableModeOf(s).NdjsonGridMode) {
    RestoreReadOnly(s, saved);
    CloseNdjsonGrid(s);
    RestoreTableView(s, saved);
    CallGridViewSlot(v.resetCsvView, s, false);
    CallGridViewSlot(v.refreshView, s);
    return;
  }
  CallGridViewSlot(v.leaveSplitView, s);
  NdjsonGrid* model = BuildNDJsonContext(s, kNdjsonSampleLines, kNdjsonSampleDepth);
  if (!model) return;
  // Has to come before Install, which switches the session to the read-only grid; afterwards the
  // fields to remember would no longer be those of the text view.
  RememberTableView(s, saved);  // the build changed none of them
  Install(s, model);
  CallGridViewSlot(v.resetCsvView, s, true);
  PlaceGridCursorAtStart(s);
  CallGridViewSlot(v.enteredGrid, s);
  CallGridViewSlot(v.refreshView, s);
}

int OpenNdjsonGrid(EditorSession* s, const std::string& path) {
  if (!s || path.empty()) return 0;
  // The old model reads its lines through this session, so it goes before the document is
  // replaced.
  CloseNdjsonGrid(s);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  const TextEncodingId encoding = NormalizeEncodingId(Document_Core::G_OpenEncoding, 1);
  const bool utf8 = encoding == 0 || encoding == 1;
  // A large file is never loaded: the grid reads it through the mapped line index, whose
  // background scan the record count follows.
  int opened = 0;
  // The limit itself still loads: 33554431 bytes become text, 33554432 are mapped. A file in any
  // other encoding is loaded whatever its size.
  if (utf8 && int64_t(st.st_size) > kNdjsonMappedAboveBytes) {
    opened = OpenLargeFileInSession(s, path, encoding);
  } else {
    opened = Document_Core::LoadDocumentFromPathWithEncoding(s, path, encoding);
  }
  if (!opened) return 0;
  NdjsonGrid* model = BuildNDJsonContext(s, kNdjsonSampleLines, kNdjsonSampleDepth);
  if (!model) return 0;
  Install(s, model);
  PaneStateOf(s).TopLineValue = 0;
  PaneStateOf(s).firstColumnPane0 = 0;
  CaretOf(s).blinkPhase = 1;
  PlaceGridCursorAtStart(s);
  // A sample without any object, such as that of an empty file, gives no columns; the grid still
  // gets one.
  TableModeOf(s).CsvGridColumnCount = std::max<int64_t>(1, NdjsonGrid_ColumnCount(model));
  CallGridViewSlot(G_JsonGridViewSlots.resetCsvView, s, true);
  CallGridViewSlot(G_JsonGridViewSlots.openedGridFile, s, path);
  return 1;
}
