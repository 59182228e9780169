// The JSON grids and the pretty printer beside the tools a user would pick instead, in the same
// run, best of 3 each, with the ratio printed:
//
//   bench_json_grids [--ndjson=F] [--json=G] [--pretty=H] [--ndjson-mib=N] [benchmark flags]
//
//   BM_NdjsonFirstScreen  map F, build the grid model, render the header and 50 rows; beside the
//                         analytical engine's read_json(F, format='newline_delimited') LIMIT 50
//                         and `head -n 50 F | jq -c .`; the resident growth against the line count
//   BM_NdjsonScrollEnd    the index complete, the last screen (50 rows) rendered: per screen
//   BM_JsonGridOpen       the JSON array grid over G (read, validate, columns) beside
//                         `python3 -c 'json.load(...)'`, with both peak resident sets
//   BM_PrettyPrint        PrettyPrintJson over H beside `jq . H`
//
// Inputs not named are generated into a temporary folder and removed at the end: F of
// --ndjson-mib MiB (192 by default; disk is short), G a 42 MiB array of objects, H a 32 MiB
// document.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_library.h"
#include "bench_main.h"

#include "core/document/large/large_file_buffer.h"
#include "core/text/sql_literal.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "datagrids/json/json_array_grid.h"
#include "datagrids/json/json_formatter.h"
#include "datagrids/json/ndjson_grid.h"
#include "platform/os/process/process_memory.h"

namespace {

// Times this program's own JSON code and then an outside tool on the same input, keeping the best
// run of each for a ratio. The globals here link main to the benchmarks: main settles the three
// input paths and reads each file once before any benchmark runs, and the benchmarks only read
// them. Most results go through Report, as counters and as a printed line. The temporary folder's
// name stays empty until an input has to be generated, and main relies on that when it cleans up.
std::string g_ndjson, g_json, g_pretty, g_folder;
int64_t g_ndjsonMib = 192;

// The text depends on i alone, so each run generates the same bytes. For i = 1500 the level is
// INFO (1500 % 7 is 2), the user is user523, ms is 0.5 and bytes is 55500. There is no line break
// inside, so a record serves both as an NDJSON line and as an array element.
std::string Record(int64_t i) {
  return "{\"id\":" + std::to_string(i) + ",\"ts\":\"2026-12-27T10:" + std::to_string(i % 60) +
         ":00Z\",\"level\":\"" + (i % 7 == 0 ? "ERROR" : "INFO") + "\",\"user\":{\"name\":\"user" +
         std::to_string(i % 977) + "\",\"tags\":[\"a\",\"b\"]},\"metrics\":{\"ms\":" + std::to_string(i % 1500) +
         ".5,\"bytes\":" + std::to_string(i * 37 % 100000) + "},\"msg\":\"request served, cache miss\"}";
}

// Stops once the flushed and the buffered bytes together reach the target, so a file ends past it
// by at most part of a record and the closing bracket. Records are never cut, which keeps the
// output valid JSON.
void WriteRecords(const std::string& path, int64_t bytes, bool asArray) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  std::string buffer;
  int64_t written = 0;
  if (asArray) buffer += "[\n";
  for (int64_t i = 0; written + int64_t(buffer.size()) < bytes; ++i) {
    // The comma goes before each record but the first, since JSON allows none after the last
    // element.
    if (asArray && i) buffer += ",\n";
    buffer += Record(i);
    if (!asArray) buffer += '\n';
    // Flushing at about 1 MiB keeps memory small whatever the file size.
    if (buffer.size() > (1u << 20)) {
      written += int64_t(std::fwrite(buffer.data(), 1, buffer.size(), f));
      buffer.clear();
    }
  }
  if (asArray) buffer += "\n]\n";
  std::fwrite(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
}

// A named file is returned untouched. Only a generated one creates the folder, which later calls
// share.
std::string Input(const std::string& named, const char* name, int64_t bytes, bool asArray) {
  if (!named.empty()) return named;
  if (g_folder.empty()) g_folder = MakeTempFolder("quorvex-json-bench");
  const std::string path = g_folder + "/" + name;
  WriteRecords(path, bytes, asArray);
  return path;
}

double Mib(int64_t bytes) { return double(bytes) / 1048576.0; }

// Linux reports ru_maxrss in KiB, hence the factor. It is a high-water mark that never falls, so
// it still holds the peaks of benchmarks that ran earlier in this process.
int64_t PeakResident() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t(usage.ru_maxrss) * 1024;
}

// The outside tool's peak resident set, from GNU time when it is there (else -1).
double ToolPeakMib(const std::string& command) {
  std::string out;
  // The order of the redirections matters: stderr goes to the pipe first, then stdout is dropped,
  // so tail sees only stderr and takes the last line, where time writes its figure. That figure is
  // in KiB and belongs to the largest single process, not to the sum of the pipeline.
  if (BenchMain::RunShell("/usr/bin/time -f '%M' sh -c " + BenchMain::ShellQuoted(command + " | cat > /dev/null") +
                              " 2>&1 >/dev/null | tail -n 1",
                          &out) != 0)
    return -1;
  return std::atof(out.c_str()) / 1024.0;
}

