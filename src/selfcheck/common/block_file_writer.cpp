// Generated files written in blocks; see block_file_writer.h.
#include "selfcheck/common/block_file_writer.h"

#include <unistd.h>

#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"

namespace {

// Gathers text in memory and writes it out once 1 MiB is reached; after a failed write later text
// is dropped, and Close reports the failure.
constexpr size_t kBlockBytes = size_t(1) << 20;

}  // namespace

BlockFileWriter::BlockFileWriter(const std::string& path, int flags, unsigned mode)
    : path_(path), fd_(Platform_Files::FileOpen(path.c_str(), flags, mode)) {
  buffer_.reserve(kBlockBytes + 256);
}

void BlockFileWriter::Add(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kBlockBytes) Flush();
}

void BlockFileWriter::Flush() {
  if (fd_ >= 0 && ok_ && !buffer_.empty()) ok_ = Platform_Files::WriteAllBytes(fd_, buffer_.data(), buffer_.size());
  // Cleared even when nothing was written, so the buffer does not keep growing after a failure.
  buffer_.clear();
}

bool BlockFileWriter::Close() {
  // The destructor closes too; a repeated call returns the first answer.
  if (closed_) return ok_;
  closed_ = true;
  if (fd_ < 0) {
    ok_ = false;
    return false;
  }
  Flush();
  if (::close(fd_) != 0) ok_ = false;
  fd_ = -1;
  if (!ok_) ::unlink(path_.c_str());
  return ok_;
}
