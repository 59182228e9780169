// The session side of the mapped large-file view: opening a file into a tab as a mapped view,
// the Document End command (which waits for the background index when it has not finished),
// and the wiring of the indexing thread's events into the worker-event handler.
//
// Flow of a Document End before the index is complete:
//
//   MoveCaretToDocumentEnd --(index incomplete)--> pending flag + "Indexing file... 0%"
//        ^                                                  |
//        |                      indexing thread ... 0x1000d (done)
//        +---- worker-event handler (active session only) <-+
//
// GUI thread only (the indexing thread only posts events).
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// Opens `path` into the session as a read-only mapped view with a background line index.
// 1 on success; 0 for a null session, an empty path or a file that cannot be mapped (the
// session's document is then as it was, apart from the large file it had open before).
int OpenLargeFileInSession(EditorSession* session, const std::string& path, int64_t encoding);

// The Document End command on the active session; see the flow above.
void MoveCaretToDocumentEnd(bool extendSelection);

