// Per-tab records that features own, kept by the session without the core knowing their types.
//
// A feature declares its record as a struct derived from SessionFeatureState, in its own folder,
// and reaches it through one typed accessor of its own, a SessionFeatureAccessor (editor_session.h)
// on SessionFeature<T>(session, name):
//
//   inline constexpr char kMouseSelectionStateName[] = "view.mouse";
//   inline constexpr SessionFeatureAccessor<SessionMouseSelection, kMouseSelectionStateName> SessionMouseOf{};
//
// The record's default member values are its reset values: a session reset assigns a fresh
// record to every record it holds (in place, so a reference to a record stays valid across a
// reset). A kind is registered under its name by the first use of its accessor; the same name
// always answers the same slot, so an accessor compiled into several libraries shares one record.
// A session makes its records of the kinds registered when it is made, and any other on first use
// (with its default values, which is what every event below leaves a record with, so a record
// made late has missed nothing). A kind whose record is large and used by few tabs says
// `kMadeWithTheSession = false`: its record is made on first use only, and FindSessionFeature
// answers null for a tab that has none (its feature answers for it without making one). The
// session frees its records with itself.
//
// Threads: resets and events run on the GUI thread; a lookup may run on a worker (a record made
// on first use is made under a lock and published once).
#pragma once


#include <array>
#include <atomic>
#include <memory>

struct EditorSession;

// What the session tells every record it holds, at the points the core reaches them.
enum class SessionFeatureEvent {
  kDocumentLoaded,     // a file's text was read into the session
  kDocumentRecovered,  // the session's text was restored from a recovery record
  // The session is being freed, its text store still there: a record stops what runs for the
  // session (a job reading its text) and frees what it owns outside itself.
  kSessionClosing,
  kSessionFreeing,     // the session is being freed (its text store is gone already)
};

struct SessionFeatureState {
  SessionFeatureState() = default;
  SessionFeatureState(const SessionFeatureState&) = default;
  SessionFeatureState(SessionFeatureState&&) = default;
  SessionFeatureState& operator=(const SessionFeatureState&) = default;
  SessionFeatureState& operator=(SessionFeatureState&&) = default;
  virtual ~SessionFeatureState() = default;
  virtual void OnSessionEvent(EditorSession* /*session*/, SessionFeatureEvent /*event*/) {}
  // Whether every session makes the record when it is made (else on first use only).
  static constexpr bool kMadeWithTheSession = true;
};

using SessionFeatureMake = SessionFeatureState* (*)();
using SessionFeatureReset = void (*)(SessionFeatureState&);

inline constexpr int kMaxSessionFeatureStates = 16;

// The slot of the kind `name` (registered with `make` and `reset` on its first call).
int RegisterSessionFeatureState(const char* name, SessionFeatureMake make, SessionFeatureReset reset,
                                bool madeWithTheSession = true);

// The records of one session, one per registered kind.
class SessionFeatureStates {
 public:
  SessionFeatureStates();
  ~SessionFeatureStates();
  SessionFeatureStates(const SessionFeatureStates&) = delete;
  SessionFeatureStates& operator=(const SessionFeatureStates&) = delete;

  SessionFeatureState& At(int slot) const {
    SessionFeatureState* state = states_[size_t(slot)].load(std::memory_order_acquire);
    return state ? *state : Make(slot);
  }
  // The record of the slot, or null while none was made (none is made here).
  SessionFeatureState* Find(int slot) const { return states_[size_t(slot)].load(std::memory_order_acquire); }
  // Every record back to its default values.
  void ResetAll();
  // Tells every record of `session` (whose records these are) of the event, in slot order.
  void Notify(EditorSession* session, SessionFeatureEvent event);

 private:
  SessionFeatureState& Make(int slot) const;
  mutable std::array<std::atomic<SessionFeatureState*>, kMaxSessionFeatureStates> states_{};
};

template <typename T>
int SessionFeatureSlot(const char* name) {
  static const int slot = RegisterSessionFeatureState(
      name, []() -> SessionFeatureState* { return new T(); },
      [](SessionFeatureState& state) { static_cast<T&>(state) = T(); }, T::kMadeWithTheSession);
  return slot;
}
