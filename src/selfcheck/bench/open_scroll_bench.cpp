// The open and scroll benchmark modes; see open_scroll_bench.h.
#include "selfcheck/bench/open_scroll_bench.h"

#include <algorithm>

#include "cli/console/cli_log.h"
#include "core/document/io/document_open.h"
#include "selfcheck/frame/mode_table.h"
#include "selfcheck/bench/timing_probes.h"

namespace {

constexpr int64_t kBigFileBytes = 943718400;      // 900 MiB
constexpr int64_t kMidFileLowBytes = 94371840;    // 90 MiB
constexpr int64_t kMidFileHighBytes = 157286400;  // 150 MiB
constexpr int64_t kScrollTargetLines = 1000000;

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  // Once a first non-blank character is found, the search from the end must find one too, so the
  // length is at least 1. Blank or empty text gives an empty string.
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Collects the report in the order of the calls. The two-argument form writes a number after its
// key, the other takes a finished line; both add the CR LF.
struct Report {
  std::string text;
  void Line(const std::string& key, int64_t value) { text += key + "=" + std::to_string(value) + "\r\n"; }
  void Line(const std::string& line) { text += line + "\r\n"; }
};

int Finish(const Report& r, int passed, std::string* out) {
  if (out) *out = r.text;
  return passed;
}

// The report of a run that could not measure: its mode, FAIL and the error (with the file when
// it was there); answers 0.
int Failure(const char* mode, const char* error, const std::string& path, std::string* out) {
  // An empty path leaves out the file_path line; the callers pass it that way when the file was
  // not found.
  Report r;
  r.Line(std::string("mode=") + mode);
  r.Line("status=FAIL");
  r.Line(std::string("error=") + error);
  if (!path.empty()) r.Line("file_path=" + CliReportValue(path));
  return Finish(r, 0, out);
}

}  // namespace

int64_t OpenTargetMs(int64_t size) {
  if (size >= kBigFileBytes) return 3000;
  if (size >= kMidFileLowBytes && size <= kMidFileHighBytes) return 500;
  // Sizes between the two bands, such as 200 MiB, have no target. The answer is -1 so that callers
  // can test the sign.
  return -1;
}

int RunBenchOpen(const std::string& rawPath, int64_t repeats, std::string* out) {
  const std::string path = Trim(rawPath);
  // A blank path is treated as a missing file without asking the file system. Only a negative size
  // is refused, so an empty file is still measured.
  const int64_t size = path.empty() ? -1 : Document_Core::FileSizeOrMissing(path);
  if (size < 0) return Failure("bench-open", "file_missing_or_invalid", "", out);
  repeats = std::max<int64_t>(1, repeats);
  int64_t p50 = 0, p95 = 0;
  const int64_t average = MeasureOpen(path, repeats, &p50, &p95);
  if (average < 0) return Failure("bench-open", "measure_open_failed", path, out);
  const int64_t target = OpenTargetMs(size);
  // Without a target the run passes once it has been measured. The limit itself still passes: for
  // a 100 MiB file a p95 of 500 ms is a pass and 501 ms a fail.
  const int passed = target < 0 || p95 <= target ? 1 : 0;
  Report r;
  r.Line("mode=bench-open");
  r.Line("file_path=" + CliReportValue(path));
  r.Line("file_size_bytes", size);
  r.Line("repeats", repeats);
  r.Line("open_avg_ms", average);
  r.Line("open_p50_ms", p50);
  r.Line("open_p95_ms", p95);
  r.Line("target_applied", target >= 0 ? 1 : 0);
  // The target_ms line appears only when a target was applied, so a reader of the report should
  // look at target_applied first.
  if (target >= 0) r.Line("target_ms", target);
  r.Line(passed ? "status=PASS" : "status=FAIL");
  return Finish(r, passed, out);
}

int RunBenchScroll(const std::string& rawPath, int64_t lines, int64_t repeats, std::string* out) {
  const std::string path = Trim(rawPath);
  const int64_t size = path.empty() ? -1 : Document_Core::FileSizeOrMissing(path);
  if (size < 0) return Failure("bench-scroll", "file_missing_or_invalid", "", out);
  // Both counts are raised to at least 1 before use, and the report shows these adjusted values,
  // not the ones passed in.
  lines = std::max<int64_t>(1, lines);
  repeats = std::max<int64_t>(1, repeats);
  int64_t scanned = 0, freezes = 0, longest = 0, p50 = 0, p95 = 0;
  const int64_t average = MeasureScroll(path, lines, repeats, &scanned, &freezes, &longest, &p50, &p95);
  if (average < 0) return Failure("bench-scroll", "measure_scroll_failed", path, out);
  // The target needs the full distance to have been scanned. Asking for 1,000,000 lines of a file
  // that yields 800,000 gives scanned < lines, so its freezes are reported but not judged. Asking
  // for 999,999 is never judged.
  const bool applies =
      scanned >= lines && lines >= kScrollTargetLines && Document_Core::LowerExtension(path) != "parquet";
  // When the target applies, a single freeze fails the run; the average and the percentiles never
  // decide it.
  const int passed = !applies || freezes == 0 ? 1 : 0;
  Report r;
  r.Line("mode=bench-scroll");
  r.Line("file_path=" + CliReportValue(path));
  r.Line("file_size_bytes", size);
  r.Line("target_lines", lines);
  r.Line("scanned_lines", scanned);
  r.Line("repeats", repeats);
  r.Line("scroll_avg_ms", average);
  r.Line("scroll_p50_ms", p50);
  r.Line("scroll_p95_ms", p95);
  r.Line("freeze_over_16ms", freezes);
  r.Line("max_step_ms", longest);
  r.Line("target_applied", applies ? 1 : 0);
  if (applies) r.Line("target_freeze_over_16ms=0");
  r.Line(passed ? "status=PASS" : "status=FAIL");
  return Finish(r, passed, out);
}

// The pass value of 1 or 0 is handed on as the mode's result, and the report goes to detail.
int64_t RunBenchOpenMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchOpen(args.benchFile, args.repeatCount, detail);
}

int64_t RunBenchScrollMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchScroll(args.benchFile, args.scrollLines, args.repeatCount, detail);
}
