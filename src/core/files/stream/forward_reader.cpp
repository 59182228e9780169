// The forward reader of whole lines; see forward_reader.h.
#include "core/files/stream/forward_reader.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/regular_open.h"

ForwardReader::~ForwardReader() {
  if (fd_ >= 0) close(fd_);
}

bool ForwardReader::Open(const std::string& path) {
  fd_ = Platform_Files::OpenRegularForRead(path);
  struct stat st {};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  size_ = st.st_size;
  posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool ForwardReader::Load(int64_t pos, size_t capacity) {
  if (fd_ < 0 || pos < 0 || pos > size_) return false;
  const int64_t end = begin_ + length_;
  const size_t keep = pos >= begin_ && pos < end ? size_t(end - pos) : 0;
  capacity = std::max<size_t>({std::min<size_t>(capacity, size_t(size_ - pos)), keep, 1});
  if (capacity > capacity_) {
    std::unique_ptr<unsigned char[]> grown(new unsigned char[capacity]);  // left unset: read over at once
    if (keep) std::memcpy(grown.get(), buffer_.get() + (pos - begin_), keep);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  } else if (keep && pos > begin_) {
    std::memmove(buffer_.get(), buffer_.get() + (pos - begin_), keep);
  }
  begin_ = pos;
  length_ = int64_t(keep);
  const int64_t from = pos + length_;
  const size_t want = size_t(std::min<int64_t>(int64_t(capacity - keep), size_ - from));
  if (want == 0) return true;
  const long long got = Platform_Files::PreadUpTo(fd_, buffer_.get() + keep, want, off_t(from));
  if (got != static_cast<long long>(want)) return false;
  length_ += int64_t(want);
  return true;
}

int64_t WholeLinesEnd(const unsigned char* bytes, int64_t n, bool fileEnds, int unit, bool bigEndian) {
  if (fileEnds) return n;
  if (unit == 1) {
    for (int64_t limit = n; limit > 0;) {
      const void* lf = memrchr(bytes, '\n', size_t(limit));
      const int64_t after = lf ? static_cast<const unsigned char*>(lf) - bytes + 1 : 0;
      // Only a CR after the last LF can be a later break.
      const void* cr = memrchr(bytes + after, '\r', size_t(limit - after));
      if (!cr) return after;
      const int64_t at = static_cast<const unsigned char*>(cr) - bytes;
      if (at + 1 < n) return at + 1;  // what follows it is known: no LF, so a lone CR
      limit = at;                     // a CR at the very end waits for the next byte
    }
    return 0;
  }
  const int64_t units = n - n % 2;  // a half unit waits for its other byte
  for (int64_t i = units - 2; i >= 0; i -= 2) {
    const int u = bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    if (u == '\n' || (u == '\r' && i + 2 < units)) return i + 2;
  }
  return 0;
}
