// The CSV benchmark dataset; see csv_bench_dataset.h.
#include "selfcheck/bench/csv/csv_bench_dataset.h"

#include <algorithm>
#include <cstdio>

#include "core/document/document_hooks.h"
#include "core/document/background/worker_events.h"
#include "core/text/number_text.h"
#include "selfcheck/common/block_file_writer.h"

namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kProgressEveryRows = 1024;

// The first five columns are fixed text in both header and row, so 5 is the floor; the loops that
// add more start at 6 and add nothing at that floor. Asking for 3 gives 5, asking for 600 gives
// 512.
int64_t ClampColumns(int64_t columns) { return std::clamp<int64_t>(columns, 5, 512); }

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
  // The quotes keep the commas inside one field, so such a row still has the same field count as
  // the header. The 13 and 17 cycles are independent: row 221 is both ERROR and quoted, with svc22
  // and host06.
  row += r % 13 == 0 ? "\"payload,with,comma idx=" + std::to_string(r) + "\"" : "payload-" + std::to_string(r);
  const std::string rowText = std::to_string(r);
  for (int64_t c = 6; c <= ClampColumns(columns); ++c) row += ",v" + rowText + "_" + std::to_string(c);
  return row + "\r\n";
}

int GenerateCsvBenchDataset(const std::string& path, int64_t sizeMb, int64_t columns) {
  const int64_t target = std::max<int64_t>(1, sizeMb) * kMiB;
  BlockFileWriter file(path);
  if (!file.IsOpen()) return 0;
  const std::string header = CsvBenchDatasetHeader(columns);
  file.Add(header);
  int64_t written = int64_t(header.size());
  // The size is tested before a row is added, so the file passes the target by less than one row.
  // A failed write ends the loop early, and Close below then decides the answer.
  for (int64_t r = 1; written < target && file.Ok(); ++r) {
    const std::string row = CsvBenchDatasetRow(r, columns);
    file.Add(row);
    written += int64_t(row.size());
    if (r % kProgressEveryRows == 0) {
      Document_Core::ShowStatusText(u"Generating csv dataset: " + FormatIntU16(written * 100 / target) + u"%");
      DispatchPendingEvents();
    }
  }
  return file.Close() ? 1 : 0;
}
