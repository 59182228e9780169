// Writeback of a growing file (see writeback_ahead.h).
#include "platform/os/files/writeback_ahead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace Platform_Files {

namespace {

constexpr int64_t kStep = int64_t(8) << 20;
constexpr auto kLook = std::chrono::milliseconds(20);

}  // namespace

void WritebackAhead::Start(int growingFd) {
  Stop();
  if (growingFd < 0) return;
  stop_ = false;
  try {
    worker_ = std::thread([this, growingFd] { Run(growingFd); });
  } catch (...) {
  }
}

void WritebackAhead::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void WritebackAhead::Run(int fd) {
  int64_t flushed = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    // The writer may have truncated the file before writing it afresh.
    if (int64_t(st.st_size) < flushed) flushed = 0;
    if (int64_t(st.st_size) - flushed >= kStep) {
      lock.unlock();  // Stop waits for the flush under way, not for the lock
      (void)::fdatasync(fd);
      lock.lock();
      flushed = int64_t(st.st_size);
      continue;  // what came meanwhile is flushed at once: the disk is kept busy
    }
    wake_.wait_for(lock, kLook, [this] { return stop_; });
  }
}

std::shared_ptr<WritebackAhead> StartWritebackAhead(int fd) {
  auto ahead = std::make_shared<WritebackAhead>();
  ahead->Start(fd);
  return ahead;
}

void StopWritebackAhead(std::shared_ptr<WritebackAhead>& ahead) {
  if (!ahead) return;
  ahead->Stop();
  ahead.reset();
}

}  // namespace Platform_Files
