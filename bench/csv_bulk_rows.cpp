// The CSV grid's bulk row operations on a large mapped CSV, each beside the awk line a user
// would run instead, and the one Undo that reverts each.
//
//   bench_csv_bulk_rows [--file=F] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes 3,500,000 rows (about 380 MB) into a temporary
// folder, removed at the end. The rows whose region (field 5) is us-east-1 are installed as the
// in-place filter's row map, as the SQL bar leaves it. Each operation runs synchronously on the
// mapped document (best of 3), then Undo; awk writes its output to a file in the same folder.
//   BM_FillColumn       status := BulkBenchVal   awk -F, -v OFS=, '$5=="us-east-1"{$6="BulkBenchVal"}1'
//   BM_ReplaceInVisible us-east-1 -> ...-mod     awk ... '$5=="us-east-1"{sub(/us-east-1/,"us-east-1-mod",$5)}1'
//   BM_NumberVisible    id := 1, 2, ...          awk ... '$5=="us-east-1"{$1=++n}1'
//   BM_DeleteVisible                             awk -F, '$5!="us-east-1"'
//   BM_DeleteHidden                              awk -F, '$5=="us-east-1"'
// Counters: rows, op_ms, awk_ms, ratio_to_awk, undo_ms, undo_ratio (undo / op),
// peak_rss_growth_mb (anonymous memory above the start, sampled every 2 ms, the worst of the three
// runs: the mapped file's pages are not the program's memory) beside awk_peak_rss_mb (awk's whole
// peak) and peak_rss_growth_mb_bound. Goals: op <= 1.0 x awk, undo <= 0.1 x op, growth <= 64 MB;
// the program ends with 1 when a growth is above 64 MB or an operation changed nothing.
// BM_FillCommandSteps: the same fill as the command runs it, in the background: max_gui_step_ms
// (goal: 16 ms at most) and run_ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/buffer/buffer_io.h"
#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/buffer/undo/undo_snapshots.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/work/background_op.h"
#include "sql/filter/inplace_sql_filter.h"
#include "tabular/fields/csv_fields_bytes.h"
#include "tabular/editor/bulk/csv_bulk_job.h"
#include "view/wiring/view_slots.h"

namespace {

std::string g_file, g_folder;
// What an operation may add to the process, the worst of its three runs.
constexpr double kGrowthBoundMb = 64;
TabContext g_tab;
EditorSession* g_session = nullptr;

double AnonMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("RssAnon:", 0) == 0) return std::atof(line.c_str() + 8) / 1024.0;
  return 0;
}

