// The tailed file's identity and watch; see live_tail_file.h.
#include "logs/tail/live_tail_file.h"

#include <sys/stat.h>

#include "core/document/session/editor_session.h"
#include "platform/os/watch/file_watch.h"
#include "logs/state/live_tail_state.h"

// Ties a tailed path to a device and inode pair and gives each session one change watch; when stat
// fails the id keeps its -1 defaults, so known() is false and the poll sees no rotation.
LiveTailFileId LiveTailFileIdOf(const std::string& path) {
  LiveTailFileId id;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return id;
  id.device = int64_t(st.st_dev);
  id.inode = int64_t(st.st_ino);
  return id;
}

void ReopenLiveTailWatch(EditorSession* s, const std::string& path) {
  if (!s) return;
  // Closed first, because the next line overwrites the session's handle to the old watch.
  Platform_Files::CloseFileWatch(LiveTailOf(s).watch);
  LiveTailOf(s).watch = Platform_Files::OpenFileWatch(path);
}

bool LiveTailWatchFired(EditorSession* s) { return s && Platform_Files::DrainFileWatch(LiveTailOf(s).watch); }
