// Whole reads and writes on descriptors; see fd_io.h.
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform_Files {

// Loops around single system calls, moving the pointer, the remaining count and, in the positioned
// forms, the offset by what each call transferred. An interrupted call is repeated with nothing
// advanced. In the forms that must move every byte a zero result is a failure, since trying again
// could loop forever. Writes go through FileWrite and FilePwrite, so the fault hook sees them,
// while reads call the system directly.
bool WriteAllBytes(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = FileWrite(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool ReadAllBytes(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

bool PreadAllBytes(int fd, void* data, size_t n, off_t at) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r, n -= size_t(r), at += r;
  }
  return true;
}

// The end of the file is no error here: 64 bytes asked at offset 80 of a 100-byte file give 20.
long long PreadUpTo(int fd, void* data, size_t n, off_t at) {
  char* p = static_cast<char*>(data);
  long long got = 0;
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    p += r, n -= size_t(r), at += r, got += r;
  }
  return got;
}

bool PwriteAllBytes(int fd, const void* data, size_t n, off_t at) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = FilePwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w, n -= size_t(w), at += w;
  }
  return true;
}

void StartWriteback(int fd, off_t at, off_t n) {
  // A zero length is skipped because sync_file_range takes it to mean everything up to the end of
  // the file.
  if (n > 0) (void)sync_file_range(fd, at, n, SYNC_FILE_RANGE_WRITE);
}

}  // namespace Platform_Files
