// Disk writeback of a file another writer fills (the analytical engine writing its result into
// our temp), done while the file grows, so that the fsync before its rename finds the work done.
// A worker flushes the file's data (fdatasync) each time it grew by a step, and again at once
// when the next step came during a flush, so that the disk never waits for the worker: asking
// the system to start writing the new pages (sync_file_range) left half of a 650 MB result to
// the final fsync on ext4, while flushing on the worker keeps pace with the engine's writing and
// leaves almost nothing. The file's contents are untouched. The old file the temp will replace
// is left alone: asking the system to drop its cached pages would first start writing the dirty
// ones (a file just written, not yet on disk), and the rename would then wait for those writes of
// a file it throws away.
#pragma once

#include <condition_variable>
#include <memory>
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
  // Waits for the worker (at most the flush it is in).
  void Stop();

 private:
  void Run(int fd);

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

// For a record that is copied and assigned (the owner of a temp file): a worker started on fd,
// held by the record, and ended (nothing when there is none) before the record closes fd.
std::shared_ptr<WritebackAhead> StartWritebackAhead(int fd);
void StopWritebackAhead(std::shared_ptr<WritebackAhead>& ahead);

}  // namespace Platform_Files
