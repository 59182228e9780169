// The session side of the mapped large-file view: opening a file into a tab as a mapped view with
// a background line index (Document End, which waits for that index, is the view's:
// view/state/document_end.h). GUI thread only (the indexing thread only posts events).
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

// Opens `path` into the session as a read-only mapped view with a background line index.
// 1 on success; 0 for a null session, an empty path or a file that cannot be mapped (the
// session's document is then as it was, apart from the large file it had open before).
int OpenLargeFileInSession(EditorSession* session, const std::string& path, int64_t encoding);

