// The core benchmark mode; see bench_core.h.
#include "selfcheck/bench/bench_core.h"

#include <algorithm>

#include "core/buffer/buffer_io.h"
#include "core/document/io/document_open.h"
#include "core/files/search/file_search_timing.h"
#include "selfcheck/bench/bench_files.h"
#include "selfcheck/bench/reference_tools.h"
#include "selfcheck/bench/scratch_document.h"
#include "selfcheck/bench/timing_probes.h"
#include "selfcheck/frame/mode_table.h"
#include "selfcheck/logs/log_bench_dataset.h"

namespace {

// Takes two log sizes in turn from dataset through probes to reports. RunBenchCore first settles
// the folder and paths, then checks that the datasets still to be written fit on the disk, and
// only then creates the CSV file and starts measuring. Each pass turns one CoreFigures into a CSV
// row, two JSON objects, the outside tools' lines and, in a smoke run, gate verdicts. Failures
// gather in the BenchRunOutcome, whose Passed() is asked last because the JSON write counts
// towards it.
constexpr int64_t kMiB = 1048576;

// The results for one size, times in milliseconds. The averages double as error marks: a negative
// one means that the probe failed.
struct CoreFigures {
  int64_t fileMb = 0;
  int64_t openAvg = 0, openP50 = 0, openP95 = 0;
  int64_t searchAvg = 0, searchP50 = 0, searchP95 = 0, searchMatches = 0;
  int64_t filterAvg = 0, filterP50 = 0, filterP95 = 0, filterMatches = 0;
  int64_t lines = 0;
};

CoreFigures Measure(const std::string& path) {
  CoreFigures f;
  // A missing file's negative size becomes 0, and the division drops the remainder: 33,554,431
  // bytes, one short of 32 MiB, is reported as 31.
  f.fileMb = std::max<int64_t>(0, Document_Core::FileSizeOrMissing(path)) / kMiB;
  f.openAvg = MeasureOpen(path, 5, &f.openP50, &f.openP95);
  // The three null arguments are the first-hit time, the time per further hit and the document
  // length, which this mode does not report.
  f.searchAvg = FindInFileScratch(path, u"NEEDLE", 5, &f.searchMatches, &f.searchP50, &f.searchP95, nullptr, nullptr,
                                  nullptr);
  f.filterAvg = MeasureFilter(path, u"ERROR", 3, &f.filterMatches, &f.filterP50, &f.filterP95);
  f.lines = DatasetLineCount(path);
  return f;
}

// Each value brings its own leading comma, so {5, 7} gives ",5,7" and can follow the "core,<size>"
// text directly.
std::string Joined(const std::vector<int64_t>& values) {
  std::string out;
  for (int64_t v : values) out += "," + std::to_string(v);
  return out;
}

std::string CoreObject(int64_t size, const CoreFigures& f) {
  const std::pair<const char*, int64_t> members[] = {
      {"size_mb", size},           {"file_mb", f.fileMb},           {"open_avg_ms", f.openAvg},
      {"open_p50_ms", f.openP50},  {"open_p95_ms", f.openP95},      {"search_avg_ms", f.searchAvg},
      {"search_p50_ms", f.searchP50}, {"search_p95_ms", f.searchP95}, {"search_matches", f.searchMatches},
      {"filter_avg_ms", f.filterAvg}, {"filter_p50_ms", f.filterP50}, {"filter_p95_ms", f.filterP95},
      {"filter_matches", f.filterMatches}, {"line_count", f.lines}};
  std::string out = "{\"scenario\":\"core\"";
  for (const auto& [key, value] : members) out += std::string(",\"") + key + "\":" + std::to_string(value);
  return out + "}";
}

// Keeps a csv_sort entry beside each core entry in the samples. Its zeros are fixed text, not
// measurements, which "skipped":1 tells the reader.
std::string SortPlaceholder(int64_t size) {
  return "{\"scenario\":\"csv_sort\",\"size_mb\":" + std::to_string(size) +
         ",\"avg_ms\":0,\"p50_ms\":0,\"p95_ms\":0,\"rows\":0,\"collect_avg_ms\":0,\"sort_avg_ms\":0,"
         "\"apply_avg_ms\":0,\"collect_p95_ms\":0,\"sort_p95_ms\":0,\"apply_p95_ms\":0,\"skipped\":1,"
         "\"skip_reason\":\"core_suite_not_csv_dataset\"}";
}

// The smoke gates of one size; each failure appends its line to `details`.
bool PassesGates(int64_t size, const CoreFigures& f, std::string& details) {
  const std::string head = "Smoke gate [" + std::to_string(size) + "MB]: ";
  bool ok = true;
  const auto fail = [&](const std::string& text) {
    details += head + text + "\r\n";
    ok = false;
  };
  // A p95 equal to the limit still passes.
  const auto limit = [&](const char* key, int64_t p95, int64_t max) {
    if (p95 > max) fail(std::string(key) + "=" + std::to_string(p95) + " > limit=" + std::to_string(max) + ".");
  };
  if (f.openAvg < 0 || f.searchAvg < 0 || f.filterAvg < 0) fail("measurement returned negative duration.");
  // The limits are so many ms per MiB with a floor for small files. At 32 MiB they are 960, 1440
  // and 640 ms, at 128 MiB 3840, 5760 and 2560 ms, so at both smoke sizes the scaled value is the
  // one that counts.
  limit("open_p95_ms", f.openP95, std::max<int64_t>(30 * size, 500));
  limit("search_p95_ms", f.searchP95, std::max<int64_t>(45 * size, 800));
  limit("filter_p95_ms", f.filterP95, std::max<int64_t>(20 * size, 400));
  // A search without hits could look fast, so the counts are gated as well as the times. No gate
  // stops the ones after it, and one run lists all failures.
  if (f.searchMatches <= 0) fail("search_matches=" + std::to_string(f.searchMatches) + " <= 0.");
  if (f.filterMatches <= 0) fail("filter_matches=" + std::to_string(f.filterMatches) + " <= 0.");
  if (f.lines <= 0) fail("line_count=" + std::to_string(f.lines) + " <= 0.");
  return ok;
}

}  // namespace

