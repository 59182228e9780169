// Noticing that another program changed or removed the file behind the active tab.
//
// At most every 2 s the file's size and modification time are compared with the stamp taken
// when it was last loaded or saved. A change is announced once: the state the user was asked
// about is kept in the stamp's second triple (changePending, observedSize, observedDate), and
// the same state is not asked about again.
//
//   quiet (stamp valid) --file differs--> asked (second triple = that state)
//     ^                                     | Yes: reload, new stamp | No: stays asked
//     +-------------------------------------+                        v
//                                                      asked again only for another state
//
// A tab in Live Tail mode feeds the tail reader instead and stops Live Tail when its file is
// gone. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

inline constexpr int64_t kExternalCheckIntervalMs = 2000;
// Elapsed ms of the last check (0 at start); one value for the whole program.
inline int64_t G_LastExternalCheckMs = 0;

// The tail reader (log tools): appends what the file gained. Empty: nothing.
inline void (*G_PollLiveTail)(EditorSession* session, const std::string& path, int64_t size, int64_t date) = nullptr;

// Live Tail off because its file is gone, with the status "Live Tail: stopped (file unavailable).".
void StopLiveTailForMissingFile(EditorSession* session);

// `session` null means the current one. Called from the fast timer right after the autosave.
void CheckExternalFileChange(EditorSession* session);

// The fast timer's step: the recovery autosave and, right after it, the check above.
void PollExternalFileChanges();
