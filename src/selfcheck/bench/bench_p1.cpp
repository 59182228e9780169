// The P1 benchmark mode; see bench_p1.h.
#include "selfcheck/bench/bench_p1.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>

#include "core/buffer/buffer_io.h"
#include "core/document/io/document_open.h"
#include "selfcheck/bench/bench_files.h"
#include "selfcheck/common/block_file_writer.h"
#include "selfcheck/bench/csv/csv_bench_dataset.h"
#include "selfcheck/bench/csv/csv_parse_probe.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/bench/timing_probes.h"
#include "selfcheck/frame/mode_table.h"
#include "selfcheck/logs/log_bench_dataset.h"
#include "tabular/sort/csv_sort_bench_cases.h"

namespace {

// Writes four datasets, then measures filtering, CSV parsing, sorting and a line diff on them one
// after the other. Each result goes out twice, at once as a CSV row and as a JSON object gathered
// in `samples`. P1Figures carries the numbers from the measurements to the smoke gates, and the
// run outcome gathers failures and reference lines. The JSON file comes after the gates because it
// states whether they held. Failures before the measurements return early with a report and 0.
constexpr int64_t kMiB = 1048576;
constexpr int64_t kSortableCsvBytes = 16777216;

// Each value brings its own leading comma, so the result can follow the scenario and size
// directly: 3 and 4 become ",3,4".
std::string Joined(const std::vector<int64_t>& values) {
  std::string out;
  for (int64_t v : values) out += "," + std::to_string(v);
  return out;
}

// Scenario and keys are written without escaping, so they must be plain names. `tail` has to bring
// its own leading comma, as the skip_reason member does.
std::string JsonObject(const char* scenario, const std::vector<std::pair<const char*, int64_t>>& members,
                       const std::string& tail = "") {
  std::string out = std::string("{\"scenario\":\"") + scenario + "\"";
  for (const auto& [key, value] : members) out += std::string(",\"") + key + "\":" + std::to_string(value);
  return out + tail + "}";
}


// The smoke gates; each failure appends its line to `details`.
struct P1Figures {
  int64_t filterAvg = 0, filterP50 = 0, filterP95 = 0, matches = 0, lines = 0;
  int64_t csvAvg = 0, csvP50 = 0, csvP95 = 0, columns = 0;
  CsvSortBenchFigures sort;
  // Stays 0 when the sort is skipped. That is not negative, so a skipped sort does not trip the
  // gate for failed measurements.
  int64_t sortAvg = 0;
  bool sortSkipped = true;
  int64_t diffAvg = 0, diffP50 = 0, diffP95 = 0, changed = 0, hunks = 0;
};

// Runs every check instead of stopping at the first failure, so `details` lists all that went
// wrong. `size` is in MiB, the time limits in milliseconds.
bool PassesGates(int64_t size, const P1Figures& f, std::string& details) {
  bool ok = true;
  const auto fail = [&](const std::string& text) {
    details += "Smoke gate: " + text + "\r\n";
    ok = false;
  };
  const auto limit = [&](const char* key, int64_t p95, int64_t max) {
    // A time equal to the limit still passes.
    if (p95 > max) fail(std::string(key) + "=" + std::to_string(p95) + " > limit=" + std::to_string(max) + ".");
  };
  if (f.filterAvg < 0 || f.csvAvg < 0 || f.sortAvg < 0 || f.diffAvg < 0)
    fail("one of measurements returned negative duration.");
  // The limits grow with the dataset above a floor for small ones. At the smoke size of 64 they
  // are 1,280 ms for the filter, 1,152 ms for the CSV parse and 4,160 ms for the diff.
  limit("filter_p95_ms", f.filterP95, std::max<int64_t>(20 * size, 400));
  limit("csv_p95_ms", f.csvP95, std::max<int64_t>(18 * size, 400));
  limit("diff_p95_ms", f.diffP95, std::max<int64_t>(65 * size, 900));
  // The next three checks look at results, not times: a quick run that found nothing has not done
  // the work.
  if (f.matches <= 0) fail("filter_matches=" + std::to_string(f.matches) + " <= 0.");
  if (f.columns <= 1) fail("csv_columns=" + std::to_string(f.columns) + " <= 1.");
  if (f.changed <= 0 || f.hunks <= 0)
    fail("diff_lines/hunks invalid (" + std::to_string(f.changed) + "/" + std::to_string(f.hunks) + ").");
  return ok;
}

}  // namespace

