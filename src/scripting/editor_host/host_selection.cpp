// The selection members of the editor host.
#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "scripting/editor_host/host_answer.h"
#include "scripting/host/js_host_tables.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

using EditorHost::SessionOf;

namespace {

void LineColumnOf(EditorSession* s, int64_t pos, int64_t* line, int64_t* column) {
  *line = GetSessionLineFromPos(s, pos);
  *column = pos - LineColToSessionPos(s, *line, 0);
}

// Positions inside the indexed lines (a selection set on lines read) need no more of the index.
void HostSelectionGetRange(void* host, int64_t* startLine, int64_t* startColumn, int64_t* endLine,
                           int64_t* endColumn, int32_t* isRect) {
  EditorSession* s = EditorHost::LineReadSessionOf(host);
  if (!s || !startLine || !startColumn || !endLine || !endColumn || !isRect) return;
  if (RectSelectionOf(s).shown) {
    *isRect = 1;
    *startLine = RectSelectionOf(s).anchorLine;
    *startColumn = RectSelectionOf(s).anchorColumn;
    *endLine = RectSelectionOf(s).activeLine;
    *endColumn = RectSelectionOf(s).activeColumn;
    return;
  }
  *isRect = 0;
  // In the order the selection was made: the anchor first.
  LineColumnOf(s, CaretOf(s).selectionAnchor, startLine, startColumn);
  LineColumnOf(s, CaretOf(s).selectionActive, endLine, endColumn);
}

// Positions of lines that are indexed need no more of the index (a document opened lazily).
void HostSelectionSetRange(void* host, int64_t startLine, int64_t startColumn, int64_t endLine, int64_t endColumn) {
  EditorSession* s = EditorHost::LineReadSessionOf(host);
  if (!s) return;
  CaretOf(s).selectionAnchor = LineColToSessionPos(s, startLine, startColumn);
  CaretOf(s).selectionActive = LineColToSessionPos(s, endLine, endColumn);
  CaretOf(s).hasStreamSelection = CaretOf(s).selectionAnchor != CaretOf(s).selectionActive ? 1 : 0;
  RectSelectionOf(s).shown = 0;
}

const char* HostSelectionGetText(void* host) {
  EditorSession* s = SessionOf(host);
  if (!s) return "";
  // A rectangle answers what its last copy stored; it is not rebuilt from the current one.
  if (RectSelectionOf(s).shown) return EditorHost::Answer(RectSelectionOf(s).lastCopiedText);
  const int64_t from = std::min(CaretOf(s).selectionAnchor, CaretOf(s).selectionActive);
  const int64_t to = std::max(CaretOf(s).selectionAnchor, CaretOf(s).selectionActive);
  return EditorHost::AnswerRange(s, from, to);
}

}  // namespace

void FillEditorSelectionCallbacks(QVCallbackTable& t) {
  t.selectionGetRange = HostSelectionGetRange;
  t.selectionSetRange = HostSelectionSetRange;
  t.selectionGetText = HostSelectionGetText;
}
