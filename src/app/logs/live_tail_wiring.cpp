// Live Tail's registration; see live_tail_wiring.h.
#include "app/logs/live_tail_wiring.h"

#include "core/document/session/editor_session.h"
#include "core/document/io/external_change.h"
#include "logs/tail/live_tail.h"
#include "view/carets/live_tail_follow.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"

// Connects Live Tail to the external-change watcher, which polls through it, and to the view,
// which drops stale rows, follows the end and redraws through three slots.
void WireLiveTail() {
  G_PollLiveTail = [](EditorSession* s, const std::string& path, int64_t size, int64_t date) {
    PollLiveTail(s, path, size, date);
  };
  G_LiveTailViewSlots.dropRowsFrom = [](EditorSession* s, int64_t line) {
    if (line <= 0) InvalidateViewportCache(s);
    else InvalidateLineCacheRange(s, line, GetSessionLineCountOrZero(s));
  };
  G_LiveTailViewSlots.followEnd = [](EditorSession* s) { FollowLiveTailEnd(s); };
  G_LiveTailViewSlots.refreshView = [](EditorSession* s) {
    UpdateScrollBars(s, 0);
    RefreshActiveEditor();
  };
}