// A ratio below 1 means our side was faster: 12 ms against 48 ms gives 0.250. A tool time of zero
// or less counts as no measurement and gives -1.
void Report(benchmark::State& state, const char* what, double ours, const char* tool, double theirs) {
  state.counters["best_ms"] = ours;
  state.counters[std::string(tool) + "_ms"] = theirs;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : -1;
  std::printf("%s: best %.2f ms, %s best %.2f ms, ratio %.3f\n", what, ours, tool, theirs,
              theirs > 0 ? ours / theirs : -1.0);
}

double EngineFirstScreenMs() {
  const std::u16string sql = u"SELECT * FROM read_json('" + DuckDbPathLiteral(Utf8ToUtf16(g_ndjson)) +
                             u"', format='newline_delimited') LIMIT 50;";
  // Negative means no run yet. A failing run also returns -1, which Report turns into a ratio of
  // -1.
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    std::u16string error;
    const double start = NowMs();
    if (!DuckDbExecuteInMemory(sql, &error, nullptr, 1024)) {
      std::fprintf(stderr, "engine: %s\n", Utf16ToUtf8(error).c_str());
      return -1;
    }
    const double took = NowMs() - start;
    best = best < 0 ? took : std::min(best, took);
  }
  return best;
}

void BM_NdjsonFirstScreen(benchmark::State& state) {
  double best = 1e300;
  int64_t growth = 0, lines = 0;
  for (auto _ : state) {
    const int64_t before = Platform_Process::GetProcessMemoryUsage();
    const double start = NowMs();
    MappedLineIndex index;
    LargeFile_Buffer::Init(index);
    if (!LargeFile_Buffer::Open(index, g_ndjson)) {
      state.SkipWithError("cannot map the NDJSON file");
      return;
    }
    NdjsonGrid* m = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
    size_t chars = 0;
    // Row 0 is the header, so the inclusive bound renders 51 rows.
    for (int64_t row = 0; row <= 50; ++row) chars += NdjsonGrid_GetRowText(m, row).size();
    benchmark::DoNotOptimize(chars);
    // The clock stops here, before the full index is forced below, so that cost stays out of the
    // first-screen figure.
    best = std::min(best, NowMs() - start);
    // The whole index, then what stays resident beyond it.
    lines = LargeFile_Buffer::GetLineCount(index);
    NdjsonGrid_GetRowText(m, NdjsonGrid_RowCount(m) - 1);
    growth = std::max(growth, Platform_Process::GetProcessMemoryUsage() - before);
    // The grid is built over the index, so it is freed before the index is closed.
    NdjsonGrid_Free(m);
    LargeFile_Buffer::Close(index);
  }
  Report(state, "NDJSON first screen vs engine", best, "engine", EngineFirstScreenMs());
  const auto jq = BenchMain::BestOfThree("head -n 50 " + BenchMain::ShellQuoted(g_ndjson) + " | jq -c . > /dev/null");
  std::printf("NDJSON first screen vs head|jq: best %.2f ms, jq best %.2f ms, ratio %.3f\n", best, jq.bestMs,
              jq.bestMs > 0 ? best / jq.bestMs : -1.0);
  // 64 MiB plus 8 bytes per line: 1,048,576 lines allow 72 MiB. The limit is only printed;
  // exceeding it does not fail the benchmark.
  const double allowed = 64.0 + Mib(8 * lines);
  std::printf("NDJSON resident growth %.1f MiB over %lld lines (%.1f MiB file); allowed %.1f MiB\n", Mib(growth),
              static_cast<long long>(lines), Mib(FileSize(g_ndjson)), allowed);
  state.counters["rss_growth_mib"] = Mib(growth);
}

void BM_NdjsonScrollEnd(benchmark::State& state) {
  MappedLineIndex index;
  LargeFile_Buffer::Init(index);
  if (!LargeFile_Buffer::Open(index, g_ndjson)) {
    state.SkipWithError("cannot map the NDJSON file");
    return;
  }
  LargeFile_Buffer::GetLineCount(index);
  NdjsonGrid* m = BuildNdjsonGridOverIndex(index, kNdjsonSampleLines, kNdjsonSampleDepth);
  const int64_t rows = NdjsonGrid_RowCount(m);
  double worst = 0, best = 1e300;
  for (auto _ : state) {
    // The benchmark is registered with one iteration, so the three passes are made here; best and
    // worst are per pass, while the framework's own time covers all three.
    for (int pass = 0; pass < 3; ++pass) {
      const double start = NowMs();
      size_t chars = 0;
      // The lower bound of 1 keeps the header out of short files: 10 rows render 1 to 9, 1000 rows
      // render 950 to 999.
      for (int64_t row = std::max<int64_t>(1, rows - 50); row < rows; ++row) chars += NdjsonGrid_GetRowText(m, row).size();
      benchmark::DoNotOptimize(chars);
      const double took = NowMs() - start;
      best = std::min(best, took);
      worst = std::max(worst, took);
    }
  }
  const auto tail = BenchMain::BestOfThree("tail -n 50 " + BenchMain::ShellQuoted(g_ndjson) + " | jq -c . > /dev/null");
  Report(state, "NDJSON last screen vs tail|jq", best, "tail_jq", tail.bestMs);
  std::printf("NDJSON last screen: worst of the passes %.2f ms (goal 16 ms)\n", worst);
  NdjsonGrid_Free(m);
  LargeFile_Buffer::Close(index);
}

