// Disk writeback of a file another writer fills (the analytical engine writing its result into
// our temp), started as the file grows, so that the fsync before its rename finds most of the
// work done. The old file the temp will replace has its cached pages dropped meanwhile: freeing
// them at the rename is otherwise what makes replacing a big file slow. Both run on a worker
// while the writer works; the file's contents and flushes are untouched.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Platform_Files {

class WritebackAhead {
 public:
  WritebackAhead() = default;
  WritebackAhead(const WritebackAhead&) = delete;
  WritebackAhead& operator=(const WritebackAhead&) = delete;
  ~WritebackAhead() { Stop(); }

  // growingFd stays open until Stop returns; replacedPath may be "" (nothing replaced). Without a
  // thread it does nothing: the later fsync does all the work, as it would anyway.
  void Start(int growingFd, const std::string& replacedPath);
  // Waits for the worker; the writeback already started goes on in the system.
  void Stop();

 private:
  void Run(int fd, const std::string& replacedPath);

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace Platform_Files
