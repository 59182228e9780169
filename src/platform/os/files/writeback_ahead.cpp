// Writeback of a growing file (see writeback_ahead.h).
#include "platform/os/files/writeback_ahead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "platform/os/files/fd_io.h"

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
  int64_t started = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, kLook, [this] { return stop_; })) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    // The writer may have truncated the file before writing it afresh.
    if (int64_t(st.st_size) < started) started = 0;
    const int64_t whole = (int64_t(st.st_size) / kStep) * kStep;
    if (whole > started) {
      StartWriteback(fd, off_t(started), off_t(whole - started));
      started = whole;
    }
  }
}

}  // namespace Platform_Files
