// The file-changing calls and their fault hook; see file_calls.h.
#include "platform/os/files/file_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_Files {
namespace {

// Wraps the system calls that change or map files, so that a test can make a chosen one fail. Each
// wrapper first asks Fails with its kind; on true it returns the failure value with errno set and
// the system call is not made, otherwise the real call runs. The hook's state is this group of
// process-wide atomics, shared by all threads, which SetFileFaultForTest resets and arms.
std::atomic<unsigned> g_kinds{kCallAny};
std::atomic<int64_t> g_nth{0};
std::atomic<int> g_error{0};
std::atomic<int64_t> g_count{0};
std::atomic<bool> g_fired{false};
std::atomic<bool> g_firedOnFolder{false};

// True when this call is the armed one: the caller then fails with errno already set.
bool Fails(unsigned kind) {
  // A call of a kind not chosen leaves before the count, so it does not shift the number of the
  // call that will fail.
  if (!(g_kinds.load(std::memory_order_relaxed) & kind)) return false;
  // fetch_add gives each concurrent call its own number, so only one can equal nth. With nth 3,
  // calls 1 and 2 pass, the third fails and the fourth passes again.
  const int64_t n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  const int64_t nth = g_nth.load(std::memory_order_relaxed);
  if (nth == 0 || n != nth) return false;
  g_fired.store(true);
  errno = g_error.load();
  return true;
}

// A sync that fails notes whether it was a folder's (what a rename needs to be durable).
int FailedSync(int fd) {
  // fstat may overwrite errno, so the injected error is saved and put back for the caller.
  const int err = errno;
  struct stat st {};
  g_firedOnFolder.store(fstat(fd, &st) == 0 && S_ISDIR(st.st_mode));
  errno = err;
  return -1;
}

}  // namespace

ssize_t FileWrite(int fd, const void* data, size_t n) { return Fails(kCallWrite) ? -1 : write(fd, data, n); }

ssize_t FilePwrite(int fd, const void* data, size_t n, off_t at) {
  return Fails(kCallWrite) ? -1 : pwrite(fd, data, n, at);
}

ssize_t FileCopyRange(int fromFd, int toFd, size_t n) {
  return Fails(kCallWrite) ? -1 : copy_file_range(fromFd, nullptr, toFd, nullptr, n, 0);
}

ssize_t FileCopyRangeFrom(int fromFd, int64_t fromAt, int toFd, size_t n) {
  // The kernel advances this local copy instead of the offset of fromFd; toFd still moves on by
  // the bytes written.
  loff_t at = fromAt;
  return Fails(kCallWrite) ? -1 : copy_file_range(fromFd, &at, toFd, nullptr, n, 0);
}

int FileClone(int toFd, int fromFd) { return Fails(kCallWrite) ? -1 : ioctl(toFd, FICLONE, fromFd); }

int FileSync(int fd) { return Fails(kCallSync) ? FailedSync(fd) : fsync(fd); }
int FileDataSync(int fd) { return Fails(kCallSync) ? -1 : fdatasync(fd); }
int FileRename(const char* from, const char* to) { return Fails(kCallRename) ? -1 : rename(from, to); }
int FileRenameNoReplace(const char* from, const char* to) {
  return Fails(kCallRename) ? -1 : renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
int FileTruncate(int fd, off_t size) { return Fails(kCallTruncate) ? -1 : ftruncate(fd, size); }
int FileTruncatePath(const char* path, off_t size) { return Fails(kCallTruncate) ? -1 : truncate(path, size); }

int FileOpen(const char* path, int flags, unsigned mode) {
  // The flag is tested first, so an open without O_CREAT is neither counted nor failed.
  if ((flags & O_CREAT) && Fails(kCallCreate)) return -1;
  return open(path, flags, mode_t(mode));
}

int FileOpenAt(int dirFd, const char* path, int flags, unsigned mode) {
  if ((flags & O_CREAT) && Fails(kCallCreate)) return -1;
  return openat(dirFd, path, flags, mode_t(mode));
}

void* FileMapToRead(int fd, size_t size) {
  return Fails(kCallMap) ? MAP_FAILED : mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
}

void SetFileFaultForTest(unsigned kinds, int64_t nth, int error) {
  // Disarmed first and armed last, so a call on another thread does not match the new number while
  // the other fields are still changing.
  g_nth.store(0);
  g_kinds.store(kinds ? kinds : kCallAny);
  g_error.store(error);
  g_fired.store(false);
  if (nth != 0) g_firedOnFolder.store(false);  // read after the sweep disarms the hook
  g_count.store(0);
  g_nth.store(nth);
}

void ClearFileFaultForTest() { SetFileFaultForTest(kCallAny, 0, 0); }
int64_t FileCallCountForTest() { return g_count.load(); }
bool FileFaultFiredForTest() { return g_fired.load(); }
bool FileFaultHitAFolderForTest() { return g_firedOnFolder.load(); }

}  // namespace Platform_Files
