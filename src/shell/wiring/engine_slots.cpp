// The engines' slots; see engine_slots.h.
#include "shell/wiring/engine_slots.h"

#include "core/document/app_helpers.h"
#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/background/worker_events.h"
#include "tabular/tabular_slots.h"

// Hands the session's line reader and line counter to the NDJSON code, which then reads document
// lines through these two functions.
void FillEngineSlots() {
  SetNdjsonLineHooks(GetSessionLine, GetSessionLineCount);
}
