/*
 * Looks up the current session on each call and hands its address, as an integer, to
 * IsSameSession.
 */
#include "tabular/session_active.h"

#include <cstdint>

#include "core/document/session/editor_session.h"

int IsSessionActive(const EditorSession* session) {
  if (!session) return 0;
  const EditorSession* current = GetSessionOrActive(nullptr);
  if (!current) return 0;
  return IsSameSession(session, reinterpret_cast<intptr_t>(current)) ? 1 : 0;
}
