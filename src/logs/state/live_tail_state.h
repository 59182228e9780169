// Live Tail's per-tab record.
#pragma once

#include <cstdint>

struct SessionLiveTail {
  int64_t LiveTailEnabledState = 0;
  int64_t LiveTailFollowState = 1;
  int64_t bytesConsumed = 0;
  int64_t carried[5] = {0, 0, 0, 0, 0};  // up to 4 bytes of a split UTF-8 sequence, then their count
  int64_t crPending = 0;                // the last read ended in CR: an LF next belongs to it
  int64_t fileDevice = -1;              // the file being followed (a new inode at the path: rotation)
  int64_t fileInode = -1;
  int64_t failingSinceMs = -1;          // reads have failed since then (-1: the last one worked)
  int64_t failureShown = 0;
  // The rolling cap deleted the document's first lines: the tab holds only the end of its file,
  // so saving over that file is refused until the tab is loaded again.
  int64_t trimmed = 0;
  int watch = -1;                       // the file's change watch (platform/os/watch), -1 none
  int64_t lastPollMs = 0;
};