void BM_JsonGridOpen(benchmark::State& state) {
  double best = 1e300;
  int64_t records = 0;
  // Taken before the first load, so the printed line can show how much of the peak was already
  // there.
  const int64_t peakBefore = PeakResident();
  for (auto _ : state) {
    const double start = NowMs();
    JsonGrid* m = nullptr;
    if (BuildJsonGridFromFile(g_json, m) != JsonGridLoad::kLoaded) {
      state.SkipWithError("the JSON file does not open as a grid");
      return;
    }
    // Rendering the first record is part of the timed open; freeing the grid is not.
    benchmark::DoNotOptimize(JsonRecordToRowText(m, 1));
    best = std::min(best, NowMs() - start);
    records = JsonGrid_RecordCount(m);
    JsonGrid_Free(m);
  }
  const std::string py = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " + BenchMain::ShellQuoted(g_json);
  Report(state, "JSON grid open vs python json.load", best, "python", BenchMain::BestOfThree(py).bestMs);
  std::printf("JSON grid: %lld records, %.1f MiB file, our peak resident %.1f MiB (%.1f before), python peak %.1f MiB\n",
              static_cast<long long>(records), Mib(FileSize(g_json)), Mib(PeakResident()), Mib(peakBefore),
              ToolPeakMib(py));
}

void BM_PrettyPrint(benchmark::State& state) {
  std::ifstream in(g_pretty, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading and converting to UTF-16 happen outside the clock, whereas jq's time includes its
  // start-up and reading the file.
  const std::u16string text = Utf8ToUtf16(bytes);
  double best = 1e300;
  for (auto _ : state) {
    const double start = NowMs();
    const std::u16string out = PrettyPrintJson(text);
    benchmark::DoNotOptimize(out.size());
    best = std::min(best, NowMs() - start);
    if (out.empty()) state.SkipWithError("the document did not format");
  }
  Report(state, "pretty print vs jq .", best, "jq",
         BenchMain::BestOfThree("jq . " + BenchMain::ShellQuoted(g_pretty) + " > /dev/null").bestMs);
}

// Three fixed iterations supply the best of three. The framework's real time also includes work
// outside the NowMs spans, such as completing the index, so it can exceed best_ms.
BENCHMARK(BM_NdjsonFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_NdjsonScrollEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JsonGridOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PrettyPrint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::string ndjson, json, pretty;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // rfind at position 0 is a prefix test, and the substr offset is the prefix length. The size
    // flag does not match here, because it has a hyphen where this prefix has its equals sign.
    if (a.rfind("--ndjson=", 0) == 0) ndjson = a.substr(9);
    if (a.rfind("--json=", 0) == 0) json = a.substr(7);
    if (a.rfind("--pretty=", 0) == 0) pretty = a.substr(9);
    if (a.rfind("--ndjson-mib=", 0) == 0) g_ndjsonMib = std::atoll(a.c_str() + 13);
  }
  // Resolved after the loop, so the order of the flags does not matter. The shift turns MiB into
  // bytes: 192 becomes 201,326,592. The size is ignored when a file is named.
  g_ndjson = Input(ndjson, "big.ndjson", g_ndjsonMib << 20, false);
  g_json = Input(json, "array.json", int64_t(42) << 20, true);
  g_pretty = Input(pretty, "doc.json", int64_t(32) << 20, true);
  // Reading all inputs once brings them into the page cache, so the side measured first does not
  // pay for the disk alone.
  const std::string cache = "cat " + BenchMain::ShellQuoted(g_ndjson) + " " + BenchMain::ShellQuoted(g_json) + " " +
                            BenchMain::ShellQuoted(g_pretty) + " > /dev/null";
  if (std::system(cache.c_str()) != 0) std::fprintf(stderr, "could not read the inputs\n");
  BenchMain::RunBenchmarks(argc, argv);
  // With an error code, remove_all reports a failed cleanup without throwing, and the exit status
  // stays 0.
  std::error_code ignored;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ignored);
  return 0;
}
