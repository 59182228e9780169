// An output file that either appears whole or leaves the old file as it was.
//
// A regular file (new or existing) is written to a temp beside it (platform/os/files/file_replace.h)
// and renamed over it only when every byte was written, so an existing file keeps its contents
// on failure and an output that is also an input is read whole before it is replaced. A name
// that is a device, a FIFO or a socket (/dev/null, /dev/stdout, a named pipe) is written to
// directly: there is nothing to replace, and renaming over a device node would destroy it. A
// folder is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/files/file_replace.h"
#include "platform/os/files/writeback_ahead.h"

struct OutputFile {
  std::string path;      // as named
  int fd = -1;           // where to write; -1 until begun
  bool direct = false;   // writing straight to a device or FIFO
  int64_t written = 0;   // bytes written through OutputFileWrite
  Platform_Files::PendingReplacement pending;
  // Flushes the temp to disk while it is written, by OutputFileWrite or by a writer of its own
  // on `fd`, so that the commit's fsync of a big output finds little left to write.
  std::shared_ptr<Platform_Files::WritebackAhead> ahead;
};

// Opens the output for writing; false when it cannot be created (or names a folder).
bool OutputFileBegin(OutputFile& out, const std::string& path);
// Writes every byte; false when that failed.
bool OutputFileWrite(OutputFile& out, std::string_view bytes);
// Ends the flushing of the temp while it is written (the commit and the abort end it too): for a
// caller that closes the temp's descriptor itself.
void OutputFileStopFlushing(OutputFile& out);
// Puts the written file in place (closes a direct output). With `written` false (an earlier
// write failed) the temp is dropped instead. False when the file is not in place.
bool OutputFileCommit(OutputFile& out, bool written = true);
// Drops the output: the temp is removed, an existing file stays as it was.
void OutputFileAbort(OutputFile& out);
// Whether two paths name one file (the same device and inode); false when either is missing.
bool SameFile(const std::string& a, const std::string& b);
