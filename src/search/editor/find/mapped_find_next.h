// Find Next and Find Previous in a mapped large file whose bytes are still the file's (no edit
// waits to be written): the search runs on a worker over a mapping of its own, from the caret's
// offset, while the window keeps painting and taking keys. It is a background operation of kind 2:
// the status line says "Finding <text> N%" and the 16 ms step polls the worker. Esc ends it; any
// other key in the editor (a new search, a jump) or a new search from the find bar replaces it, and
// another tab shown ends it. A caret put elsewhere meanwhile drops its answer. A hit is selected as
// the window thread's search selects it (SelectFoundMatch: a hit past the index's reach waits for
// the index); none shows the window thread's "no matches" message.
//
// The worker answers as the line search of read-only sessions (search/editor/filter/find_in_lines.h)
// does for a plain text whose bytes can be searched: the same occurrences in the bytes, the same
// line matches (match case, whole word), the same positions (a line's start byte plus the UTF-16
// column), wrapping round as it does; where a line it reads holds a CR alone (which may end a line
// of the view) the window thread's search answers instead. Other searches (a regular expression, a scope, a filtered
// view, a text the bytes cannot answer for) stay on the window thread. GUI thread only, but for
// the worker itself.
#pragma once

#include <atomic>
#include <cstdint>

struct EditorSession;

// Starts the search when the session and its find settings allow it: true then (the answer comes
// later), false when the caller searches on the window thread.
bool StartMappedFindNext(EditorSession* session, int direction, int64_t fromPos, int wrap);
// The 16 ms step: the progress, and once the worker is done its answer.
void MappedFindNextStep(EditorSession* activeSession);
// Ends a running search without its answer (Esc, a new search).
void CancelMappedFindNext();
bool IsMappedFindNextRunning();

// Tests hold the worker before it reads a byte (1), to see the window while it searches.
inline std::atomic<int> G_MappedFindNextHeld{0};
