// The grid's export through the export worker: the row snapshot of an open tab under a column
// filter on region (/^us-/, about half the rows) and of the whole tab, with the worker's events
// taken as the main loop's wait takes them (at once, the wait ending at least every 16 ms). Parquet goes beside the analytical engine's own COPY of
// the same rows (best of 3 each, one of theirs after each of ours); XLSX, of a tab whose filtered rows fit in one sheet (the
// first --xlsx-rows rows of the corpus, default 2,000,000: about 1,000,000 filtered rows),
// beside openpyxl's write-only workbook of the same rows read with python's csv module (Debian's
// interpreter, which python3-openpyxl installs into).
//
//   bench_export_grid [--file=F] [--rows=N] [--xlsx-rows=N] [benchmark flags]
//
// Without --file bench/make-csv-corpus.sh writes N rows (default 3,500,000) into a temporary
// folder (removed at the end). Counters: rows (written), peak_rss_mb, max_gui_step_ms (every pump
// step and the launch), max_launch_ms (the launch alone: the row snapshot), best_ms, engine_best_ms / openpyxl_best_ms and engine_ratio /
// openpyxl_ratio (our time over theirs: below 1 is faster), cpu_ms / engine_cpu_ms and
// engine_cpu_ratio (the least processor time of the 3 runs, every thread, what the worker
// releases after its result included). Goals: filtered Parquet <= 1.0 x the
// engine, whole file <= 1.3 x, XLSX <= 0.5 x openpyxl, no GUI step over 16 ms.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/document/io/document_open.h"
#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"
#include "engine_library.h"
#include "grid_canvas.h"
#include "sql/engine/duckdb_memory.h"
#include "platform/ui/input/ui_events.h"
#include "tabular/editor/filter/csv_column_filter.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/filter/csv_filter_pattern.h"
#include "tabular/export/export_job.h"
#include "tabular/ui/export/csv_export_command.h"
#include "view/editing/session_change_pass.h"
#include "tabular/state/table_state.h"

namespace {

std::string g_file, g_xlsxFile, g_folder, g_out;

// The process's processor time so far (every thread, user and system).
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) / 1000.0;
}

using BenchMain::PeakRssMb;

EditorSession* Open(benchmark::State& state, const std::string& file) {
  Harness& h = H();
  if (!h.ready) {
    state.SkipWithError("no window");
    return nullptr;
  }
  h.Fresh();
  if (Document_Core::OpenPathUsingCurrentPreferences(h.session, file) != 1) {
    state.SkipWithError("open failed");
    return nullptr;
  }
  EditorSession* s = h.tab.activeSession;
  if (!TickUntilIndexed(s)) return nullptr;
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  return s;
}

