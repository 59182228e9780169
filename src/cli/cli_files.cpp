// Input and output files of the public commands (see cli_files.h).
#include "cli/cli_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "cli/console/cli_console.h"
#include "cli/cli_public.h"
#include "core/text/encodings/text_decoding.h"
#include "platform/os/files/fd_io.h"
#include "platform/os/files/file_calls.h"

// Finds the path a command reads, checks it, and turns output failures into message texts.
// CliOpenInput takes its path from CliInputPath, copies standard input to a temporary file for
// "-", and reports a refusal itself, so its caller just passes the code on. CliDataSink gathers
// bytes into blocks; its caller has to Flush at the end, or the last partial block is lost.
std::string CliInputPath(const CliOptions& options) {
  if (!options.InputPath.empty()) return options.InputPath;
  if (!options.FilePath.empty()) return options.FilePath;
  return options.OpenPath;
}

void CliInputFile::Drop() {
  if (!stdinCopy.empty()) ::unlink(stdinCopy.c_str());
  // Clearing the name makes a second Drop do nothing, such as the destructor's after an early one.
  stdinCopy.clear();
}

int CliOpenInput(const CliOptions& options, std::string_view word, const std::string& stdinFailure,
                 CliInputFile& input) {
  input.path = CliInputPath(options);
  if (input.path.empty()) return CliReportError(options, word, 2, "Missing required input option --in <file>");
  if (input.path == "-") {
    input.stdinCopy = CliReadStdinToTemp();
    if (input.stdinCopy.empty()) return CliReportError(options, word, 1, stdinFailure);
    input.path = input.stdinCopy;
  }
  const std::string refusal = InputFileRefusal(input.path, "Input file not found: " + input.path);
  if (!refusal.empty()) {
    input.Drop();
    return CliReportError(options, word, 1, refusal);
  }
  if (CliRejectArchiveInput(word, input.path, options)) {
    input.Drop();
    return 1;
  }
  return 0;
}

int64_t CliRegularFileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

std::string CliOutputBegin(CliOutputFile& out, const std::string& path) {
  return OutputFileBegin(out, path) ? std::string() : "Failed to create output file: " + path;
}

std::string CliOutputCommit(CliOutputFile& out, bool written) {
  // Copied first, so the message does not depend on what the commit leaves in the record.
  const std::string path = out.path;
  return OutputFileCommit(out, written) ? std::string() : "Failed to write output file: " + path;
}

bool CliDataSink::Flush() {
  if (state != 1) return false;
  if (!buffer.empty()) {
    if (output) state = OutputFileWrite(*output, buffer) ? 1 : -1;
    else if (fd >= 0) state = Platform_Files::WriteAllBytes(fd, buffer.data(), buffer.size()) ? 1 : -1;
    else state = CliWriteData(buffer);
    // Cleared after a failed write too; from then on `state` stops both Append and Flush.
    buffer.clear();
  }
  return state == 1;
}
