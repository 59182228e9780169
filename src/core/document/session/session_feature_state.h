// The per-tab records that features keep in a session without the core knowing their types.
//
// A feature that has per-tab state derives its record from SessionFeatureState, claims one slot
// number when its library loads (ClaimSessionFeatureSlot) and defines the one typed accessor
// that the rest of the program reaches its record through; the accessor makes the record on its
// first use. The session resets every record with itself (in place, so references to a record
// stay valid across a reset) and releases and deletes them when it is freed. GUI thread only.
#pragma once

struct EditorSession;

inline constexpr int kSessionFeatureSlots = 4;

struct SessionFeatureState {
  SessionFeatureState() = default;
  SessionFeatureState(const SessionFeatureState&) = default;
  SessionFeatureState& operator=(const SessionFeatureState&) = default;
  virtual ~SessionFeatureState() = default;
  // Back to the values of a new record (the session was reset).
  virtual void Reset() = 0;
  // The session is being freed: what the record owns outside itself (models, jobs, gadgets) goes.
  virtual void Release(EditorSession* session) = 0;
};

// A slot number of its own for a feature's record, 0 .. kSessionFeatureSlots - 1; the program
// stops when more features claim one than there are slots.
int ClaimSessionFeatureSlot();
