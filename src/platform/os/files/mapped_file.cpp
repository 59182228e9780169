// Read-only mappings and the SIGBUS guard; see mapped_file.h.
#include "platform/os/files/mapped_file.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/os/files/file_calls.h"
#include "platform/os/files/file_probe.h"

namespace Platform_Files {
namespace {

// The innermost active guard of this thread; null when none.
thread_local sigjmp_buf* t_guard = nullptr;
std::atomic<int64_t> g_guardFaults{0};  // guarded reads a fault cut short
struct sigaction g_previousBus {};
std::once_flag g_installOnce;

void OnBus(int sig, siginfo_t* info, void* uctx) {
  if (t_guard) siglongjmp(*t_guard, 1);
  // Not one of ours: behave as if we were never installed.
  if (g_previousBus.sa_flags & SA_SIGINFO) {
    if (g_previousBus.sa_sigaction) {
      g_previousBus.sa_sigaction(sig, info, uctx);
      return;
    }
  } else if (g_previousBus.sa_handler != SIG_DFL && g_previousBus.sa_handler != SIG_IGN &&
             g_previousBus.sa_handler) {
    g_previousBus.sa_handler(sig);
    return;
  }
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

void InstallHandler() {
  struct sigaction sa {};
  sa.sa_sigaction = OnBus;
  // SA_NODEFER: we leave the handler with siglongjmp without restoring the mask, so SIGBUS must
  // not stay blocked afterwards.
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &g_previousBus);
}

int64_t FileSize(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return int64_t(st.st_size);
}

int MapCurrentSize(MappedFileView& view) {
  const int64_t size = FileSize(view.fileHandle);
  if (size < 0) return 0;
  if (size > 0) {
    void* p = FileMapToRead(view.fileHandle, size_t(size));
    if (p == MAP_FAILED) return 0;
    view.viewAddress = static_cast<const unsigned char*>(p);
    view.mappingHandle = 1;
  }
  view.size = size;
  return 1;
}

constexpr int64_t kCopyHandle = 2;  // mappingHandle of a view that holds a copy in memory

void DropView(MappedFileView& view) {
  if (view.mappingHandle == kCopyHandle) delete[] view.viewAddress;
  else if (view.viewAddress) munmap(const_cast<unsigned char*>(view.viewAddress), size_t(view.size));
  view.viewAddress = nullptr;
  view.mappingHandle = 0;
  view.size = 0;
}

// Room for a copy of `size` bytes, held by the view (DropView frees it); null when there is none.
unsigned char* HoldCopy(MappedFileView& view, int64_t size) {
  auto* bytes = new (std::nothrow) unsigned char[size_t(size)];
  if (!bytes) return nullptr;
  view.viewAddress = bytes;
  view.mappingHandle = kCopyHandle;
  view.size = size;
  return bytes;
}

// Reads the whole file (at most `size` bytes: it may have shrunk) into a copy of its own.
int CopyCurrentBytes(MappedFileView& view, int64_t size) {
  if (size <= 0) return 1;
  unsigned char* const bytes = HoldCopy(view, size);
  if (!bytes) return 0;
  int64_t got = 0;
  while (got < size) {
    const ssize_t n = pread(view.fileHandle, bytes + got, size_t(size - got), off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      DropView(view);
      return 0;
    }
    if (n == 0) break;
    got += n;
  }
  view.size = got;
  return 1;
}

// O_NONBLOCK: a FIFO or device must not hang the open; it is refused by the view (not a regular file).
int OpenForView(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

}  // namespace

int MapOrCopyOpenFile(int fd, MappedFileView& view, int64_t copyBytes) {
  view = MappedFileView{};
  if (fd < 0) return 0;
  std::call_once(g_installOnce, InstallHandler);
  struct stat st {};
  view.fileHandle = fd;
  // Folders, devices and pipes are not files to map.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !(int64_t(st.st_size) <= copyBytes ? CopyCurrentBytes(view, int64_t(st.st_size)) : MapCurrentSize(view))) {
    close(fd);
    view = MappedFileView{};
    return 0;
  }
  return 1;
}

int MapOrCopyProbedFile(FileProbe& probe, MappedFileView& view, int64_t copyBytes) {
  const int fd = std::exchange(probe.fd, -1);
  const bool headIsWhole = probe.headRead && probe.regular && probe.size == int64_t(probe.head.size());
  if (fd < 0 || !headIsWhole || probe.size > copyBytes) return MapOrCopyOpenFile(fd, view, copyBytes);
  view = MappedFileView{};
  view.fileHandle = fd;
  if (probe.size > 0) {
    unsigned char* const bytes = HoldCopy(view, probe.size);
    if (!bytes) {
      close(fd);
      view = MappedFileView{};
      return 0;
    }
    std::memcpy(bytes, probe.head.data(), size_t(probe.size));
  }
  return 1;
}

int MapOrCopyFileView(const std::string& path, MappedFileView& view, int64_t copyBytes) {
  return MapOrCopyOpenFile(OpenForView(path), view, copyBytes);
}

int MapFileView(const std::string& path, MappedFileView& view) {
  return MapOrCopyOpenFile(OpenForView(path), view, -1);
}

int RemapFileView(MappedFileView& view) {
  if (view.fileHandle < 0) return 0;
  DropView(view);
  return MapCurrentSize(view);
}

int64_t ReleaseMappedPages(const MappedFileView& view, int64_t from, int64_t to) {
  if (!view.viewAddress || from >= to || view.mappingHandle == kCopyHandle) return from;
  const unsigned char* base = view.viewAddress;
  return ReleaseMappedRange(base + std::max<int64_t>(from, 0), base + std::min(to, view.size)) - base;
}

const unsigned char* ReleaseMappedRange(const unsigned char* from, const unsigned char* to) {
  static const uintptr_t page = sysconf(_SC_PAGESIZE) > 0 ? uintptr_t(sysconf(_SC_PAGESIZE)) : 4096;
  const uintptr_t first = (reinterpret_cast<uintptr_t>(from) + page - 1) / page * page;
  const uintptr_t last = reinterpret_cast<uintptr_t>(to) / page * page;
  if (!from || last <= first) return from;
  madvise(reinterpret_cast<void*>(first), size_t(last - first), MADV_DONTNEED);
  return from + (last - reinterpret_cast<uintptr_t>(from));
}

void ReleaseMappedPageAt(const unsigned char* at) {
  static const uintptr_t page = sysconf(_SC_PAGESIZE) > 0 ? uintptr_t(sysconf(_SC_PAGESIZE)) : 4096;
  if (at) madvise(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) / page * page), size_t(page), MADV_DONTNEED);
}

