// Files of the public commands: where a command's input and output paths come from, the size of
// an input, and writing an output file so that a failure leaves the old file as it was (the
// output file itself is core/files/output_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "core/files/output_file.h"

// InputPath, else FilePath, else OpenPath.
std::string CliInputPath(const CliOptions& options);

// The size of a regular file; -1 for a missing path and for anything else (a folder, a FIFO, a
// device), which the commands refuse like a missing file rather than open.
int64_t CliRegularFileSize(const std::string& path);

// The input file of a command that reads a file or, for "-", a copy of standard input that goes
// away with this record (or earlier, through Drop).
struct CliInputFile {
  std::string path;
  std::string stdinCopy;
  void Drop();
  ~CliInputFile() { Drop(); }
};
// The input of the options (CliInputPath) checked the common way: missing (exit 2), standard
// input that cannot be copied (1, `stdinFailure`), not a regular file (1, "Input file not found:
// " + path) or an archive (1). Answers 0 with `input` ready, else the code, already reported.
int CliOpenInput(const CliOptions& options, std::string_view word, const std::string& stdinFailure,
                 CliInputFile& input);

using CliOutputFile = OutputFile;

// Opens the output; "" on success, else "Failed to create output file: " + path.
std::string CliOutputBegin(CliOutputFile& out, const std::string& path);
// Puts the written file in place; "" on success, else "Failed to write output file: " + path
// (the temp is then gone and the old file untouched). `written` false reports the failure of an
// earlier write the same way.
std::string CliOutputCommit(CliOutputFile& out, bool written = true);
inline void CliOutputAbort(CliOutputFile& out) { OutputFileAbort(out); }

// The data a command writes, gathered in one buffer and handed on in blocks: to an open output
// file, or (fd -1) to standard output through CliWriteData. Once a write failed nothing more is
// written; `state` tells why.
struct CliDataSink {
  int fd = -1;
  // Set: the output file `fd` belongs to, written through OutputFileWrite (its disk writeback
  // starts as it grows, so the commit's flush of a big output is short).
  CliOutputFile* output = nullptr;
  std::string buffer;
  int64_t block = 262144;
  int state = 1;  // 1 fine; 0 standard output's reader went away; -1 a write failed
  bool discard = false;  // counted elsewhere, written nowhere
  bool Append(const char* data, size_t n) {
    if (state != 1) return false;
    if (discard) return true;
    buffer.append(data, n);
    return buffer.size() < size_t(block) || Flush();
  }
  bool Flush();
};
