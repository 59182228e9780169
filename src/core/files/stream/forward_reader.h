// Reading a file once from front to back through one bounded buffer, a piece of whole lines at a
// time, so that a pass over a file of any size holds only the piece it works on (no mapping whose
// touched pages stay counted as the process's memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ForwardReader {
 public:
  ForwardReader() = default;
  ForwardReader(const ForwardReader&) = delete;
  ForwardReader& operator=(const ForwardReader&) = delete;
  ~ForwardReader();

  // Opens a regular file (never blocking on a FIFO or device); false when it cannot be read.
  bool Open(const std::string& path);
  // The size when opened: a read never goes past it, and a file that ends before it is an error.
  int64_t Size() const { return size_; }

  // Makes the buffer begin at file offset `pos` and hold up to `capacity` bytes from there (fewer
  // where the file ends): the bytes already held from `pos` on are kept, the rest is read.
  // False on a read error or when the file ended early (it shrank while being read).
  bool Load(int64_t pos, size_t capacity);
  const unsigned char* Data() const { return buffer_.get(); }
  int64_t Begin() const { return begin_; }
  int64_t Length() const { return length_; }
  bool ReachesEnd() const { return begin_ + length_ >= size_; }

 private:
  int fd_ = -1;
  int64_t size_ = 0;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t capacity_ = 0;
  int64_t begin_ = 0;
  int64_t length_ = 0;
};

// Where the whole lines at the start of `bytes` [0, n) end: just after the last line break there
// (LF, CR LF or a lone CR, in code units of `unit` bytes). A CR in the last unit is whole only when
// `fileEnds` (it may be the first half of a CR LF); with `fileEnds` every byte belongs to a whole
// line. 0 when no line there is whole.
int64_t WholeLinesEnd(const unsigned char* bytes, int64_t n, bool fileEnds, int unit, bool bigEndian);
