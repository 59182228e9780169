// The line filter's record and the core's question about it (core/document/session/
// line_filter_slots.h), answered from the tab's record. The answer is filled in when this library
// loads, so every program and test that links the line filter's state has it. A tab without a
// record answers as a new record would (no filter), without making one.
#include "search/state/line_filter_state.h"

#include "core/document/session/line_filter_slots.h"

void SessionLineFilter::OnSessionEvent(EditorSession* /*session*/, SessionFeatureEvent /*event*/) {}

namespace {

int FilterOn(EditorSession* s) {
  const SessionLineFilter* f = LineFilterOf.Find(s);
  return f && f->filterAsYouType ? 1 : 0;
}

int FillLineFilterSlots() {
  G_LineFilterSlots.filterOn = FilterOn;
  return 1;
}

[[maybe_unused]] const int kLineFilterSlotsFilled = FillLineFilterSlots();

}  // namespace
