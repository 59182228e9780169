// The resident-set figure is read from /proc/self/statm on every call: it is one small read and
// needs no state, so any thread may ask.
#include "platform/os/process_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace Platform_Process {

namespace {

// Reads one unsigned decimal field; advances p. False when there is no digit.
bool ReadField(const char*& p, int64_t& out) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v > (INT64_MAX - 9) / 10) return false;
    v = v * 10 + (*p - '0');
    ++p;
  }
  out = v;
  return true;
}

}  // namespace

int64_t ResidentBytesFromStatm(const char* text, int64_t pageSize) {
  if (!text || pageSize <= 0) return -1;
  const char* p = text;
  int64_t size = 0, resident = 0;
  if (!ReadField(p, size) || !ReadField(p, resident)) return -1;
  if (resident > INT64_MAX / pageSize) return -1;
  return resident * pageSize;
}

namespace {

int64_t ResidentBytesFromFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buf[256];
  ssize_t n;
  do {
    n = ::read(fd, buf, sizeof buf - 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return -1;
  buf[n] = '\0';
  return ResidentBytesFromStatm(buf, ::sysconf(_SC_PAGESIZE));
}

}  // namespace

void TrimProcessHeap() { malloc_trim(0); }

int64_t GetProcessMemoryUsage() { return ResidentBytesFromFile("/proc/self/statm"); }

int64_t GetProcessMemoryUsageOf(int pid) {
  return ResidentBytesFromFile(("/proc/" + std::to_string(pid) + "/statm").c_str());
}

int64_t CurrentThreadId() { return static_cast<int64_t>(::syscall(SYS_gettid)); }

}  // namespace Platform_Process
