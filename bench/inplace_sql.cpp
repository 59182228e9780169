// The SQL bar's in-place filter over a large CSV tab, as the bar runs it: the statement parsed
// and the row map installed on the GUI thread, the rows evaluated on workers while the GUI
// thread polls every 16 ms as its timer does. The tab both as a mapped file (the rows read as
// bytes) and as a piece table; beside the analytical engine's count of the same rows and awk.
//
//   bench_inplace_sql [--file=F] [--rows=N] [benchmark flags]
//
// Without --file a CSV of N rows (default 2,000,000; id,customer_id,score,status,amount) is
// written into a temporary folder and removed at the end. F needs the columns customer_id, score,
// status and amount (found by name; awk splits at every comma, so their fields must come before
// any quoted comma).
// Counters: matched, best_ms (best of 3), max_gui_step_ms, bytes_per_row (the row map and the
// matches beyond the document, per document line), engine_best_ms, engine_count, engine_ratio
// (ours over the engine's: below 1 is faster), awk_best_ms, awk_ratio.
// Goals: <= 1.0 x the engine with the same count, max_gui_step_ms <= 16, bytes_per_row <= 8.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "bench_main.h"
#include "engine_library.h"
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "core/text/text_utf.h"
#include "sql/engine/duckdb_memory.h"
#include "sql/filter/inplace_sql_filter.h"

namespace {

std::string g_file;
int64_t g_rows = 2000000;

struct QueryCase {
  const char* name;
  const char16_t* query;
  std::string engineWhere;  // the same rows in the engine's SQL
  std::string awkProgram;   // the same count with awk -F, ($SCORE, $STATUS, $CUSTOMER: the columns)
  bool ordered = false;
};

const QueryCase kCases[] = {
    {"where", u"WHERE score > 500 AND status = 'Active'", "WHERE score > 500 AND lower(status) = 'active'",
     "NR > 1 && $SCORE + 0 > 500 && tolower($STATUS) == \"active\" { n++ } END { print n + 0 }"},
    {"like", u"WHERE customer_id LIKE '%_17%'", "WHERE customer_id ILIKE '%\\_17%' ESCAPE '\\'",
     "NR > 1 && index(tolower($CUSTOMER), \"_17\") { n++ } END { print n + 0 }"},
    {"order_limit", u"WHERE score > 500 AND status = 'Active' ORDER BY amount LIMIT 100",
     "WHERE score > 500 AND lower(status) = 'active' ORDER BY amount LIMIT 100",
     "NR > 1 && $SCORE + 0 > 500 && tolower($STATUS) == \"active\" { n++ } END { print (n < 100 ? n : 100) }", true},
};

void WriteCorpus(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  static const char* states[] = {"Active", "inactive", "Pending", "ACTIVE", "closed"};
  std::string chunk = "id,customer_id,score,status,amount\n";
  char line[128];
  for (int64_t i = 1; i <= g_rows; ++i) {
    const int n = std::snprintf(line, sizeof line, "%lld,cust_%lld,%lld,%s,%lld.%02lld\n", (long long)i,
                                (long long)((i * 7919) % 1000003), (long long)((i * 31) % 1000), states[i % 5],
                                (long long)((i * 104729) % 100000), (long long)(i % 100));
    chunk.append(line, size_t(n));
    if (chunk.size() > (1u << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  std::fclose(f);
}

std::vector<std::u16string> HeaderOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::u16string> cells;
  size_t from = 0;
  for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
    cells.push_back(Utf8ToUtf16(line.substr(from, comma - from)));
  cells.push_back(Utf8ToUtf16(line.substr(from)));
  return cells;
}

struct Mapping {
  const unsigned char* bytes = nullptr;
  int64_t size = 0;
  explicit Mapping(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    size = FileSize(path);
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) size = 0;
    else bytes = static_cast<const unsigned char*>(p);
  }
  ~Mapping() {
    if (bytes) munmap(const_cast<unsigned char*>(bytes), size_t(size));
  }
};

// One run as the bar drives it; answers the wall time, the longest GUI step and the matches.
struct Run {
  double ms = 0, maxStepMs = 0;
  int64_t matched = -1;
  double bytesPerRow = 0;
};

Run RunOnce(EditorSession* s, const std::vector<std::u16string>& header, const std::u16string& query,
            const InPlaceSqlRowSource& source) {
  Run run;
  const double t0 = NowMs();
  InPlaceSqlQuery q;
  InPlaceSqlError e;
  if (!ParseInPlaceSqlText(header, query, q, e)) return run;
  run.maxStepMs = NowMs() - t0;
  InPlaceSqlResult result;
  std::atomic<int> done{0};
  std::thread worker([&] {
    EvaluateInPlaceSql(q, source, InPlaceSqlControl{}, result);
    done = 1;
  });
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(16));
  worker.join();
  const double i0 = NowMs();
  run.bytesPerRow = double(result.rows.capacity() * 4 + size_t(result.lineCount) * 4) / double(result.lineCount);
  if (!InstallInPlaceSqlRowMap(s, q, std::move(result)).empty()) return run;
  const double i1 = NowMs();
  run.maxStepMs = std::max(run.maxStepMs, i1 - i0);
  run.ms = i1 - t0;
  run.matched = TableModeOf(s).CsvRowMapRowCount;
  return run;
}

// The awk program with $SCORE, $STATUS and $CUSTOMER replaced by the header's field numbers.
std::string AwkFor(std::string program, const std::vector<std::u16string>& header) {
  const std::pair<std::string, std::u16string> names[] = {
      {"$SCORE", u"score"}, {"$STATUS", u"status"}, {"$CUSTOMER", u"customer_id"}};
  for (const auto& [word, name] : names) {
    const auto at = std::find(header.begin(), header.end(), name);
    const std::string field = "$" + std::to_string(at == header.end() ? 0 : at - header.begin() + 1);
    for (size_t p; (p = program.find(word)) != std::string::npos;) program.replace(p, word.size(), field);
  }
  return program;
}

// The engine's count of the same rows, best of 3.
double EngineBestMs(const QueryCase& c, long long* count) {
  const std::string out = g_file + ".count.csv";
  const std::string inner = "SELECT * FROM read_csv('" + g_file + "', header=true) " + c.engineWhere;
  const std::string sql = "COPY (SELECT count(*) FROM (" + inner + ")) TO '" + out + "' (HEADER false)";
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    std::u16string error;
    const double t0 = NowMs();
    if (!DuckDbExecuteInMemory(Utf8ToUtf16(sql), &error, nullptr, 0)) {
      std::fprintf(stderr, "engine: %s\n", Utf16ToUtf8(error).c_str());
      return -1;
    }
    const double ms = NowMs() - t0;
    best = best < 0 ? ms : std::min(best, ms);
  }
  std::ifstream in(out);
  in >> *count;
  std::remove(out.c_str());
  return best;
}