int WriteP1DiffPair(const std::string& pathA, const std::string& pathB, int64_t sizeMb, int* failed) {
  BlockFileWriter a(pathA);
  // A is checked before B is opened, so *failed names the first file that could not be made.
  if (!a.IsOpen()) {
    if (failed) *failed = 1;
    return 0;
  }
  BlockFileWriter b(pathB);
  if (!b.IsOpen()) {
    if (failed) *failed = 2;
    return 0;
  }
  // Sizes below 1 count as 1 MiB, so there is always something to write.
  const int64_t target = std::max<int64_t>(1, sizeMb) * kMiB;
  char line[128];
  // Only whole lines are written, so A can pass the target by part of a line. A line has 67 bytes
  // while the event number fits in eight digits: 1 MiB needs 15,651 lines, and 295 of them differ
  // in B.
  for (int64_t n = 1, bytes = 0; bytes < target && a.Ok() && b.Ok(); ++n) {
    const long long id = n;
    int len = std::snprintf(line, sizeof line, "2026-01-01T00:00:00Z INFO event=%08lld payload=alpha beta gamma\r\n", id);
    a.Add(std::string_view(line, size_t(len)));
    // Counted before `len` is reused for the ERROR line, which is one byte shorter; B therefore
    // ends up slightly smaller than A.
    bytes += len;  // the text and its CR LF
    if (n % 53 == 0)
      len = std::snprintf(line, sizeof line, "2026-01-01T00:00:00Z ERROR event=%08lld payload=DIFF signature\r\n", id);
    b.Add(std::string_view(line, size_t(len)));
  }
  // Both files are closed whatever the first close returns. If both fail, A is the one reported.
  const bool okA = a.Close(), okB = b.Close();
  if (!okA || !okB) {
    if (failed) *failed = okA ? 2 : 1;
    return 0;
  }
  return 1;
}

