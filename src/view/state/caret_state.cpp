// The caret's record, the stream selection's ends, and the core's placements of the caret
// (core/document/session/caret_slots.h), filled when this library loads, so every program and
// test that links the record has them answered.
#include "view/state/caret_state.h"

#include <algorithm>

#include "core/document/session/caret_slots.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

int64_t CaretPos(EditorSession* s) {
  const SessionCaretState& c = CaretOf(s);
  return LineColToSessionPos(s, c.caretLine, c.caretColumn);
}

}  // namespace

int64_t GetSelectionStart(EditorSession* s) {
  if (!s) return 0;
  const SessionCaretState& c = CaretOf(s);
  // The anchor may lie after the active end, so the ends are ordered here; without a selection
  // both functions return the caret's position, an empty range.
  if (c.hasStreamSelection) return std::min(c.selectionAnchor, c.selectionActive);
  return CaretPos(s);
}

int64_t GetSelectionEnd(EditorSession* s) {
  if (!s) return 0;
  const SessionCaretState& c = CaretOf(s);
  if (c.hasStreamSelection) return std::max(c.selectionAnchor, c.selectionActive);
  return CaretPos(s);
}

namespace {

CaretPlacement Placement(const EditorSession* s) {
  const SessionCaretState& c = CaretOf(s);
  const SessionPaneState& panes = PaneStateOf(s);
  return {c.caretLine, c.caretColumn, panes.TopLineValue, panes.firstColumnPane0};
}

// A negative top line, first column or caret line leaves that value as it is; the caret column is
// taken only along with a caret line. The flags come last because they work from the caret just
// placed.
void Place(EditorSession* s, const CaretPlacement& p, int flags) {
  SessionCaretState& c = CaretOf(s);
  SessionPaneState& panes = PaneStateOf(s);
  if (p.topLine >= 0) panes.TopLineValue = p.topLine;
  if (p.firstColumn >= 0) {
    panes.firstColumnPane0 = p.firstColumn;
    panes.firstColumnPane1 = 0;
  }
  if (p.caretLine >= 0) {
    c.caretLine = p.caretLine;
    c.caretColumn = p.caretColumn;
  }
  if (flags & kCaretPlaceTopLineAThirdAbove)
    panes.TopLineValue = std::max<int64_t>(0, c.caretLine - std::max<int64_t>(G_VisibleRows, 1) / 3);
  if (flags & kCaretPlaceShown) c.blinkPhase = 1;
  // Collapsing moves both ends to the caret; dropping clears only the flag and leaves the ends'
  // old values.
  if (flags & kCaretPlaceCollapsesSelection) {
    c.selectionAnchor = c.selectionActive = CaretPos(s);
    c.hasStreamSelection = 0;
  } else if (flags & kCaretPlaceDropsSelection) {
    c.hasStreamSelection = 0;
  }
}

int FillCaretSlots() {
  G_CaretSlots.placement = Placement;
  G_CaretSlots.place = Place;
  return 1;
}

// Its initializer fills the slots at load; the value itself is not read.
[[maybe_unused]] const int kCaretSlotsFilled = FillCaretSlots();

}  // namespace
