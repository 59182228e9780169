// Export speed: 1,000,000 rows of 10 columns from a CSV file to each format (rows/s), written to
// a temporary folder that is removed at the end. CSV is measured twice: the byte copy that a
// plain CSV-to-CSV export takes, and the field-by-field writer (forced by a column map).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tabular/export_job.h"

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
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/quorvex-bench-export-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return 1;
  gDir = buf.data();
  int rc = 1;
  if (MakeSource(gDir + "/source.csv")) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rc = 0;
  }
  std::filesystem::remove_all(gDir);
  return rc;
}
