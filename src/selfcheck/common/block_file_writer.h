// A generated file (benchmark datasets and their stand-ins) written in blocks of about 1 MiB of
// whole lines. Anything that fails — the create, a write, the close — makes Close() false and
// removes the file, so a half-written dataset never stays behind to be measured.
#pragma once

#include <fcntl.h>

#include <string>
#include <string_view>

class BlockFileWriter {
 public:
  // The flags of the create: by default a new file or an emptied one, 0644.
  explicit BlockFileWriter(const std::string& path, int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                           unsigned mode = 0644);
  BlockFileWriter(const BlockFileWriter&) = delete;
  BlockFileWriter& operator=(const BlockFileWriter&) = delete;
  ~BlockFileWriter() { Close(); }

  bool IsOpen() const { return fd_ >= 0; }
  bool Ok() const { return fd_ >= 0 && ok_; }
  void Add(std::string_view text);
  // True when every byte reached the file and it closed; false (and no file) otherwise.
  bool Close();

 private:
  void Flush();
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  bool ok_ = true;
  bool closed_ = false;
};
