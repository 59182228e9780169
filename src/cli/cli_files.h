// Files of the public commands: where a command's input and output paths come from, the size of
// an input, and writing an output file so that a failure leaves the old file as it was.
//
// Output files. A named regular file (new or existing) is written to a temp beside it and renamed
// over it only when every byte was written, so an existing file keeps its contents on failure and
// an output that is also the input is read whole before it is replaced. A name that is a device,
// a FIFO or a socket (/dev/null, /dev/stdout, a named pipe) is written to directly: there is
// nothing to replace, and renaming over a device node would destroy it. A folder is refused.
#pragma once

#include <cstdint>
#include <string>

#include "cli/cli_options.h"
#include "platform/os/file_replace.h"

// InputPath, else FilePath, else OpenPath.
std::string CliInputPath(const CliOptions& options);

// The size of a regular file; -1 for a missing path and for anything else (a folder, a FIFO, a
// device), which the commands refuse like a missing file rather than open.
int64_t CliRegularFileSize(const std::string& path);

struct CliOutputFile {
  std::string path;   // as the user named it
  int fd = -1;        // where to write; -1 until begun
  bool direct = false;  // writing straight to a device or FIFO
  Platform_Files::PendingReplacement pending;
};

// Opens the output; "" on success, else "Failed to create output file: " + path.
std::string CliOutputBegin(CliOutputFile& out, const std::string& path);
// Puts the written file in place (closes a direct output); "" on success, else
// "Failed to write output file: " + path (the temp is then gone and the old file untouched).
// `written` false reports the failure of an earlier write the same way.
std::string CliOutputCommit(CliOutputFile& out, bool written = true);
// Drops the output: the temp is removed, an existing file stays as it was.
void CliOutputAbort(CliOutputFile& out);
