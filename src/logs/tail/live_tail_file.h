// The file a tab tails: its identity (device and inode, so a file renamed away and replaced at
// the path is noticed) and its change watch. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

struct LiveTailFileId {
  int64_t device = -1;
  int64_t inode = -1;
  bool known() const { return inode >= 0; }
};

// The identity of the file at the path now; unknown when it cannot be read.
LiveTailFileId LiveTailFileIdOf(const std::string& path);
// Watches the file at the path for the session (closing an earlier watch); without a watch the
// fallback timer alone polls.
void ReopenLiveTailWatch(EditorSession* session, const std::string& path);
// True when the session's watch reported a change since the last call.
bool LiveTailWatchFired(EditorSession* session);
