// Report pagination over a table source, beside the sqlite3 shell reading the same rows in the
// same order.
//
//   bench_dbb_report_pages [--db=F] [benchmark flags]
//
// Table orders (id INTEGER PRIMARY KEY, region of 5 values, city of 40, customer, amount REAL);
// without --db files of 10,000 and 1,000,000 rows are made in the temp folder and removed
// afterwards. BM_PaginateReport/<rows>: PaginateReportFromSource from a fresh source, groups
// region and city (repeated on every page), sum(amount) footers and a summary with count() and
// avg(amount); counters pages, items and peak_rss_mb (the peak resident set above the one before
// the run). Afterwards, best of 3 each: one pagination and the shell's
// "SELECT rowid, region, city, amount FROM orders ORDER BY region, city, rowid" > /dev/null, and
// their ratios, in wall time and in processor time (this process's threads against the shell's;
// on a shared machine the other work there does not count). The shell's output is read through a
// pipe; a run in which either side made nothing fails.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "sqlite_fixture.h"
#include "bench_main.h"
#include "bench_timing.h"
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/text_utf.h"
#include "core/work/worker_registry.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace {

struct Table {
  std::string path;
  sqlite3* conn = nullptr;
  int64_t rows = 0;
};

std::vector<Table> g_tables;
Dbb::ReportDefinition g_report;

// "VmRSS" or "VmHWM" of /proc/self/status, in MiB.
double StatusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
  }
  return 0;
}

// Starts the peak resident set afresh (Linux resets VmHWM on "5").
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

Dbb::ReportWidget Aggregate(const char16_t* function, const char16_t* column) {
  Dbb::ReportWidget w;
  w.type = Dbb::kWidgetAggregate;
  w.agg_func_name = function;
  w.agg_column = column;
  return w;
}

Dbb::ReportBand Band(int64_t kind, const char16_t* field, int64_t level, double height) {
  Dbb::ReportBand b;
  b.kind = kind;
  b.name = Dbb::ReportBandKindName(kind);
  b.group_field = field;
  b.group_level = level;
  b.height = height;
  return b;
}

void MakeReport() {
  Dbb::NewReportDefinition(&g_report, u"orders", u"Orders");
  g_report.detail_band.height = 14;
  Dbb::ReportWidget amount;
  amount.type = Dbb::kWidgetField;
  amount.column_name = u"amount";
  g_report.detail_band.widgets = {amount};
  g_report.group_header_bands = {Band(Dbb::kBandGroupHeader, u"region", 0, 18),
                                 Band(Dbb::kBandGroupHeader, u"city", 1, 16)};
  g_report.group_header_bands[1].repeat_on_every_page = 1;
  g_report.group_footer_bands = {Band(Dbb::kBandGroupFooter, u"region", 0, 16),
                                 Band(Dbb::kBandGroupFooter, u"city", 1, 14)};
  for (Dbb::ReportBand& footer : g_report.group_footer_bands) footer.widgets = {Aggregate(u"sum", u"amount")};
  g_report.has_summary = 1;
  g_report.summary_band = Band(Dbb::kBandSummary, u"", 0, 30);
  g_report.summary_band.widgets = {Aggregate(u"count", u""), Aggregate(u"avg", u"amount")};
}

struct Run {
  int64_t pages = 0, items = 0;
  double ms = 0, cpuMs = 0, peakMiB = 0;
};

Run PaginateOnce(const Table& t) {
  Run run;
  // The fresh source (and its count) is made before the clock starts: the pagination is timed.
  Dbb::DbbTableSource* source = Dbb::DbbTableSource_New(t.conn, u"orders");
  ResetPeak();
  const double before = StatusMiB("VmRSS:");
  const double start = NowMs(), cpuStart = OwnCpuMs();
  Dbb::ReportPageSet pages;
  Dbb::ReportAggState state;
  if (!Dbb::PaginateReportFromSource(&g_report, source, &pages, &state, u"", 0, 1)) {
    std::fprintf(stderr, "bench_dbb_report_pages: pagination failed\n");
  }
  run.ms = NowMs() - start;
  run.cpuMs = OwnCpuMs() - cpuStart;
  run.pages = pages.page_count;
  for (const Dbb::ReportPage& page : pages.pages) run.items += int64_t(page.items.size());
  run.peakMiB = StatusMiB("VmHWM:") - before;
  Dbb::ClearReportPages(&pages);
  Dbb::DbbTableSource_Free(source);
  return run;
}

void BM_PaginateReport(benchmark::State& state) {
  const Table& t = g_tables[size_t(state.range(1))];
  Run run;
  for (auto _ : state) run = PaginateOnce(t);
  state.counters["pages"] = double(run.pages);
  state.counters["items"] = double(run.items);
  state.counters["peak_rss_mb"] = run.peakMiB;
}

