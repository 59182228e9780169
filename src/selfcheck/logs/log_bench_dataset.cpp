// The log benchmark dataset; see log_bench_dataset.h.
#include "selfcheck/logs/log_bench_dataset.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/document/document_hooks.h"
#include "core/document/background/worker_events.h"
#include "core/text/number_text.h"
#include "platform/os/files/file_calls.h"
#include "selfcheck/common/block_file_writer.h"

namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kProgressEveryLines = 2048;

// The line's bytes with its CR LF.
size_t FormatLine(int64_t n, char* out, size_t room) {
  const bool error = n % 40 == 0;
  // The result is the full length without the ending zero. Even a 19-digit id gives at most 95
  // bytes, so the callers' 160-byte buffers hold the line whole.
  const int written = std::snprintf(out, room, "2026-01-01T00:00:00Z %s id=%08lld payload=alpha beta gamma delta\r\n",
                                    error ? "ERROR token=NEEDLE" : "INFO token=none", static_cast<long long>(n));
  return written > 0 ? size_t(written) : 0;
}

// The length of line n without formatting it: the id has eight digits or more.
int64_t LineLength(int64_t n) {
  int64_t digits = 1;
  for (int64_t v = n; v >= 10; v /= 10) ++digits;
  return 81 + (n % 40 == 0 ? 3 : 0) + std::max<int64_t>(0, digits - 8);
}

}  // namespace

std::string LogBenchDatasetLine(int64_t n) {
  char line[160];
  return std::string(line, FormatLine(n, line, sizeof line));
}

int64_t LogBenchDatasetBytes(int64_t sizeMb, int64_t* lineCount) {
  const int64_t target = (sizeMb < 1 ? 1 : sizeMb) * kMiB;
  int64_t bytes = 0, n = 0;
  while (bytes < target) bytes += LineLength(++n);
  if (lineCount) *lineCount = n;
  return bytes;
}

bool IsLogBenchDataset(const std::string& path, int64_t sizeMb) {
  int64_t lines = 0;
  const int64_t bytes = LogBenchDatasetBytes(sizeMb, &lines);
  const int fd = Platform_Files::FileOpen(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const std::string first = LogBenchDatasetLine(1), last = LogBenchDatasetLine(lines);
  std::string head(first.size(), '\0'), tail(last.size(), '\0');
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // The size is compared first, so the reads run only on a file of the exact length, where the
  // last line's offset is known. pread ignores the position lseek left behind.
  const bool ok = size == bytes && ::pread(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                  ::pread(fd, tail.data(), tail.size(), off_t(bytes - int64_t(tail.size()))) == ssize_t(tail.size());
  ::close(fd);
  return ok && head == first && tail == last;
}

int GenerateLogBenchDataset(const std::string& path, int64_t sizeMb) {
  const int64_t target = (sizeMb < 1 ? 1 : sizeMb) * kMiB;
  BlockFileWriter file(path);
  if (!file.IsOpen()) return 0;
  int64_t written = 0;
  char line[160];
  // Tested before a line is written, so the last line stays whole. LogBenchDatasetBytes must stop
  // by the same rule, or IsLogBenchDataset would reject the file made here.
  for (int64_t n = 1; written < target && file.Ok(); ++n) {
    const size_t length = FormatLine(n, line, sizeof line);
    file.Add(std::string_view(line, length));
    written += int64_t(length);
    if (n % kProgressEveryLines == 0) {
      Document_Core::ShowStatusText(u"Generating log dataset: " + FormatIntU16(written * 100 / target) + u"%");
      DispatchPendingEvents();
    }
  }
  // Closing decides the result, also when the loop ended early on a failed write.
  return file.Close() ? 1 : 0;
}
