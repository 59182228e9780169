// The background scan of a large log text for the lines of a level mask, for the level filter
// and the level navigation when no level index is published yet.
//
// A text of kLevelScanInlineLimit lines or more, in the active tab, whose lines are immutable
// bytes of its file (a mapped large file or an unedited mapped piece table), is read on worker
// threads (logs/index/log_index_workers.h) as a background operation of the tab (kind 12:
// its token, progress in the status line, Esc cancels). The timer step only polls; the finished
// lines go to the request's `done` in one step. Anything else is read at once by the caller.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct EditorSession;

inline constexpr int64_t kLevelScanInlineLimit = 12000;

struct LevelScanRequest {
  int64_t mask = 0;
  bool navigation = false;  // progress wording only
  // The finished lines (ascending document lines of the mask), or a canceled or failed scan.
  std::function<void(EditorSession*, std::vector<int64_t>&& lines)> done;
  std::function<void(EditorSession*)> stopped;
};

// 1 when a background scan started for the session (any earlier one is dropped first); 0 when the
// caller reads the text itself.
int StartLevelTextScan(EditorSession* session, LevelScanRequest request);
// The timer step of kind 12.
void StepLevelTextScan();
// Drops the running scan (of this session; of any with null), calling its `stopped`. 1 when one ran.
int DropLevelTextScan(EditorSession* session);
int IsLevelTextScanRunning(const EditorSession* session);
