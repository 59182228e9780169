// The registry of per-tab feature records and a session's set of them; see session_feature_state.h.
#include "core/document/session/session_feature_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Keeps one process-wide table of record kinds, and for each session an array of records indexed
// by the same slots. Registering a name yields its slot; a session's constructor makes the records
// marked for it, and Make adds the others when first asked for. Kinds are only appended, so a slot
// stays valid for the life of the process. Registration and late making share one lock, while
// lookups, resets and events read atomics without it.
struct FeatureKind {
  const char* name = nullptr;
  SessionFeatureMake make = nullptr;
  SessionFeatureReset reset = nullptr;
  bool madeWithTheSession = true;
};

struct FeatureRegistry {
  std::mutex lock;  // guards the kinds and every session's making of a record on first use
  std::array<FeatureKind, kMaxSessionFeatureStates> kinds{};
  std::atomic<int> count{0};
};

// A function-local static is built on first call, so a kind can be registered during static
// initialisation, whatever the order.
FeatureRegistry& Registry() {
  static FeatureRegistry registry;
  return registry;
}

}  // namespace

int RegisterSessionFeatureState(const char* name, SessionFeatureMake make, SessionFeatureReset reset,
                                bool madeWithTheSession) {
  FeatureRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  const int count = r.count.load();
  // A known name keeps its first make and reset functions. The name pointer is stored, not copied,
  // so the string must outlive the registry.
  for (int i = 0; i < count; ++i)
    if (std::strcmp(r.kinds[size_t(i)].name, name) == 0) return i;
  if (count == kMaxSessionFeatureStates) {
    // A fixed table keeps lookups lock-free; running out is a build fault, found at start-up.
    std::fprintf(stderr, "Too many per-tab feature records: raise kMaxSessionFeatureStates for \"%s\".\n", name);
    std::abort();
  }
  // The entry is filled before the count is raised, since readers without the lock trust every
  // entry below the count.
  r.kinds[size_t(count)] = FeatureKind{name, make, reset, madeWithTheSession};
  r.count.store(count + 1);
  return count;
}

SessionFeatureStates::SessionFeatureStates() {
  FeatureRegistry& r = Registry();
  const int count = r.count.load();
  for (int i = 0; i < count; ++i)
    if (r.kinds[size_t(i)].madeWithTheSession) states_[size_t(i)].store(r.kinds[size_t(i)].make(), std::memory_order_release);
}

SessionFeatureStates::~SessionFeatureStates() {
  for (auto& slot : states_) delete slot.exchange(nullptr);
}

SessionFeatureState& SessionFeatureStates::Make(int slot) const {
  FeatureRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Looked up again under the lock: two threads may both have found the slot empty, and the second
  // must take the first one's record. The lock is held during make(), so a record's constructor
  // must not register a kind or make another record.
  SessionFeatureState* state = states_[size_t(slot)].load(std::memory_order_acquire);
  if (!state) {
    state = r.kinds[size_t(slot)].make();
    states_[size_t(slot)].store(state, std::memory_order_release);
  }
  return *state;
}

void SessionFeatureStates::ResetAll() {
  FeatureRegistry& r = Registry();
  const int count = r.count.load();
  // A slot without a record is skipped, as a record made later starts with default values anyway.
  for (int i = 0; i < count; ++i)
    if (SessionFeatureState* state = states_[size_t(i)].load(std::memory_order_acquire)) r.kinds[size_t(i)].reset(*state);
}

// Runs without the lock, so a handler may reach a record that has yet to be made.
void SessionFeatureStates::Notify(EditorSession* session, SessionFeatureEvent event) {
  for (auto& slot : states_)
    if (SessionFeatureState* state = slot.load(std::memory_order_acquire)) state->OnSessionEvent(session, event);
}
