// The engines' slots; see engine_slots.h.
#include "shell/engine_slots.h"

#include "core/app_helpers.h"
#include "core/background_op.h"
#include "core/editor_session.h"
#include "core/large_file_buffer.h"
#include "core/worker_events.h"
#include "tabular/tabular_slots.h"

// Points the function slots that the engines call through at the core's implementations, with the
// session lookup fixed to a null argument; it must run before an engine uses them.
void FillEngineSlots() {
  G_IsBackgroundOpStaleSlot = IsBackgroundOpStale;
  G_GetCurrentSessionSlot = [] { return GetSessionOrActive(nullptr); };
  G_DispatchPendingEventsSlot = [] { DispatchPendingEvents(); };
  LargeFile_Buffer::RegisterSessionSlots();
  SetNdjsonLineHooks(GetSessionLine, GetSessionLineCount);
}
