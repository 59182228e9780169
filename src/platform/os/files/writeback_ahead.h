// Disk writeback of a file another writer fills (the analytical engine writing its result into
// our temp), started as the file grows, so that the fsync before its rename finds most of the
// work done. It runs on a worker while the writer works; the file's contents and flushes are
// untouched. The old file the temp will replace is left alone: asking the system to drop its
// cached pages would first start writing the dirty ones (a file just written, not yet on disk),
// and the rename would then wait for those writes of a file it throws away.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Platform_Files {

class WritebackAhead {
 public:
  WritebackAhead() = default;
  WritebackAhead(const WritebackAhead&) = delete;
  WritebackAhead& operator=(const WritebackAhead&) = delete;
  ~WritebackAhead() { Stop(); }

  // growingFd stays open until Stop returns. Without a thread it does nothing: the later fsync
  // does all the work, as it would anyway.
  void Start(int growingFd);
  // Waits for the worker; the writeback already started goes on in the system.
  void Stop();

 private:
  void Run(int fd);

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace Platform_Files
