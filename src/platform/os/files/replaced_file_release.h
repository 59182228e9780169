// The file a replacement will rename over, held open across the rename: the rename then only
// swaps names, and the old file's blocks are freed (some 0.3 s for 650 MB already on disk) when
// the hold is let go, on a thread of its own while the caller goes on with other work. Nothing
// of the old file is changed; the rename and its flushes are the caller's as before.
#pragma once

#include <string>
#include <thread>

namespace Platform_Files {

class ReplacedFileRelease {
 public:
  ReplacedFileRelease() = default;
  ReplacedFileRelease(const ReplacedFileRelease&) = delete;
  ReplacedFileRelease& operator=(const ReplacedFileRelease&) = delete;
  ~ReplacedFileRelease() { Finish(); }

  // Holds the regular file at path (a link is followed, as the replacement follows it); nothing
  // for anything else (a FIFO or device is never opened in a way that blocks).
  void Hold(const std::string& path);
  // Lets the held file go on a thread (here when no thread can be started).
  void LetGo();
  // Lets it go if still held and waits until it is gone.
  void Finish();

 private:
  int fd_ = -1;
  std::thread closer_;
};

}  // namespace Platform_Files