int DuplicateFileView(const MappedFileView& from, MappedFileView& to) {
  to = MappedFileView{};
  if (from.fileHandle < 0) return 0;
  const int fd = dup(from.fileHandle);
  if (fd < 0) return 0;
  to.fileHandle = fd;
  if (!MapCurrentSize(to) || to.size < from.size) {
    UnmapFileView(to);
    return 0;
  }
  return 1;
}

void UnmapFileView(MappedFileView& view) {
  DropView(view);
  if (view.fileHandle >= 0) close(view.fileHandle);
  view = MappedFileView{};
}

bool RunGuardedMappedRead(void (*fn)(void*), void* ctx) {
  std::call_once(g_installOnce, InstallHandler);
  sigjmp_buf here;
  sigjmp_buf* outer = t_guard;
  if (sigsetjmp(here, 0) != 0) {
    t_guard = outer;
    g_guardFaults.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  t_guard = &here;
  fn(ctx);
  t_guard = outer;
  return true;
}

int64_t GuardedReadFaultCount() { return g_guardFaults.load(std::memory_order_relaxed); }

void InstallBusHandlerBehindGuard(const struct sigaction& action) {
  std::call_once(g_installOnce, InstallHandler);
  // The guard stays the installed handler; what it passes on is now `action`.
  g_previousBus = action;
}

bool CopyMappedBytes(void* dst, const unsigned char* src, int64_t n) {
  if (n <= 0) return true;
  struct Copy {
    void* d;
    const unsigned char* s;
    int64_t n;
  } c{dst, src, n};
  return RunGuardedMappedRead([](void* p) {
    auto* c = static_cast<Copy*>(p);
    std::memcpy(c->d, c->s, size_t(c->n));
  }, &c);
}

}  // namespace Platform_Files
