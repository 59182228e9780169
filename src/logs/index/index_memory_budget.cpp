// The log indexes' memory budget; see index_memory_budget.h.
#include "logs/index/index_memory_budget.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/document/session/editor_session.h"
#include "logs/levels/session_log_levels.h"

namespace {

// Keeps a per-session count of index memory in use against a budget taken from the document's
// size. Jobs reserve before they keep memory and release the same amount later; each call changes
// the shared counters under the session's index mutex, when there is one.
constexpr int64_t kIndexBudgetMost = 0x10000000;

// The session's index mutex when it has one (a session without one has no guard to take).
std::unique_lock<std::mutex> IndexLock(EditorSession* s) {
  return SessionLogLevelsOf(s).indexMutex ? std::unique_lock<std::mutex>(*SessionLogLevelsOf(s).indexMutex)
                                 : std::unique_lock<std::mutex>();
}

}  // namespace

void SetIndexMemoryBudget(EditorSession* s, int64_t byteSize) {
  if (!s) return;
  // 1,000,000,000 bytes give 80,000,000; a negative size counts as 0 and gets the lower bound.
  const int64_t budget = std::clamp<int64_t>(std::llround(double(std::max<int64_t>(byteSize, 0)) * 0.08),
                                             kLevelIndexBudgetDefault, kIndexBudgetMost);
  auto lock = IndexLock(s);
  SessionLogLevelsOf(s).indexMemoryBudget = budget;
}

int ReserveIndexMemory(EditorSession* s, int64_t bytes) {
  if (!s) return 0;
  auto lock = IndexLock(s);
  SessionLogLevels& l = SessionLogLevelsOf(s);
  // Test and addition share one lock, so two jobs cannot both take the last bytes.
  if (bytes < 0 || l.reservedIndexMemory + bytes > l.indexMemoryBudget) return 0;
  l.reservedIndexMemory += bytes;
  return 1;
}

void ReleaseIndexMemory(EditorSession* s, int64_t bytes) {
  if (!s || bytes <= 0) return;
  auto lock = IndexLock(s);
  SessionLogLevels& l = SessionLogLevelsOf(s);
  l.reservedIndexMemory = std::max<int64_t>(0, l.reservedIndexMemory - bytes);
}