void BM_InPlace(benchmark::State& state, const QueryCase& c, bool mapped) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  TableModeOf(s).CsvTableMode = TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter.assign(1, u',');
  const std::vector<std::u16string> header = HeaderOf(g_file);
  Mapping map(g_file);
  InPlaceSqlRowSource source;
  if (mapped) {
    source.bytes = map.bytes;
    source.byteCount = map.size;
  } else {
    std::ifstream in(g_file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Document_Core::InsertText(s->text, 0, Utf8ToUtf16(bytes));
    source.table = &s->text;
    source.lineCount = GetSessionLineCount(s);
  }
  Run best;
  best.ms = 1e300;
  double maxStep = 0;
  for (auto _ : state) {
    const Run run = RunOnce(s, header, c.query, source);
    maxStep = std::max(maxStep, run.maxStepMs);
    if (run.ms < best.ms) best = run;
    state.SetIterationTime(run.ms / 1000.0);
  }
  long long engineCount = -1;
  const double engineMs = EngineBestMs(c, &engineCount);
  const BenchMain::ToolRuns awk = BenchMain::BestOfThree("awk -F, '" + AwkFor(c.awkProgram, header) + "' " + BenchMain::ShellQuoted(g_file));
  state.counters["matched"] = double(best.matched);
  state.counters["best_ms"] = best.ms;
  state.counters["max_gui_step_ms"] = maxStep;
  state.counters["bytes_per_row"] = best.bytesPerRow;
  state.counters["engine_best_ms"] = engineMs;
  state.counters["engine_count"] = double(engineCount);
  state.counters["engine_ratio"] = engineMs > 0 ? best.ms / engineMs : -1;
  state.counters["awk_best_ms"] = awk.bestMs;
  state.counters["awk_count"] = double(awk.count);
  state.counters["awk_ratio"] = awk.bestMs > 0 ? best.ms / awk.bestMs : -1;
  if (engineCount != best.matched)
    std::fprintf(stderr, "%s: the engine counts %lld rows, the filter %lld\n", c.name, engineCount,
                 (long long)best.matched);
  DestroyEditorSession(s);
}

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(argc, argv,
                               {.folderPrefix = "quorvex-bench-inplace-sql",
                                .generatedName = "rows.csv",
                                .generate = [](const std::string& path) { WriteCorpus(path); }},
                               {BenchMain::NumberSwitch("--rows=", &g_rows)});
  if (!input.Ready()) return 1;
  g_file = input.Path();
  for (const QueryCase& c : kCases)
    for (bool mapped : {true, false})
      benchmark::RegisterBenchmark((std::string("BM_InPlace/") + c.name + (mapped ? "/mapped" : "/piece_table")).c_str(),
                                   [&c, mapped](benchmark::State& st) { BM_InPlace(st, c, mapped); })
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  return BenchMain::RunBenchmarks(argc, argv);
}
