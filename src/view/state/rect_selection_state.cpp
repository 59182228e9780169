// The rectangle selection's record, its two questions, and the core's requests for its changes
// (core/document/session/rect_selection_slots.h), filled when this library loads, so every program
// and test that links the record has them answered.
#include "view/state/rect_selection_state.h"

#include <algorithm>

#include "core/document/session/rect_selection_slots.h"
#include "view/state/caret_state.h"

void SessionRectangleSelection::OnSessionEvent(EditorSession* session, SessionFeatureEvent event) {
  if (event != SessionFeatureEvent::kDocumentRecovered) return;
  shown = 0;
  anchorLine = activeLine = CaretOf(session).caretLine;
  anchorColumn = activeColumn = CaretOf(session).caretColumn;
  dragState = 0;
}

void SetSelectionActiveEnd(int64_t line, int64_t column, EditorSession* s) {
  if (!s) return;
  SessionRectangleSelection& r = RectSelectionOf(s);
  r.activeLine = line;
  r.activeColumn = column;
  r.shown = (r.activeLine != r.anchorLine || r.activeColumn != r.anchorColumn) ? 1 : 0;
  CaretOf(s).hasStreamSelection = 0;
}

int HasRectSelection(EditorSession* s) {
  if (!s) return 0;
  const SessionRectangleSelection& r = RectSelectionOf(s);
  if (!r.shown) return 0;
  return std::max(r.anchorColumn, r.activeColumn) > std::min(r.anchorColumn, r.activeColumn) ? 1 : 0;
}

void SetRectSelectionCornersAtCaret(EditorSession* s) {
  SessionRectangleSelection& r = RectSelectionOf(s);
  r.anchorLine = r.activeLine = CaretOf(s).caretLine;
  r.anchorColumn = r.activeColumn = CaretOf(s).caretColumn;
}

namespace {

void Hide(EditorSession* s) { RectSelectionOf(s).shown = 0; }

int FillRectSelectionSlots() {
  G_RectSelectionSlots.hide = Hide;
  return 1;
}

[[maybe_unused]] const int kRectSelectionSlotsFilled = FillRectSelectionSlots();

}  // namespace
