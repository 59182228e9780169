// The CSV sort benchmark mode; see csv_sort_bench.h.
#include "selfcheck/tabular/csv_sort_bench.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/os/folders.h"
#include "tabular/sort/csv_sort_bench_cases.h"

namespace {

// Only a larger file is sampled: one of exactly 3,145,728 bytes is measured whole, one byte more
// makes it a sample.
constexpr int64_t kSampleThreshold = 3145728;
constexpr int64_t kSampleMaxLines = 100000;
// A file between 3 and 8 MiB with no more than 100,000 lines never reaches a limit, so its sample
// holds all its lines and the report still says sampled=1.
constexpr int64_t kSampleMaxBytes = 8388608;
constexpr int64_t kBaselineLimit = 536870912;

// Answers -1 for an empty path, a failed stat and anything but a regular file, such as a folder. A
// link to a regular file passes, because stat follows it.
int64_t FileSizeOf(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return int64_t(st.st_size);
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone has to leave here, since substr would throw on npos. Otherwise the length
  // runs from the first to the last kept character: for " a.csv" that is 5 - 1 + 1 = 5.
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

std::string SamplePath() {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir() + "/QuorvexBench";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The folder itself is tested, not the answer of the call above, which is also false when the
  // folder already exists. An empty path tells the caller to do without a sample.
  if (!std::filesystem::is_directory(folder, ec)) return "";
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
  // A steady clock count, not the milliseconds of the time stamp; it only keeps apart the names of
  // samples made within one second.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return folder + "/csv_sort_sample_" + stamp + "_" + std::to_string(ms) + ".csv";
}

// Copies the first lines (CR LF after each) until 100,000 lines or 8 MiB; the copied count, or 0.
int64_t WriteSample(const std::string& from, const std::string& to, int64_t* bytes) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  if (!in || !out) return 0;
  int64_t lines = 0;
  *bytes = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Takes off the CR of a CR LF source, which would otherwise come out as CR CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << line << "\r\n";
    ++lines;
    *bytes += int64_t(line.size()) + 2;
    // Tested after the line is written, so the sample ends with a whole line and can run past 8
    // MiB by part of it.
    if (lines >= kSampleMaxLines || *bytes >= kSampleMaxBytes) break;
  }
  out.close();
  // Closing flushes what is still buffered, so a write error such as a full disk shows up here at
  // the latest and gives 0. A sample cut short is thus never measured.
  return out ? lines : 0;
}

void Figures(std::string& r, const char* prefix, int64_t avg, const CsvSortBenchFigures& f) {
  // The total average comes in separately because the bench calls return it, while the other
  // figures are in the struct.
  const std::string p = prefix;
  r += p + "_avg_ms=" + std::to_string(avg) + "\r\n" + p + "_p50_ms=" + std::to_string(f.p50) + "\r\n" + p +
       "_p95_ms=" + std::to_string(f.p95) + "\r\n" + p + "_collect_avg_ms=" + std::to_string(f.collectAvg) + "\r\n" +
       p + "_sort_avg_ms=" + std::to_string(f.sortAvg) + "\r\n" + p + "_apply_avg_ms=" + std::to_string(f.applyAvg) +
       "\r\n" + p + "_collect_p95_ms=" + std::to_string(f.collectP95) + "\r\n" + p +
       "_sort_p95_ms=" + std::to_string(f.sortP95) + "\r\n" + p + "_apply_p95_ms=" + std::to_string(f.applyP95) +
       "\r\n";
}

}  // namespace

int64_t RunBenchCsvSort(const std::string& rawPath, int64_t column, int64_t repeats, std::string* report) {
  std::string r;
  const std::string path = Trim(rawPath);
  const int64_t size = FileSizeOf(path);
  if (size < 0) {
    if (report) *report = "mode=bench-csv-sort\r\nstatus=FAIL\r\nerror=csv_path_missing_or_invalid";
    return 0;
  }
  // Columns count from 1 here and in the report, from 0 in the bench calls. A column of 0 becomes
  // 1 and is measured as index 0.
  column = std::max<int64_t>(1, column);
  repeats = std::max<int64_t>(1, repeats);
  std::string input = path, sample;
  int64_t inputSize = size, sampleRows = 0;
  if (size > kSampleThreshold) {
    sample = SamplePath();
    int64_t bytes = 0;
    if (!sample.empty()) sampleRows = WriteSample(path, sample, &bytes);
    const int64_t sampleSize = sample.empty() ? -1 : FileSizeOf(sample);
    if (sampleRows > 0 && sampleSize > 0) {
      input = sample;
      inputSize = sampleSize;
    } else {
      // Without a usable sample the whole file is measured. Clearing the path makes the report say
      // sampled=0 and leaves dropSample nothing to do.
      if (!sample.empty()) std::filesystem::remove(sample);
      sample.clear();
    }
  }
  // Must be called on each way out from here on, or the sample stays in the temporary folder.
  auto dropSample = [&] {
    if (!sample.empty()) std::filesystem::remove(sample);
  };
  CsvSortBenchFigures fast;
  const int64_t fastAvg = RunCsvSortBenchCase(input, column - 1, repeats, &fast);
  // Only a negative average is a failure; 0 is a valid result for a run too short to count in
  // milliseconds.
  if (fastAvg < 0) {
    dropSample();
    if (report)
      *report = "mode=bench-csv-sort\r\nstatus=FAIL\r\nerror=fast_bench_failed\r\ncsv_path=" + path +
                "\r\ncolumn=" + std::to_string(column) + "\r\nrepeats=" + std::to_string(repeats);
    return 0;
  }
  std::string skip;
  CsvSortBenchFigures base;
  int64_t baseAvg = -1;
  // Judged by what is really measured. A sample is normally near 8 MiB at most, so this mainly
  // applies to a file over 512 MiB whose sampling failed.
  if (inputSize > kBaselineLimit) {
    skip = "file_too_large";
  } else {
    baseAvg = BenchCsvSortFromPieceTable(input, column - 1, repeats, &base);
    if (baseAvg < 0) skip = "baseline_bench_failed";
  }
  r = "mode=bench-csv-sort\r\nstatus=PASS\r\ncsv_path=" + path + "\r\nfile_size_bytes=" + std::to_string(size) +
      "\r\nsampled=" + (sample.empty() ? "0" : "1") + "\r\n";
  if (!sample.empty())
    r += "sample_path=" + sample + "\r\nsample_size_bytes=" + std::to_string(inputSize) +
         "\r\nsample_rows=" + std::to_string(sampleRows) + "\r\n";
  r += "column=" + std::to_string(column) + "\r\nrepeats=" + std::to_string(repeats) +
       "\r\nrows=" + std::to_string(fast.rows) + "\r\n";
  Figures(r, "fast", fastAvg, fast);
  if (skip.empty()) {
    Figures(r, "baseline", baseAvg, base);
    // A zero average gives no usable ratio, so the line is left out. Averages of 90 and 40 ms give
    // speedup_x=2.25.
    if (baseAvg > 0 && fastAvg > 0) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.2f", double(baseAvg) / double(fastAvg));
      r += std::string("speedup_x=") + ratio + "\r\n";
    }
  } else {
    // A missing baseline does not change the status, which is already written as PASS.
    r += "baseline_skipped=1\r\nbaseline_skip_reason=" + skip + "\r\n";
  }
  dropSample();
  if (report) *report = r;
  return 1;
}
