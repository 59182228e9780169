// Being told at once when a file changes: an inotify watch on one file (written to, its
// attributes changed, moved or deleted). A reader that follows a growing file polls when the
// watch fires instead of waiting for a timer; on file systems that never report (network
// mounts) the caller keeps a slow timer as well.
#pragma once

#include <string>

namespace Platform_Files {

// A non-blocking watch descriptor on the file at `path`, or -1 (no inotify, no file).
int OpenFileWatch(const std::string& path);
// Reads every queued event without blocking; true when at least one came.
bool DrainFileWatch(int watch);
void CloseFileWatch(int watch);

}  // namespace Platform_Files
