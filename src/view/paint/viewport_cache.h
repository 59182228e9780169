// The session's viewport line cache (the display texts of the rows on screen, keyed by line)
// and its dirty row range, which the next canvas repaint paints.
#pragma once

#include <cstdint>

struct EditorSession;

// Empties the cache: no lines, no cached top line (-1) or row count, the current revision, no
// dirty rows. Nothing without a session.
void InvalidateViewportCache(EditorSession* session);
// Drops the cached lines first .. last (swapped when reversed; nothing when last < 0; a negative
// first counts as 0).
void InvalidateLineCacheRange(EditorSession* session, int64_t first, int64_t last);
// Widens the session's dirty display-row range to hold first .. last.
void MarkRowsDirty(EditorSession* session, int64_t first, int64_t last);