// The anonymous memory's peak above the start while `body` runs.
double PeakGrowthMb(const std::function<void()>& body) {
  const double start = AnonMb();
  std::atomic<bool> done{false};
  double peak = start;
  std::thread sampler([&] {
    while (!done.load()) {
      peak = std::max(peak, AnonMb());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  body();
  done.store(true);
  sampler.join();
  return std::max(0.0, std::max(peak, AnonMb()) - start);
}

// The mapped document in table mode with the us-east-1 rows as its row map.
EditorSession* Session() {
  if (g_session) return g_session;
  EditorSession* s = CreateEditorSession(&g_tab);
  if (Document_Core::InitFromMappedFile(s->text, g_file) != 1) return nullptr;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  TableModeOf(s).CsvDelimiter.assign(1, u',');
  const unsigned char* p = Document_Core::MappedTextBytes(s->text);
  const int64_t size = Document_Core::MappedTextByteCount(s->text);
  const int64_t lines = Document_Core::GetLineCount(s->text);
  TableState& t = TableModeOf(s);
  t.CsvRowMapDocToView.assign(size_t(lines), -1);
  int64_t line = 0;
  for (int64_t at = 0; at < size && line < lines; ++line) {
    const void* lf = std::memchr(p + at, '\n', size_t(size - at));
    const int64_t end = lf ? static_cast<const unsigned char*>(lf) - p : size;
    int64_t start = 0, length = 0, quoted = 0;
    const char* text = reinterpret_cast<const char*>(p + at);
    if (line > 0 && CsvLocateFieldBytes(text, end - at, ',', 4, &start, &length, &quoted) && length == 9 &&
        std::memcmp(text + start, "us-east-1", 9) == 0) {
      t.CsvRowMapDocToView[size_t(line)] = int32_t(t.CsvRowMapViewToDoc.size());
      t.CsvRowMapViewToDoc.push_back(int32_t(line));
    }
    at = end + 1;
  }
  t.CsvRowMapActive = 1;
  t.CsvRowMapRowCount = t.CsvRowMapViewToDocCapacity = int64_t(t.CsvRowMapViewToDoc.size());
  t.CsvRowMapDocToViewCount = lines;
  G_ViewDataToolsSlots.sqlRowMapActive = InPlaceSqlRowMapActive;
  G_ViewDataToolsSlots.sqlLineToRow = InPlaceSqlLineToRow;
  g_session = s;
  return s;
}

void RunBeside(benchmark::State& state, const std::function<int64_t(EditorSession*)>& op, const std::string& awk) {
  EditorSession* s = Session();
  if (!s) return state.SkipWithError("the file could not be mapped");
  // The row map goes with the rows a delete removes; it is put back for the next run.
  const TableState saved = TableModeOf(s);
  double best = 1e300, bestUndo = 1e300, growth = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    TableModeOf(s) = saved;
    double ms = 0;
    growth = std::max(growth, PeakGrowthMb([&] {
                        const double t0 = NowMs();
                        rows = op(s);
                        ms = NowMs() - t0;
                      }));
    const double u0 = NowMs();
    const int undone = Document_Core::Undo(s->text);
    bestUndo = std::min(bestUndo, NowMs() - u0);
    best = std::min(best, ms);
    if (!BenchMain::CheckDidWork(state, rows > 0 && undone == 1, "the operation changed nothing")) return;
    Document_Core::DeleteSnapshotFiles(s->text);
    Document_Core::StartFreshHistory(s->text, 1);
  }
  TableModeOf(s) = saved;
  const std::string out = std::filesystem::path(g_file).parent_path().string() + "/awk-out.csv";
  const BenchMain::ToolRuns tool =
      BenchMain::BestOfThree(awk + " " + BenchMain::ShellQuoted(g_file) + " > " + BenchMain::ShellQuoted(out));
  std::filesystem::remove(out);
  state.counters["rows"] = double(rows);
  state.counters["op_ms"] = best;
  state.counters["undo_ms"] = bestUndo;
  state.counters["undo_ratio"] = best > 0 ? bestUndo / best : 0;
  BenchMain::CheckAtMost(state, "peak_rss_growth_mb", growth, kGrowthBoundMb);
  state.counters["awk_peak_rss_mb"] = tool.peakRssMb;
  state.counters["awk_ms"] = tool.bestMs;
  if (tool.bestMs > 0) state.counters["ratio_to_awk"] = best / tool.bestMs;
}

void BM_FillColumn(benchmark::State& state) {
  RunBeside(state, [](EditorSession* s) { return FillCsvColumnWithValue(s, 5, u"BulkBenchVal"); },
            "awk -F, -v OFS=, '$5==\"us-east-1\"{$6=\"BulkBenchVal\"}1'");
}
void BM_ReplaceInVisible(benchmark::State& state) {
  RunBeside(state, [](EditorSession* s) { return ReplaceInVisibleRows(s, u"us-east-1", u"us-east-1-mod", 0, 0, 4); },
            "awk -F, -v OFS=, '$5==\"us-east-1\"{sub(/us-east-1/,\"us-east-1-mod\",$5)}1'");
}
void BM_NumberVisible(benchmark::State& state) {
  RunBeside(state, [](EditorSession* s) { return NumberVisibleCsvRows(s, 0, 1, 1); },
            "awk -F, -v OFS=, '$5==\"us-east-1\"{$1=++n}1'");
}
void BM_DeleteVisible(benchmark::State& state) {
  RunBeside(state, DeleteVisibleCsvRows, "awk -F, '$5!=\"us-east-1\"'");
}
void BM_DeleteHidden(benchmark::State& state) {
  RunBeside(state, DeleteHiddenCsvRows, "awk -F, '$5==\"us-east-1\"'");
}

// The command as the window runs it (Fill Column in the background): the longest GUI-thread step,
// the start included, and the whole run.
void BM_FillCommandSteps(benchmark::State& state) {
  EditorSession* s = Session();
  if (!s) return state.SkipWithError("the file could not be mapped");
  double worst = 0, total = 0, start = 0, finish = 0;
  for (auto _ : state) {
    CsvBulkRequest r = CsvBulkRequestFor(s, kCsvBulkFill);
    r.column = 5;
    r.value = u"BulkBenchVal";
    const double t0 = NowMs();
    StartCsvBulkCommand(s, r);
    start = std::max(start, NowMs() - t0);
    while (CsvBulkJobRunning()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      const double step = NowMs();
      StepCsvBulkJob();
      const double ms = NowMs() - step;
      worst = std::max(worst, ms);
      if (!CsvBulkJobRunning()) finish = std::max(finish, ms);
    }
    worst = std::max(worst, start);
    total = NowMs() - t0;
    if (!BenchMain::CheckDidWork(state, Document_Core::Undo(s->text) == 1, "the command changed nothing")) return;
    Document_Core::DeleteSnapshotFiles(s->text);
    Document_Core::StartFreshHistory(s->text, 1);
  }
  state.counters["max_gui_step_ms"] = worst;
  state.counters["start_step_ms"] = start;
  state.counters["finish_step_ms"] = finish;
  state.counters["run_ms"] = total;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  if (!BenchMain::CsvFileOrCorpus(argc, argv, QUORVEX_SOURCE_DIR, "quorvex-csv-bulk", &g_file, &g_folder, &rest))
    return 1;
  std::string cached;
  BenchMain::RunShell("cat " + BenchMain::ShellQuoted(g_file) + " > /dev/null", &cached);
  G_ActiveTab = &g_tab;
  using Body = void (*)(benchmark::State&);
  const std::pair<const char*, Body> benchmarks[] = {{"BM_FillColumn", BM_FillColumn},
                                                     {"BM_ReplaceInVisible", BM_ReplaceInVisible},
                                                     {"BM_NumberVisible", BM_NumberVisible},
                                                     {"BM_DeleteVisible", BM_DeleteVisible},
                                                     {"BM_DeleteHidden", BM_DeleteHidden},
                                                     {"BM_FillCommandSteps", BM_FillCommandSteps}};
  for (const auto& [name, body] : benchmarks)
    benchmark::RegisterBenchmark(name, body)->Iterations(3)->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_session) {
    Document_Core::DeleteSnapshotFiles(g_session->text);
    DestroyEditorSession(g_session);
  }
  G_ActiveTab = nullptr;
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return BenchMain::GoalsExitCode();
}
