#include "tabular/session_active.h"

#include "tabular/tabular_slots.h"

int IsSessionActive(const EditorSession* session) {
  if (!session || !G_GetCurrentSessionSlot || !G_IsSameSessionSlot) return 0;
  const EditorSession* current = G_GetCurrentSessionSlot();
  if (!current) return 0;
  return G_IsSameSessionSlot(session, current) ? 1 : 0;
}