bool FilterUsRegion(EditorSession* s) {
  std::u16string pattern;
  int64_t flags = 0;
  CsvFilterParsePattern(u"/^us-/", &pattern, &flags);
  if (LaunchCsvColumnFilter(s, 4, pattern, flags) != 1) return false;
  while (TableModeOf(s).CsvFilterRunning || TableModeOf(s).PendingResults) {
    DispatchPendingEvents();
    TryApplyPendingSessionResults(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return IsCsvFilterProjectionActive(s) != 0;
}

struct ExportRun {
  double totalMs = -1, maxStepMs = 0, launchMs = 0, cpuMs = 0;
  int64_t rows = -1;
};

// One export from the launch to the worker's last event, the events pumped as the timer does.
ExportRun ExportOnce(EditorSession* s, int64_t format) {
  ExportRun run;
  const double t0 = NowMs(), cpu0 = CpuMs();
  if (LaunchCsvExport(s, std::u16string(g_out.begin(), g_out.end()), format, u"", nullptr) != 1) return run;
  run.maxStepMs = run.launchMs = NowMs() - t0;
  ExportJob* job = static_cast<ExportJob*>(TableModeOf(s).CsvRunningExportJob);
  int64_t rows = 0;
  while (TableModeOf(s).CsvExportRunning) {
    // The main loop's wait: a worker's event ends it at once, else the frame's 16 ms.
    const int kind = Ui::WaitWindowEvent(16);
    const double a = NowMs();
    // The count is read before each handling, as the handler frees the job with the last event.
    if (kind != Ui::Ev_None) {
      const Ui::UiEvent& e = Ui::CurrentEvent();
      rows = job->rowsWritten.load();
      HandleWorkerEvent(WorkerEvent{e.kind, e.window, e.data});
    }
    if (TableModeOf(s).CsvExportRunning) rows = job->rowsWritten.load();
    DispatchPendingEvents();
    run.maxStepMs = std::max(run.maxStepMs, NowMs() - a);
  }
  run.totalMs = NowMs() - t0;
  // The worker's releases after its result (the engine's close, the snapshot's mapping) count
  // too, and end before the next launch, as a user's next export comes later.
  while (RunningWorkerCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ReapFinishedWorkers();
  run.cpuMs = CpuMs() - cpu0;
  std::error_code ec;
  if (std::filesystem::file_size(g_out, ec) > 0 && !ec) run.rows = rows;
  std::filesystem::remove(g_out, ec);
  return run;
}

// One run of the engine's own COPY of the same rows: its time and processor time, or -1.
struct EngineRun {
  double ms = -1, cpuMs = -1;
};
EngineRun EngineOnce(bool filtered) {
  const std::string target = g_folder + "/engine.parquet";
  const std::string sql = "COPY (SELECT * FROM read_csv('" + g_file + "', all_varchar=true)" +
                          (filtered ? " WHERE region LIKE 'us-%'" : "") + ") TO '" + target +
                          "' (FORMAT PARQUET, COMPRESSION ZSTD)";
  EngineRun run;
  std::u16string error;
  const double t0 = NowMs(), cpu0 = CpuMs();
  if (DuckDbExecuteInMemory(std::u16string(sql.begin(), sql.end()), &error, nullptr, 0)) {
    run.ms = NowMs() - t0;
    run.cpuMs = CpuMs() - cpu0;
  }
  std::filesystem::remove(target);
  return run;
}

// openpyxl's write-only workbook of the file's rows whose region starts with "us-"; prints the
// rows written.
constexpr char kOpenpyxlScript[] = R"(import csv, sys
from openpyxl import Workbook
wb = Workbook(write_only=True)
ws = wb.create_sheet()
n = 0
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    r = csv.reader(f)
    head = next(r)
    ws.append(head)
    k = head.index('region')
    for row in r:
        if row[k].startswith('us-'):
            ws.append(row)
            n += 1
wb.save(sys.argv[2])
print(n)
)";

BenchMain::ToolRuns OpenpyxlBest() {
  const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string target = g_folder + "/openpyxl.xlsx";
  BenchMain::ToolRuns runs = BenchMain::BestOfThree(python + " -c " + BenchMain::ShellQuoted(kOpenpyxlScript) + " " +
                                                    BenchMain::ShellQuoted(g_xlsxFile) + " " +
                                                    BenchMain::ShellQuoted(target));
  std::filesystem::remove(target);
  return runs;
}

void Run(benchmark::State& state, int64_t format, bool filtered) {
  EditorSession* s = Open(state, format == kExportXlsx ? g_xlsxFile : g_file);
  if (!s) return;
  if (filtered && !FilterUsRegion(s)) {
    state.SkipWithError("the column filter did not install");
    return;
  }
  double best = 1e300, bestCpu = 1e300, maxStep = 0, maxLaunch = 0;
  double engine = 1e300, engineCpu = 1e300;  // the engine's runs alternate with ours: a change of load meets both
  int64_t rows = -1;
  for (auto _ : state) {
    const ExportRun run = ExportOnce(s, format);
    if (run.rows < 0) {
      state.SkipWithError("the export failed");
      break;
    }
    if (format == kExportParquet) {
      const EngineRun theirs = EngineOnce(filtered);
      if (theirs.ms >= 0) engine = std::min(engine, theirs.ms), engineCpu = std::min(engineCpu, theirs.cpuMs);
    }
    rows = run.rows;
    best = std::min(best, run.totalMs);
    bestCpu = std::min(bestCpu, run.cpuMs);
    maxStep = std::max(maxStep, run.maxStepMs);
    maxLaunch = std::max(maxLaunch, run.launchMs);
    state.SetIterationTime(run.totalMs / 1000.0);
  }
  state.counters["rows"] = double(rows);
  state.counters["best_ms"] = best;
  state.counters["cpu_ms"] = bestCpu;
  state.counters["peak_rss_mb"] = PeakRssMb();
  state.counters["max_gui_step_ms"] = maxStep;
  state.counters["max_launch_ms"] = maxLaunch;
  if (format == kExportParquet) {
    if (engine < 1e300) {
      state.counters["engine_best_ms"] = engine;
      state.counters["engine_cpu_ms"] = engineCpu;
      state.counters["engine_ratio"] = best / engine;
      state.counters["engine_cpu_ratio"] = bestCpu / engineCpu;
    }
  } else if (format == kExportXlsx) {
    const BenchMain::ToolRuns theirs = OpenpyxlBest();
    state.counters["openpyxl_best_ms"] = theirs.bestMs;
    state.counters["openpyxl_rows"] = double(theirs.count);
    if (theirs.succeeded && theirs.bestMs > 0) state.counters["openpyxl_ratio"] = best / theirs.bestMs;
    else std::printf("openpyxl could not run (is python3-openpyxl installed?)\n");
  }
}

void BM_ExportGridParquet(benchmark::State& state) { Run(state, kExportParquet, true); }
void BM_ExportGridParquetWhole(benchmark::State& state) { Run(state, kExportParquet, false); }
void BM_ExportGridXlsx(benchmark::State& state) { Run(state, kExportXlsx, true); }

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<char*> rest;
  int64_t rows = 3500000, xlsxRows = 2000000;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    else if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::max(2LL, std::atoll(argv[i] + 7));
    else if (std::strncmp(argv[i], "--xlsx-rows=", 12) == 0) xlsxRows = std::max(2LL, std::atoll(argv[i] + 12));
    else rest.push_back(argv[i]);
  }
  g_folder = MakeTempFolder("quorvex-export-grid");
  g_out = g_folder + "/out";
  const bool ownFile = g_file.empty();
  if (ownFile) {
    g_file = g_folder + "/rows.csv";
    if (!BenchMain::MakeCsvCorpus(QUORVEX_SOURCE_DIR, g_file, rows)) return 1;
  }
  // The first rows of the same file (the header and xlsxRows rows).
  g_xlsxFile = g_folder + "/xlsx_rows.csv";
  std::string out;
  if (BenchMain::RunShell("head -n " + std::to_string(xlsxRows + 1) + " " + BenchMain::ShellQuoted(g_file) + " > " +
                              BenchMain::ShellQuoted(g_xlsxFile), &out) != 0)
    return 1;
  benchmark::RegisterBenchmark("BM_ExportGridParquet", BM_ExportGridParquet)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ExportGridParquetWhole", BM_ExportGridParquetWhole)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ExportGridXlsx", BM_ExportGridXlsx)
      ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
  int count = int(rest.size());
  benchmark::Initialize(&count, rest.data());
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  H().Close();
  std::filesystem::remove_all(g_folder);
  return 0;
}
