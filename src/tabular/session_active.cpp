#include "tabular/session_active.h"

#include <cstdint>

#include "core/document/editor_session.h"
#include "tabular/tabular_slots.h"

int IsSessionActive(const EditorSession* session) {
  if (!session || !G_GetCurrentSessionSlot) return 0;
  const EditorSession* current = G_GetCurrentSessionSlot();
  if (!current) return 0;
  return IsSameSession(session, reinterpret_cast<intptr_t>(current)) ? 1 : 0;
}
