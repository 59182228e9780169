// The memory budget of a session's background log indexes (the level, time and template indexes
// of the log tools): set from the document's size when it opens, drawn on by every index job
// before it keeps more memory, given back when an index is dropped. Thread-safe: each call holds
// the session's index mutex.
#pragma once

#include <cstdint>

struct EditorSession;

// budget = round(max(bytes, 0) x 0.08), within 8 MiB .. 256 MiB.
void SetIndexMemoryBudget(EditorSession* session, int64_t byteSize);
// 1 when the bytes fit the budget and were counted as in use.
int ReserveIndexMemory(EditorSession* session, int64_t bytes);
// Gives reserved bytes back; the count in use never falls below 0.
void ReleaseIndexMemory(EditorSession* session, int64_t bytes);
