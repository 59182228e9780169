// Display texts and record grids; see display_text.h.
#include "view/rows/display_text.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/wiring/view_slots.h"

namespace {

// The hook may be empty, which reads as no diff, so the callers below fall through to the
// session's own lines.
bool SideBySideDiffActive() {
  const auto& hook = Document_Core::G_DocumentHooks.isSideBySideDiffActive;
  return hook && hook();
}

}  // namespace

// While the diff is active and its slot is filled, `line` counts aligned diff rows, not document
// lines. With the slot empty the session's line is read even though the diff is on.
std::u16string GetDisplayLineText(int64_t line, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return {};
  if (SideBySideDiffActive() && G_ViewSearchSlots.sideBySideRowText) return G_ViewSearchSlots.sideBySideRowText(s, line);
  return GetSessionLine(s, line);
}

int64_t GetDisplayLineLength(int64_t line, EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return 0;
  // An aligned row need not match the document line of the same number, so its text is built and
  // measured.
  if (SideBySideDiffActive()) return int64_t(GetDisplayLineText(line, s).size());
  return GetSessionLineLength(s, line);
}

// The flags are tested in a fixed order, so the first grid wins if several are on. A flag whose
// count slot is empty is passed over, which lets RecordGridRowCount call the Parquet and NDJSON
// count slots unchecked.
int ShownRecordGrid(EditorSession* s) {
  if (!s) return kNoGrid;
  if (TableModeOf(s).JsonGridMode && G_ViewTabularSlots.jsonGridRecordCount) return kJsonGrid;
  if (TableModeOf(s).ParquetGridMode && G_ViewDataToolsSlots.parquetRowCount) return kParquetGrid;
  if (TableModeOf(s).NdjsonGridMode && G_ViewDataToolsSlots.ndjsonRowCount) return kNdjsonGrid;
  return kNoGrid;
}

int64_t GetJsonGridRowCount(EditorSession* s) {
  if (!s || !TableModeOf(s).JsonGridMode) return 0;
  if (!G_ViewTabularSlots.jsonGridRecordCount) return 1;
  const int64_t records = G_ViewTabularSlots.jsonGridRecordCount(s);
  return records < 0 ? 1 : records + 1;
}

int64_t RecordGridRowCount(EditorSession* s) {
  switch (ShownRecordGrid(s)) {
    case kJsonGrid: return GetJsonGridRowCount(s);
    case kParquetGrid: return std::max<int64_t>(0, G_ViewDataToolsSlots.parquetRowCount(s));
    case kNdjsonGrid: return std::max<int64_t>(0, G_ViewDataToolsSlots.ndjsonRowCount(s));
    default: return -1;
  }
}

// ShownRecordGrid vouches for the count slot only, so each text slot is tested here; an empty one
// gives an empty row.
std::u16string RecordGridRowText(EditorSession* s, int64_t row) {
  switch (ShownRecordGrid(s)) {
    case kJsonGrid: return G_ViewTabularSlots.jsonGridRowText ? G_ViewTabularSlots.jsonGridRowText(s, row) : u"";
    case kParquetGrid: return G_ViewDataToolsSlots.parquetRowText ? G_ViewDataToolsSlots.parquetRowText(s, row) : u"";
    case kNdjsonGrid: return G_ViewDataToolsSlots.ndjsonRowText ? G_ViewDataToolsSlots.ndjsonRowText(s, row) : u"";
    default: return {};
  }
}

int64_t DisplayRowTextLength(EditorSession* s, int64_t line) {
  if (ShownRecordGrid(s) != kNoGrid) return int64_t(RecordGridRowText(s, line).size());
  return GetDisplayLineLength(line, s);
}
