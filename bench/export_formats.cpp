// Export speed: 1,000,000 rows of 10 columns from a CSV file to each format (rows/s), written to
// a temporary folder that is removed at the end. CSV is measured twice: the byte copy that a
// plain CSV-to-CSV export takes, and the field-by-field writer (forced by a column map).
// Afterwards the workbook writer runs beside the CSV writer on 1,000,000 rows of 8 columns,
// best of 3 each, and the ratio is printed: a workbook is an XML text several times the size
// of the CSV, deflated.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tabular/export/export_job.h"

namespace {

std::string gDir;
constexpr int64_t kRows = 1000000;
constexpr int kColumns = 10;

bool MakeSource(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 rng(11);
  std::string line = "id,name,email,city,amount,code,date,note,flag,score\n";
  std::fwrite(line.data(), 1, line.size(), f);
  for (int64_t r = 0; r < kRows; ++r) {
    line = std::to_string(r) + ",Name" + std::to_string(rng() % 5000) + ",user" + std::to_string(rng() % 90000) +
           "@example.org,\"City, " + std::to_string(rng() % 300) + "\"," + std::to_string(rng() % 100000) + "." +
           std::to_string(rng() % 100) + ",00" + std::to_string(rng() % 1000) + ",2026-12-" +
           std::to_string(10 + rng() % 20) + ",\"say \"\"hi\"\" " + std::to_string(rng() % 77) + "\"," +
           (rng() % 2 ? "TRUE" : "false") + "," + std::to_string(int64_t(rng() % 2000) - 1000) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}

// 8 columns: an id, two texts, a decimal, a code with leading zeros, a date, a quoted note with
// a comma and an integer.
bool MakeSource8(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::mt19937_64 rng(8);
  std::string line = "id,name,city,amount,code,date,note,score\n";
  std::fwrite(line.data(), 1, line.size(), f);
  for (int64_t r = 0; r < kRows; ++r) {
    line = std::to_string(r) + ",Name" + std::to_string(rng() % 5000) + ",City " + std::to_string(rng() % 300) + "," +
           std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100) + ",00" + std::to_string(rng() % 1000) +
           ",2026-12-" + std::to_string(10 + rng() % 20) + ",\"note " + std::to_string(rng() % 77) + ", more\"," +
           std::to_string(int64_t(rng() % 2000) - 1000) + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0;
}

// Best of three exports of source8.csv to the extension through the writer (never the copy).
double BestSeconds(const char* extension) {
  static const int32_t identity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  double best = -1;
  for (int run = 0; run < 3; ++run) {
    ExportJob job;
    job.sourcePath = gDir + "/source8.csv";
    job.targetPath = gDir + "/out8." + extension;
    job.columnMap = identity;
    job.columnCount = 8;
    job.headerLine = u"id,name,city,amount,code,date,note,score";  // the workbook writer skips the
    job.headerFlag = 1;                                            // file's first line with it
    if (std::string(extension) != "xlsx") job.headerLine.clear();  // the text writer reads it
    const auto t0 = std::chrono::steady_clock::now();
    const int result = ExportDataset(&job);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove(job.targetPath);
    if (result != 1 || job.rowsWritten.load() != kRows) return -1;
    if (best < 0 || s < best) best = s;
  }
  return best;
}

void ReportXlsxBesideCsv() {
  if (!MakeSource8(gDir + "/source8.csv")) return;
  const double csv = BestSeconds("csv");
  const double xlsx = BestSeconds("xlsx");
  if (csv <= 0 || xlsx <= 0) {
    std::printf("xlsx_beside_csv: an export failed\n");
    return;
  }
  std::printf("xlsx_beside_csv: 1000000 rows x 8 columns, best of 3: CSV writer %.2f s (%.2f M rows/s), "
              "XLSX %.2f s (%.2f M rows/s), XLSX takes %.2f x the CSV writer's time\n",
              csv, double(kRows) / csv / 1e6, xlsx, double(kRows) / xlsx / 1e6, xlsx / csv);
}

void Export(benchmark::State& state, const char* extension, bool forceWriter, bool sanitize) {
  static const int32_t identity[kColumns] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (auto _ : state) {
    ExportJob job;
    job.sourcePath = gDir + "/source.csv";
    job.targetPath = gDir + "/out." + extension;
    if (forceWriter) {
      job.columnMap = identity;
      job.columnCount = kColumns;
    }
    if (std::string(extension) == "xlsx") {
      // The workbook writer takes its columns from the job's header line only (and then skips
      // the file's first line); without one it would write a single column.
      job.headerLine = u"id,name,email,city,amount,code,date,note,flag,score";
      job.headerFlag = 1;
    }
    if (sanitize) {
      job.salt = u"bench";
      job.sanitizeRules = u"email:mask_email, name:synthetic_name";
    }
    if (ExportDataset(&job) != 1) state.SkipWithError("export failed");
    state.counters["rows"] = double(job.rowsWritten.load());
    std::filesystem::remove(job.targetPath);
  }
  state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CsvCopy(benchmark::State& s) { Export(s, "csv", false, false); }
void BM_Csv(benchmark::State& s) { Export(s, "csv", true, false); }
void BM_Tsv(benchmark::State& s) { Export(s, "tsv", false, false); }
void BM_JsonLines(benchmark::State& s) { Export(s, "jsonl", false, false); }
void BM_Markdown(benchmark::State& s) { Export(s, "md", false, false); }
void BM_SqlInsert(benchmark::State& s) { Export(s, "sql", false, false); }
void BM_Xlsx(benchmark::State& s) { Export(s, "xlsx", false, false); }
void BM_CsvSanitized(benchmark::State& s) { Export(s, "csv", false, true); }

BENCHMARK(BM_CsvCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Tsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JsonLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Markdown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SqlInsert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CsvSanitized)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  gDir = MakeTempFolder("quorvex-bench-export");
  if (gDir.empty()) return 1;
  int rc = 1;
  if (MakeSource(gDir + "/source.csv")) {
    benchmark::Initialize(&argc, argv);
    BenchVerdict::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportXlsxBesideCsv();
    rc = 0;
  }
  std::filesystem::remove_all(gDir);
  return rc;
}