struct ShellTimes {
  double ms = -1, cpuMs = -1;
};

// The shell's rows are read through a pipe to their end, as a user's next tool would read them.
ShellTimes ShellMs(const Table& t) {
  const std::string command = "sqlite3 -batch " + BenchMain::ShellQuoted(t.path) +
                              " \"SELECT rowid, region, city, amount FROM orders ORDER BY region, city, rowid\"";
  ShellTimes best{1e300, 1e300};
  for (int i = 0; i < 3; ++i) {
    std::string out;
    const double start = NowMs(), cpuStart = ChildrenCpuMs();
    if (BenchMain::RunShell(command, &out) != 0 || out.empty()) return {};
    best.ms = std::min(best.ms, NowMs() - start);
    best.cpuMs = std::min(best.cpuMs, ChildrenCpuMs() - cpuStart);
  }
  return best;
}

bool MakeTable(const std::string& path, int64_t rows) {
  return RunFixtureScript(
      path,
      "CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, city TEXT, customer TEXT, amount REAL);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
      std::to_string(rows) +
      ") INSERT INTO orders SELECT x, 'Region ' || (x * 13 % 5), 'City ' || (x * 7 % 40), 'Customer ' || x,"
      " (x * 37 % 100000) / 100.0 FROM c;");
}

int64_t CountRows(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int64_t n = 0;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM orders", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  std::string given;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) {
      given = argv[i] + 5;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::string dir = MakeTempFolder("quorvex-dbb-report");
  if (dir.empty()) return 1;
  if (!given.empty()) {
    g_tables.push_back({given});
  } else {
    for (int64_t rows : {int64_t(10'000), int64_t(1'000'000)}) {
      Table t;
      t.path = dir + "/orders_" + std::to_string(rows) + ".sqlite";
      std::printf("making %lld rows in %s ...\n", static_cast<long long>(rows), t.path.c_str());
      if (!MakeTable(t.path, rows)) return 1;
      g_tables.push_back(t);
    }
  }
  for (Table& t : g_tables) {
    std::u16string message;
    if (Dbb::OpenDbbDatabase(Utf8ToUtf16(t.path), false, &t.conn, 0, &message) != 0) {
      std::fprintf(stderr, "bench_dbb_report_pages: %s\n", Utf16ToUtf8(message).c_str());
      return 1;
    }
    t.rows = CountRows(t.conn);
  }
  MakeReport();

  for (size_t i = 0; i < g_tables.size(); ++i)
    benchmark::RegisterBenchmark("BM_PaginateReport", BM_PaginateReport)
        ->Args({g_tables[i].rows, int64_t(i)})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  int benchArgc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  BenchVerdict::RunSpecifiedBenchmarks();

  std::printf("\nbest of 3 (wall, then processor time)\n%10s %10s %10s %7s %10s %10s %7s %8s %14s\n", "rows",
              "ours ms", "sqlite3 ms", "ratio", "ours cpu", "sqlite3 cpu", "ratio", "pages", "peak RSS MiB");
  bool failed = false;
  for (const Table& t : g_tables) {
    Run best;
    best.ms = best.cpuMs = 1e300;
    for (int i = 0; i < 3; ++i) {
      const Run run = PaginateOnce(t);
      if (run.ms < best.ms) {
        const double cpu = std::min(best.cpuMs, run.cpuMs);
        best = run;
        best.cpuMs = cpu;
      }
      best.cpuMs = std::min(best.cpuMs, run.cpuMs);
    }
    const ShellTimes shell = ShellMs(t);
    if (best.pages < 1 || best.items < 1 || shell.ms < 0) {
      std::fprintf(stderr, "bench_dbb_report_pages: no pages made, or the sqlite3 shell gave no rows\n");
      failed = true;
    }
    std::printf("%10lld %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f %8lld %14.1f\n", static_cast<long long>(t.rows),
                best.ms, shell.ms, shell.ms > 0 ? best.ms / shell.ms : 0.0, best.cpuMs, shell.cpuMs,
                shell.cpuMs > 0 ? best.cpuMs / shell.cpuMs : 0.0, static_cast<long long>(best.pages), best.peakMiB);
  }

  for (Table& t : g_tables) Dbb::CloseDbbDatabase(t.conn, Utf8ToUtf16(t.path));
  ShutdownWorkers();
  if (given.empty()) {
    for (const Table& t : g_tables)
      for (const char* side : {"", "-wal", "-shm", ".lock"}) unlink((t.path + side).c_str());
  }
  rmdir(dir.c_str());
  return failed ? 1 : 0;
}
