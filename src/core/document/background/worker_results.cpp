// Worker result records and request stamps; see worker_results.h.
#include "core/document/background/worker_results.h"

#include "core/document/session/editor_session.h"

SessionRequestStamp StampSessionRequest(EditorSession* session) {
  SessionRequestStamp stamp;
  if (!session) return stamp;
  stamp.session = session;
  stamp.serialA = session->serials.serialA;
  stamp.serialB = session->serials.serialB;
  // Stamps taken earlier stop resolving: one with generation 4 is refused once the session holds
  // 5.
  stamp.generation = BeginSessionRequest(session);
  return stamp;
}

EditorSession* ResolveStampedSessionAnyRequest(const SessionRequestStamp& stamp) {
  // The stamped pointer may be stale, so it is looked up before any field is read. The serials
  // then reject a different session that reuses the same address.
  EditorSession* s = FindOpenSession(stamp.session);
  if (!s || s->serials.serialA != stamp.serialA || s->serials.serialB != stamp.serialB) return nullptr;
  return s;
}

EditorSession* ResolveStampedSession(const SessionRequestStamp& stamp) {
  EditorSession* s = ResolveStampedSessionAnyRequest(stamp);
  return (s && s->language.requestGeneration == stamp.generation) ? s : nullptr;
}

int FreeWorkerResult(WorkerResult* record) {
  delete record;
  return 0;
}
