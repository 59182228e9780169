// Viewport cache invalidation and dirty rows; see viewport_cache.h.
#include "view/paint/viewport_cache.h"

#include <algorithm>
#include <utility>

#include "core/document/session/editor_session.h"
#include "view/paint/session_viewport.h"

// Drops cached line texts and keeps the dirty rows as one inclusive range, with -1 at both ends
// for none.
void InvalidateViewportCache(EditorSession* s) {
  if (!s) return;
  SessionViewport& v = SessionViewportOf(s);
  v.ViewportCache.clear();
  v.windowStart = -1;
  v.windowSize = 0;
  v.cacheRevision = s->serials.textRevision;
  v.firstDirtyRow = -1;
  v.lastDirtyRow = -1;
}

void InvalidateLineCacheRange(EditorSession* s, int64_t first, int64_t last) {
  if (!s) return;
  if (first > last) std::swap(first, last);
  if (last < 0) return;
  first = std::max<int64_t>(first, 0);
  auto& cache = SessionViewportOf(s).ViewportCache;
  // The upper_bound makes last inclusive: 3 to 5 erases keys 3, 4 and 5, and lines not cached are
  // passed over.
  cache.erase(cache.lower_bound(first), cache.upper_bound(last));
}

void MarkRowsDirty(EditorSession* s, int64_t first, int64_t last) {
  if (!s) return;
  if (first > last) std::swap(first, last);
  first = std::max<int64_t>(first, 0);
  last = std::max<int64_t>(last, 0);
  SessionViewport& v = SessionViewportOf(s);
  // An empty range takes the new bound as it is, since a minimum with -1 would stay -1. Rows 4 to
  // 6 widened by 9 to 8 become 4 to 9.
  v.firstDirtyRow = v.firstDirtyRow < 0 ? first : std::min(v.firstDirtyRow, first);
  v.lastDirtyRow = v.lastDirtyRow < 0 ? last : std::max(v.lastDirtyRow, last);
}
