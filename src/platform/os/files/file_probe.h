// The one look at a file that every document open starts with.
//
// OpenFileProbe opens the path once (O_RDONLY | O_NONBLOCK | O_CLOEXEC, so a FIFO, socket or
// device never blocks the caller) and fstat's the descriptor once; only a regular file keeps the
// descriptor open. ReadProbeHead then reads the first bytes once, and everything that decides
// how to open the file (compression and archive sniffing, the byte-order mark, the size
// thresholds) reads this record instead of the file. ReadProbeWhole reads the rest through the
// same descriptor. The record owns its descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform_Files {

// Enough for every signature the sniffers know (the TAR magic ends at byte 265).
inline constexpr int64_t kProbeHeadBytes = 4096;

struct FileProbe {
  int fd = -1;             // open while the file is regular; -1 otherwise
  int openError = 0;       // errno of a failed open or fstat; 0 when it opened
  bool exists = false;     // something is at the path (it may still not open, e.g. a socket)
  bool regular = false;    // the descriptor names a regular file
  bool folder = false;     // the path names a folder
  int64_t size = -1;       // bytes when fstat ran (-1 before)
  int64_t modified = 0;    // modification time, seconds
  bool headRead = false;   // ReadProbeHead ran and succeeded
  std::string head;        // the first min(size, kProbeHeadBytes) bytes

  FileProbe() = default;
  FileProbe(const FileProbe&) = delete;
  FileProbe& operator=(const FileProbe&) = delete;
  ~FileProbe();
};

// 1 when `path` is a regular file, open in `probe`; else 0 with exists, folder, regular and
// openError telling why (only a failed open stats the path, to tell a socket from nothing).
int OpenFileProbe(const std::string& path, FileProbe& probe);
// Reads the first bytes (once; a second call changes nothing). 1 when they were read whole.
int ReadProbeHead(FileProbe& probe);
// The whole file as fstat saw it: the head already read, the rest read through the descriptor.
// false when the file ended early or a read failed (`bytes` is then unusable).
bool ReadProbeWhole(FileProbe& probe, std::string& bytes);

}  // namespace Platform_Files
