// Report lines to standard output, with an in-process capture for tests.
#include "cli/console/cli_console.h"

#include <cerrno>
#include <unistd.h>

namespace {

CliOutputCapture* g_capture = nullptr;

// Writes everything it can; a closed or broken descriptor ends the attempt (1 all written, 0 a
// closed pipe, -1 another failure).
int g_stdoutError = 0;  // the first failure of a write to standard output, 0 while none

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return 0;
    if (n <= 0) {
      if (fd == STDOUT_FILENO && g_stdoutError == 0) g_stdoutError = n < 0 ? errno : ENOSPC;
      return -1;
    }
    bytes.remove_prefix(size_t(n));
  }
  return 1;
}

}  // namespace

CliOutputCapture::CliOutputCapture() : previous(g_capture) { g_capture = this; }
CliOutputCapture::~CliOutputCapture() { g_capture = previous; }

std::string CliConsoleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void CliPrintText(std::string_view text) {
  const std::string out = CliConsoleText(text);
  if (g_capture) g_capture->lines += out;
  else WriteAll(STDOUT_FILENO, out);
}

void CliPrintLine(std::string_view text) {
  std::string out = CliConsoleText(text);
  out.push_back('\n');
  if (g_capture) g_capture->lines += out;
  else WriteAll(STDOUT_FILENO, out);
}

int CliWriteData(std::string_view bytes) {
  if (g_capture) {
    g_capture->data.append(bytes);
    return 1;
  }
  return WriteAll(STDOUT_FILENO, bytes);
}

void CliPrintError(std::string_view text) {
  std::string out = CliConsoleText(text);
  out.push_back('\n');
  if (g_capture) g_capture->errors += out;
  else WriteAll(STDERR_FILENO, out);
}

int CliStdoutError() { return g_stdoutError; }
void CliResetStdoutError() { g_stdoutError = 0; }
