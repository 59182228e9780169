// Pages of a table source over ten million rows, beside the sqlite3 shell running the same
// statements.
//
//   bench_dbb_paging [--db=F] [--sql-out=S] [benchmark flags]
//
// Table t (id INTEGER PRIMARY KEY, k INTEGER with index t_k, name TEXT, amount REAL); without
// --db a file of 10,000,000 rows is made in the temp folder and removed afterwards.
// BM_FetchPage/<where>/<sort>: where 0, 1, 2 is a page near the start, the middle and the end,
// its window beginning 500 rows past an anchor; sort 0 is rowid order, 1 k ascending, 2 k
// descending (each counted once, untimed). An iteration empties the cache, fetches 50 rows and
// reads the text of every cell. Afterwards the statements of one fetch (values written in; to S
// when given) are replayed by the sqlite3 shell (many times in one run, less the run's start;
// best of 3) beside the same number of our fetches, both in processor time (a shared machine's
// load does not count), and the ratios are printed: end/start per
// sort (keyset paging keeps it near 1) and ours/shell per page. The constructor's count and
// the sorts' counts are printed too.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "sqlite_fixture.h"
#include "sqlite_replay.h"
#include "bench_timing.h"
#include <sqlite3.h>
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
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"

namespace {

constexpr int64_t kRows = 10'000'000;
constexpr int64_t kPageRows = 50;
const char* const kWhere[] = {"start", "middle", "end"};
const char* const kSort[] = {"rowid", "k ascending", "k descending"};

std::string g_db, g_sqlOut;
sqlite3* g_conn = nullptr;
Dbb::DbbTableSource* g_sources[3] = {};

// The position asked for: its window (100 rows before it) starts 500 rows past an anchor.
int64_t PagePosition(int where, int64_t rows) {
  const int64_t lastAnchor = (rows - 1) / Dbb::kFoundSetAnchorSpacing * Dbb::kFoundSetAnchorSpacing;
  const int64_t anchor = where == 0 ? 0 : where == 1 ? rows / 2 / 1000 * 1000 : lastAnchor;
  return anchor + 600;
}

void FetchAndRead(Dbb::DbbTableSource* ts, int64_t position) {
  Dbb::DbbTableSource_InvalidateCache(ts);
  Dbb::DbbTableSource_FetchPage(ts, position, kPageRows);
  for (int64_t r = position; r < position + kPageRows; ++r)
    for (int64_t c = 0; c < ts->ColumnCount; ++c) {
      std::u16string text = Dbb::DbbTableSource_CellText(ts, r, c);
      benchmark::DoNotOptimize(text);
    }
}

void BM_FetchPage(benchmark::State& state) {
  Dbb::DbbTableSource* ts = g_sources[state.range(1)];
  const int64_t position = PagePosition(int(state.range(0)), ts->RowCount);
  for (auto _ : state) FetchAndRead(ts, position);
}

// The statements one fetch runs, with their values written in.
std::vector<std::string> StatementsOfOneFetch(Dbb::DbbTableSource* ts, int64_t position) {
  return SqliteReplay::TraceStatements(g_conn, [&] { FetchAndRead(ts, position); });
}

double OursMs(Dbb::DbbTableSource* ts, int64_t position, int repeats) {
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const double start = OwnCpuMs();
    for (int i = 0; i < repeats; ++i) FetchAndRead(ts, position);
    best = std::min(best, (OwnCpuMs() - start) / repeats);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--db=", 5) == 0) {
      g_db = argv[i] + 5;
    } else if (std::strncmp(argv[i], "--sql-out=", 10) == 0) {
      g_sqlOut = argv[i] + 10;
    } else {
      args.push_back(argv[i]);
    }
  }
  const std::string dir = MakeTempFolder("quorvex-dbb-paging");
  if (dir.empty()) return 1;
  const bool made = g_db.empty();
  if (made) {
    g_db = dir + "/paging.sqlite";
    std::printf("making %lld rows in %s ...\n", static_cast<long long>(kRows), g_db.c_str());
    if (!MakePagingTable(g_db, kRows)) return 1;
  }
  std::u16string message;
  if (Dbb::OpenDbbDatabase(Utf8ToUtf16(g_db), false, &g_conn, 0, &message) != 0) {
    std::fprintf(stderr, "bench_dbb_paging: %s\n", Utf16ToUtf8(message).c_str());
    return 1;
  }
  for (int sort = 0; sort < 3; ++sort) {
    double start = NowMs();
    g_sources[sort] = Dbb::DbbTableSource_New(g_conn, u"t");
    const double constructed = NowMs() - start;
    start = NowMs();
    if (sort > 0) Dbb::DbbTableSource_SortByColumn(g_sources[sort], 1, sort);
    std::printf("%s: constructor (synchronous count of %lld rows) %.0f ms, sort count %.0f ms\n", kSort[sort],
                static_cast<long long>(g_sources[sort]->RowCount), constructed, NowMs() - start);
  }

  for (int sort = 0; sort < 3; ++sort)
    for (int where = 0; where < 3; ++where)
      benchmark::RegisterBenchmark("BM_FetchPage", BM_FetchPage)->Args({where, sort})->Unit(benchmark::kMicrosecond);
  int benchArgc = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  BenchVerdict::RunSpecifiedBenchmarks();

  std::ofstream sqlOut;
  if (!g_sqlOut.empty()) sqlOut.open(g_sqlOut);
  std::printf("\nprocessor time per page\n%-14s %-7s %12s %12s %8s\n", "sort", "page", "ours ms", "sqlite3 ms",
              "ratio");
  for (int sort = 0; sort < 3; ++sort) {
    double ours[3] = {};
    for (int where = 0; where < 3; ++where) {
      const int64_t position = PagePosition(where, g_sources[sort]->RowCount);
      const std::vector<std::string> statements = StatementsOfOneFetch(g_sources[sort], position);
      if (sqlOut.is_open()) {
        sqlOut << "-- BM_FetchPage/" << where << "/" << sort << "\n";
        for (const std::string& s : statements) sqlOut << s << "\n";
      }
      // Taken in turns, best of five: the machine's other work hits both alike.
      double shell = 1e300;
      ours[where] = 1e300;
      for (int round = 0; round < 5; ++round) {
        ours[where] = std::min(ours[where], OursMs(g_sources[sort], position, 300));
        shell = std::min(shell, SqliteReplay::ShellMs(g_db, statements, dir, 300));
      }
      std::printf("%-14s %-7s %12.4f %12.4f %8.2f\n", kSort[sort], kWhere[where], ours[where], shell,
                  shell > 0 ? ours[where] / shell : 0.0);
    }
    std::printf("%-14s end/start %.2f\n", kSort[sort], ours[2] / ours[0]);
  }

  for (Dbb::DbbTableSource* ts : g_sources) Dbb::DbbTableSource_Free(ts);
  Dbb::CloseDbbDatabase(g_conn, Utf8ToUtf16(g_db));
  ShutdownWorkers();
  if (made) {
    for (const char* side : {"", "-wal", "-shm", ".lock"}) unlink((g_db + side).c_str());
  }
  unlink((dir + "/replay.sql").c_str());
  rmdir(dir.c_str());
  return 0;
}