int RunBenchP1(const std::string& outputPath, bool smoke, std::string* out, bool keepData) {
  const std::string mode = smoke ? "bench-p1-smoke" : "bench-p1";
  const int64_t size = smoke ? 64 : 256;
  // Fills the report and hands back the result in one step, so that no return path forgets the
  // optional output.
  const auto finish = [out](const std::string& text, int passed) {
    if (out) *out = text;
    return passed;
  };
  BenchRunOutcome run;
  std::string folder, failure;
  // On failure `failure` already holds the report text, which is passed on unchanged.
  if (!BeginBenchRun(mode, smoke, outputPath, "p1_bench", run, folder, &failure)) return finish(failure, 0);
  const std::string tag = std::to_string(size) + "mb";
  const std::string filterPath = folder + "/p1_filter_" + tag + ".log";
  const std::string csvDataPath = folder + "/p1_csv_" + tag + ".csv";
  const std::string diffA = folder + "/p1_diff_a_" + tag + ".log";
  const std::string diffB = folder + "/p1_diff_b_" + tag + ".log";
  // All four paths are registered before the first file is written, so a run that stops half way
  // through the generation is covered too.
  GeneratedDatasets datasets(keepData);
  for (const std::string* path : {&filterPath, &csvDataPath, &diffA, &diffB}) datasets.Add(*path);

  // Four files of about the size each, a little more for their last lines.
  const int64_t toWrite = 4 * (size * kMiB + 4096);
  if (!EnoughFreeSpaceFor(folder, toWrite))
    return finish(BenchEarlyFailure(mode, "insufficient_free_disk_space",
                                    {"needed_bytes=" + std::to_string(toWrite + kBenchFreeSpaceMargin)}),
                  0);
  if (!GenerateLogBenchDataset(filterPath, size)) return finish(BenchEarlyFailure(mode, "filter_dataset_build_failed"), 0);
  if (!GenerateCsvBenchDataset(csvDataPath, size, 5)) return finish(BenchEarlyFailure(mode, "csv_dataset_build_failed"), 0);
  int failedDiff = 0;
  if (!WriteP1DiffPair(diffA, diffB, size, &failedDiff))
    return finish(BenchEarlyFailure(mode, failedDiff == 1 ? "diff_dataset_a_build_failed" : "diff_dataset_b_build_failed"), 0);

  BenchReportFile csv;
  if (!csv.Create(run.csvPath)) return finish(BenchEarlyFailure(mode, "csv_create_failed", {"csv_path=" + run.csvPath}), 0);
  // The two metric columns change meaning with the scenario: matches and lines for the filter,
  // columns and 0 for the parse, rows and average collect time for the sort, changed lines and
  // hunks for the diff.
  csv.Line("scenario,size_mb,avg_ms,p50_ms,p95_ms,metric_a,metric_b");
  P1Figures f;
  f.lines = DatasetLineCount(filterPath);
  f.filterAvg = MeasureFilter(filterPath, u"ERROR", 3, &f.matches, &f.filterP50, &f.filterP95);
  csv.Line("filter," + std::to_string(size) + Joined({f.filterAvg, f.filterP50, f.filterP95, f.matches, f.lines}));
  // The index size is worked out at 8 bytes a line, not measured, and is 0 when there is no
  // positive line count.
  std::string samples = JsonObject("filter", {{"size_mb", size}, {"avg_ms", f.filterAvg}, {"p50_ms", f.filterP50},
                                              {"p95_ms", f.filterP95}, {"matches", f.matches}, {"line_count", f.lines},
                                              {"filter_index_bytes", f.lines > 0 ? f.lines * 8 : 0}});

  f.csvAvg = MeasureCsvParse(csvDataPath, 3, &f.columns, &f.csvP50, &f.csvP95);
  csv.Line("csv," + std::to_string(size) + Joined({f.csvAvg, f.csvP50, f.csvP95, f.columns, 0}));
  samples += "," + JsonObject("csv", {{"size_mb", size}, {"avg_ms", f.csvAvg}, {"p50_ms", f.csvP50},
                                      {"p95_ms", f.csvP95}, {"max_columns", f.columns}});

  // The test uses the size on disk, not the nominal one, and a file of exactly 16 MiB would still
  // be sorted.
  f.sortSkipped = Document_Core::FileSizeOrMissing(csvDataPath) > kSortableCsvBytes;
  if (!f.sortSkipped) f.sortAvg = BenchCsvSortFromPieceTable(csvDataPath, 1, 3, &f.sort);
  const CsvSortBenchFigures& s = f.sort;
  // Written for a skipped sort as well, with zeros, so the file has a row for every scenario. The
  // JSON object's "skipped" member tells such zeros from measured ones.
  csv.Line("csv_sort," + std::to_string(size) + Joined({f.sortAvg, s.p50, s.p95, s.rows, s.collectAvg}));
  samples += "," + JsonObject("csv_sort",
                              {{"size_mb", size}, {"avg_ms", f.sortAvg}, {"p50_ms", s.p50}, {"p95_ms", s.p95},
                               {"rows", s.rows}, {"collect_avg_ms", s.collectAvg}, {"sort_avg_ms", s.sortAvg},
                               {"apply_avg_ms", s.applyAvg}, {"collect_p95_ms", s.collectP95},
                               {"sort_p95_ms", s.sortP95}, {"apply_p95_ms", s.applyP95},
                               {"skipped", f.sortSkipped ? 1 : 0}},
                              std::string(",\"skip_reason\":\"") + (f.sortSkipped ? "dataset_too_large" : "") + "\"");

  f.diffAvg = MeasureLineDiff(diffA, diffB, 2, &f.changed, &f.hunks, &f.diffP50, &f.diffP95);
  csv.Line("diff," + std::to_string(size) + Joined({f.diffAvg, f.diffP50, f.diffP95, f.changed, f.hunks}));
  samples += "," + JsonObject("diff", {{"size_mb", size}, {"avg_ms", f.diffAvg}, {"p50_ms", f.diffP50},
                                       {"p95_ms", f.diffP95}, {"diff_lines", f.changed}, {"hunks", f.hunks}});
  csv.Close();

  run.CheckMeasured("filter", f.filterAvg);
  run.CheckMeasured("csv", f.csvAvg);
  run.CheckMeasured("csv_sort", f.sortAvg);
  run.CheckMeasured("diff", f.diffAvg);
  // The tools are set against the median of our runs, not the average. Both count the lines
  // holding the fixed text "ERROR", the word the filter looked for.
  AppendReferenceLines(run.references, "filter", double(f.filterP50),
                       {{"grep", "grep", {"-c", "-F", "ERROR", filterPath}},
                        {"rg", "rg", {"-c", "-F", "ERROR", filterPath}}});
  AppendReferenceLines(run.references, "diff", double(f.diffP50),
                       {{"diff", "diff", {diffA, diffB}}, {"cat", "cat", {diffA, diffB}}});
  // The limits apply to the smoke run only; a full run reports its times without judging them
  // here.
  if (smoke && !PassesGates(size, f, run.details)) run.gateFailed = true;
  // gateFailed must be settled by now, since the JSON report carries its opposite as the result.
  run.jsonWritten = WriteBenchJsonReport(run.jsonPath, smoke, !run.gateFailed, samples) != 0;
  // The file cannot tell of its own failed write, so that goes into the text report.
  if (!run.jsonWritten) run.details += "JSON report write failed: " + run.jsonPath + "\r\n";
  // Asked last, after the gate and JSON results have both been stored in `run`.
  const int passed = run.Passed() ? 1 : 0;
  return finish(run.ReportText(), passed);
}

int64_t RunBenchP1Mode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchP1(args.benchOutPath, args.smoke, detail, args.keepData);
}
