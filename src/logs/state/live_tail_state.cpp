// Live Tail's record and the core's questions about it (core/document/session/live_tail_slots.h),
// answered from the tab's record. The answers are filled in when this library loads, so every
// program and test that links the live tail's state has them. A tab without a record answers as a
// new record would (not followed, the whole file), without making one.
#include "logs/state/live_tail_state.h"

#include <algorithm>
#include <iterator>

#include "core/document/session/live_tail_slots.h"
#include "platform/os/watch/file_watch.h"

void SessionLiveTail::OnSessionEvent(EditorSession* /*session*/, SessionFeatureEvent event) {
  if (event != SessionFeatureEvent::kSessionClosing) return;
  Platform_Files::CloseFileWatch(watch);
  watch = -1;
}

void ClearLiveTailState(EditorSession* s, int keepTrimmed) {
  if (!s) return;
  SessionLiveTail& t = LiveTailOf(s);
  Platform_Files::CloseFileWatch(t.watch);
  const int64_t trimmed = keepTrimmed ? t.trimmed : 0;
  t = SessionLiveTail{};
  t.trimmed = trimmed;
}

namespace {

int Following(EditorSession* s) {
  const SessionLiveTail* t = LiveTailOf.Find(s);
  return t && t->LiveTailEnabledState ? 1 : 0;
}

int HoldsOnlyFileEnd(EditorSession* s) {
  const SessionLiveTail* t = LiveTailOf.Find(s);
  return t && t->trimmed ? 1 : 0;
}

void HeldWholeFile(EditorSession* s) {
  if (SessionLiveTail* t = LiveTailOf.Find(s)) t->trimmed = 0;
}

void DropCarriedBytes(EditorSession* s) {
  if (SessionLiveTail* t = LiveTailOf.Find(s)) std::fill(std::begin(t->carried), std::end(t->carried), 0);
}

int FillLiveTailSlots() {
  LiveTailSlots& slots = G_LiveTailSlots;
  slots.following = Following;
  slots.holdsOnlyFileEnd = HoldsOnlyFileEnd;
  slots.heldWholeFile = HeldWholeFile;
  slots.stop = ClearLiveTailState;
  slots.dropCarriedBytes = DropCarriedBytes;
  return 1;
}

[[maybe_unused]] const int kLiveTailSlotsFilled = FillLiveTailSlots();

}  // namespace