int RunBenchCore(const std::string& outputPath, bool smoke, std::string* out, bool keepData) {
  const std::string mode = smoke ? "bench-core-smoke" : "bench-core";
  const int64_t sizes[2] = {smoke ? 32 : 256, smoke ? 128 : 1024};
  const auto finish = [out](const std::string& text, int passed) {
    if (out) *out = text;
    return passed;
  };
  BenchRunOutcome run;
  std::string folder, failure;
  if (!BeginBenchRun(mode, smoke, outputPath, "core_bench", run, folder, &failure)) return finish(failure, 0);

  std::string datasets[2];
  GeneratedDatasets generated(keepData);  // what this run writes; a kept dataset is reused
  int64_t toWrite = 0;
  for (int k = 0; k < 2; ++k) {
    datasets[k] = folder + "/dataset_" + std::to_string(sizes[k]) + "mb.log";
    if (!IsLogBenchDataset(datasets[k], sizes[k])) {
      toWrite += LogBenchDatasetBytes(sizes[k]);
      // Registered before anything is written, so that a half-built file is removed too when the
      // run ends early. A dataset found ready is not registered and therefore survives this run
      // even without keepData.
      generated.Add(datasets[k]);
    }
  }
  // Both sizes are summed before the first write, so a lack of space shows before any dataset is
  // built or a CSV file created.
  if (!EnoughFreeSpaceFor(folder, toWrite))
    return finish(BenchEarlyFailure(mode, "insufficient_free_disk_space",
                                    {"needed_bytes=" + std::to_string(toWrite + kBenchFreeSpaceMargin)}),
                  0);

  BenchReportFile csv;
  if (!csv.Create(run.csvPath)) return finish(BenchEarlyFailure(mode, "csv_create_failed", {"csv_path=" + run.csvPath}), 0);
  csv.Line("scenario,size_mb,file_mb,open_avg_ms,open_p50_ms,open_p95_ms,search_avg_ms,search_p50_ms,search_p95_ms,"
           "search_matches,filter_avg_ms,filter_p50_ms,filter_p95_ms,filter_matches,line_count");
  std::string samples;
  for (int k = 0; k < 2; ++k) {
    const int64_t size = sizes[k];
    const std::string& path = datasets[k];
    // A valid dataset short-circuits the test, and the generator runs only for a missing or
    // unsuitable one.
    if (!IsLogBenchDataset(path, size) && !GenerateLogBenchDataset(path, size)) {
      csv.Close();
      return finish(BenchEarlyFailure(mode, "dataset_build_failed", {"dataset_path=" + path}), 0);
    }
    const CoreFigures f = Measure(path);
    // The order of these values must follow the header line above: scenario and size, then 13
    // figures.
    csv.Line("core," + std::to_string(size) +
             Joined({f.fileMb, f.openAvg, f.openP50, f.openP95, f.searchAvg, f.searchP50, f.searchP95, f.searchMatches,
                     f.filterAvg, f.filterP50, f.filterP95, f.filterMatches, f.lines}));
    samples += (samples.empty() ? "" : ",") + CoreObject(size, f) + "," + SortPlaceholder(size);
    // These checks apply to full runs as well, which have no gates to catch a negative average.
    run.CheckMeasured("open", f.openAvg);
    run.CheckMeasured("search", f.searchAvg);
    run.CheckMeasured("filter", f.filterAvg);
    const std::string tag = "_" + std::to_string(size) + "mb";
    AppendReferenceLines(run.references, "open" + tag, double(f.openP50), {{"wc", "wc", {"-l", path}}});
    AppendReferenceLines(run.references, "search" + tag, double(f.searchP50),
                         {{"grep", "grep", {"-c", "-i", "-F", "NEEDLE", path}},
                          {"rg", "rg", {"-c", "-i", "-F", "NEEDLE", path}}});
    AppendReferenceLines(run.references, "filter" + tag, double(f.filterP50),
                         {{"grep", "grep", {"-c", "-F", "ERROR", path}}, {"rg", "rg", {"-c", "-F", "ERROR", path}}});
    // The flag is only ever set, so a pass at the second size cannot hide a failure at the first.
    if (smoke && !PassesGates(size, f, run.details)) run.gateFailed = true;
  }
  csv.Close();
  // A full run never sets gateFailed, so its JSON says smoke_gate_passed 1, while the text report
  // leaves that line out.
  run.jsonWritten = WriteBenchJsonReport(run.jsonPath, smoke, !run.gateFailed, samples) != 0;
  if (!run.jsonWritten) run.details += "JSON report write failed: " + run.jsonPath + "\r\n";
  const int passed = run.Passed() ? 1 : 0;
  return finish(run.ReportText(), passed);
}

int64_t RunBenchCoreMode(const ModeRunArgs& args, std::string* detail) {
  return RunBenchCore(args.benchOutPath, args.smoke, detail, args.keepData);
}
