// The resident-set figure is read from /proc/self/statm on every call: it is one small read and
// needs no state, so any thread may ask.
#include "platform/os/process/process_memory.h"

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>

// The executables link mimalloc (libraries and tests may not): its calls are weak, so they are
// there exactly when it is.
#if __has_include(<mimalloc.h>)
#include <mimalloc.h>
#pragma weak mi_collect
#pragma weak mi_option_get
#pragma weak mi_option_set
#define QUORVEX_MIMALLOC_HEADER 1
#else
#define QUORVEX_MIMALLOC_HEADER 0
#endif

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

int64_t AnonymousBytesFromStatus(const char* text) {
  if (!text) return -1;
  const char* key = "RssAnon:";
  for (const char* line = text; line && *line;) {
    if (std::strncmp(line, key, std::strlen(key)) == 0) {
      const char* p = line + std::strlen(key);
      int64_t kb = 0;
      if (!ReadField(p, kb) || kb > INT64_MAX / 1024) return -1;
      return kb * 1024;
    }
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return -1;
}

int64_t GetProcessAnonymousMemory() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 65536) break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  return AnonymousBytesFromStatus(text.c_str());
}

void ReturnFreedMemory(void (*others)()) {
  // One at a time: two threads trimming glibc's arenas at once crash in malloc_trim, and the
  // collect's option swap is not meant to interleave.
  static std::mutex one;
  std::lock_guard<std::mutex> hold(one);
#if QUORVEX_MIMALLOC_HEADER
  // mimalloc gives freed pages back after a delay; for this collect, at once.
  if (&mi_collect && &mi_option_get && &mi_option_set) {
    const long delay = mi_option_get(mi_option_decommit_delay);
    mi_option_set(mi_option_decommit_delay, 0);
    if (others) others();
    mi_collect(true);
    mi_option_set(mi_option_decommit_delay, delay);
  } else if (others) {
    others();
  }
#else
  if (others) others();
#endif
  ::malloc_trim(0);
}

ImmediateDecommit::ImmediateDecommit() {
#if QUORVEX_MIMALLOC_HEADER
  if (&mi_option_get && &mi_option_set) {
    saved_ = mi_option_get(mi_option_decommit_delay);
    mi_option_set(mi_option_decommit_delay, 0);
  }
#endif
}

ImmediateDecommit::~ImmediateDecommit() {
#if QUORVEX_MIMALLOC_HEADER
  if (saved_ >= 0 && &mi_option_set) mi_option_set(mi_option_decommit_delay, saved_);
#endif
}

void ReturnThreadFreedMemory() {
#if QUORVEX_MIMALLOC_HEADER
  if (&mi_collect) mi_collect(true);
#endif
}

int64_t CurrentThreadId() { return static_cast<int64_t>(::syscall(SYS_gettid)); }

}  // namespace Platform_Process
