// The CSV benchmark dataset; see csv_bench_dataset.h.
#include "selfcheck/bench/csv_bench_dataset.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/worker_events.h"
#include "core/text/number_text.h"
#include "platform/os/fd_io.h"
#include "platform/os/file_calls.h"

namespace {

constexpr int64_t kMiB = 1048576;
// Rows gather in memory up to about this size, so the file is written in large blocks and not with
// one call per row.
constexpr size_t kFlushBytes = size_t(1) << 20;
constexpr int64_t kProgressEveryRows = 1024;

int64_t ClampColumns(int64_t columns) { return std::clamp<int64_t>(columns, 5, 512); }

// Pads to at least two digits. The callers pass 1 to 25 and 1 to 12, so the result here is exactly
// two characters.
std::string TwoDigits(int64_t v) {
  char out[8];
  std::snprintf(out, sizeof out, "%02lld", static_cast<long long>(v));
  return out;
}

}  // namespace

std::string CsvBenchDatasetHeader(int64_t columns) {
  std::string header = "ts,level,service,host,payload";
  for (int64_t c = 6; c <= ClampColumns(columns); ++c) header += ",col" + std::to_string(c);
  return header + "\r\n";
}

std::string CsvBenchDatasetRow(int64_t r, int64_t columns) {
  std::string row = "2026-01-01T00:00:00Z,";
  row += r % 17 == 0 ? "ERROR," : "INFO,";
  row += "svc" + TwoDigits(r % 25 + 1) + ",host" + TwoDigits(r % 12 + 1) + ",";
  row += r % 13 == 0 ? "\"payload,with,comma idx=" + std::to_string(r) + "\"" : "payload-" + std::to_string(r);
  const std::string rowText = std::to_string(r);
  for (int64_t c = 6; c <= ClampColumns(columns); ++c) row += ",v" + rowText + "_" + std::to_string(c);
  return row + "\r\n";
}

int GenerateCsvBenchDataset(const std::string& path, int64_t sizeMb, int64_t columns) {
  const int64_t target = std::max<int64_t>(1, sizeMb) * kMiB;
  const int fd = Platform_Files::FileOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  std::string buffer = CsvBenchDatasetHeader(columns);
  // Counts the bytes generated, including those still in the buffer, so both the stop test and the
  // percentage run ahead of what is on disk.
  int64_t written = int64_t(buffer.size());
  bool ok = true;
  for (int64_t r = 1; written < target && ok; ++r) {
    const std::string row = CsvBenchDatasetRow(r, columns);
    buffer += row;
    written += int64_t(row.size());
    // The test comes after the row is appended, so a block can exceed the limit by part of a row
    // and ends on a row boundary.
    if (buffer.size() >= kFlushBytes) {
      ok = Platform_Files::WriteAllBytes(fd, buffer.data(), buffer.size());
      buffer.clear();
    }
    if (r % kProgressEveryRows == 0) {
      Document_Core::ShowStatusText(u"Generating csv dataset: " + FormatIntU16(written * 100 / target) + u"%");
      DispatchPendingEvents();
    }
  }
  // Writes the rest that never reached the block size. After a failed write it is skipped, since
  // the file is going to be removed anyway.
  if (ok && !buffer.empty()) ok = Platform_Files::WriteAllBytes(fd, buffer.data(), buffer.size());
  // Some file systems report a write error only at close, so its result counts too. The descriptor
  // is closed on the failure path as well, before the unlink.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(path.c_str());
    return 0;
  }
  return 1;
}
