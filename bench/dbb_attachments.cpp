// Linked attachments of a large file beside cp copying the same file, in the same run.
//
//   bench_dbb_attachments [--file=F] [--work=W] [benchmark flags]
//
// F (without --file a 1 GiB file of varying log lines is generated and removed afterwards) is
// attached to record 1 of a table in the database W/bench.db (opened as DB Builder opens a
// database), which links it: the copy goes to
// W/bench.files/. BM_AttachLinked times the attach (the database, its row and the copy made
// new for each run, untimed); BM_ExtractLinked times extracting the linked copy to W/out.
// Each is run three times, each run followed by a `cp F W/copy`, and the best of each side counts; the
// counters best_ms, cp_best_ms and ratio (ours / cp) are printed. The goal is a ratio of 1.1 or
// less. W defaults to the folder of F.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_main.h"
#include "bench_timing.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/reports/attachments/store/attachment_extract.h"
#include "dbbuilder/reports/attachments/store/attachment_store.h"

namespace {

std::string G_File, G_Work;

// One `cp F W/copy`, its earlier copy removed first (untimed); -1 when cp failed.
double CpOnceMs() {
  const std::string copy = G_Work + "/copy";
  unlink(copy.c_str());
  const double start = NowMs();
  if (std::system(("cp " + BenchMain::ShellQuoted(G_File) + " " + BenchMain::ShellQuoted(copy)).c_str()) != 0) return -1;
  return NowMs() - start;
}

std::u16string DatabasePath() { return Utf8ToUtf16(G_Work + "/bench.db"); }

// A new database with record 1 in a table of one BLOB column, opened as DB Builder opens a
// database (its journal and sync settings are what an attach commits under); the earlier one
// and its copies gone.
sqlite3* FreshDatabase() {
  std::error_code ignored;
  for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(G_Work + "/bench.db" + side, ignored);
  std::filesystem::remove_all(G_Work + "/bench.files", ignored);
  sqlite3* db = nullptr;
  if (Dbb::DbOpen(DatabasePath(), false, &db) != 0) return nullptr;
  Dbb::DbExec(db, u"CREATE TABLE items (id INTEGER PRIMARY KEY, doc BLOB); INSERT INTO items VALUES (1, NULL)");
  Dbb::DbClose(db);
  db = nullptr;
  std::u16string message;
  if (Dbb::OpenDbbDatabase(DatabasePath(), false, &db, 0, &message) != 0) return nullptr;
  // A database in use has its write-ahead log: the log's one-time start (made and synced at the
  // first write after opening) is not part of attaching a file. The write must change the row:
  // the library skips one that leaves it as it was, and the log would then start in the attach.
  Dbb::DbExec(db, u"UPDATE items SET doc = X'' WHERE id = 1");
  return db;
}

void CloseDatabase(sqlite3* db) { Dbb::CloseDbbDatabase(db, DatabasePath()); }

void Report(benchmark::State& state, const char* name, double best, double cp) {
  unlink((G_Work + "/copy").c_str());
  state.counters["best_ms"] = best;
  state.counters["cp_best_ms"] = cp;
  state.counters["ratio"] = cp > 0 ? best / cp : -1;
  std::printf("%s: ours %.1f ms, cp %.1f ms, ratio %.3f\n", name, best, cp, cp > 0 ? best / cp : -1);
}

// cp takes its turn after each of ours, so that both meet the same machine: a page cache still
// writing back (a generated input, the copies before) or a burst of other work.
double BestCp(double best, double cp) { return cp < 0 || best < 0 ? -1 : std::min(best, cp); }

void BM_AttachLinked(benchmark::State& state) {
  double best = 1e300, cpBest = 1e300;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      sqlite3* db = FreshDatabase();
      if (!db) {
        state.SkipWithError("the database could not be made");
        return;
      }
      const double start = NowMs();
      const int ok = Dbb::DBB_AttachFile(db, u"items", u"doc", 1, Utf8ToUtf16(G_File), -1);
      best = std::min(best, NowMs() - start);
      CloseDatabase(db);
      if (!ok) {
        state.SkipWithError("the attach failed");
        return;
      }
      cpBest = BestCp(cpBest, CpOnceMs());
    }
  }
  CloseDatabase(FreshDatabase());
  Report(state, "BM_AttachLinked", best, cpBest);
}

void BM_ExtractLinked(benchmark::State& state) {
  sqlite3* db = FreshDatabase();
  if (!db || !Dbb::DBB_AttachFile(db, u"items", u"doc", 1, Utf8ToUtf16(G_File), -1)) {
    state.SkipWithError("the attach failed");
    return;
  }
  const std::string out = G_Work + "/out";
  double best = 1e300, cpBest = 1e300;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      unlink(out.c_str());
      const double start = NowMs();
      const int code = Dbb::DBB_Attachment_ExtractBlob(db, u"items", u"doc", 1, Utf8ToUtf16(out));
      best = std::min(best, NowMs() - start);
      if (code != 0) {
        state.SkipWithError("the extraction failed");
        break;
      }
      cpBest = BestCp(cpBest, CpOnceMs());
    }
  }
  unlink(out.c_str());
  CloseDatabase(db);
  CloseDatabase(FreshDatabase());
  std::error_code ignored;
  for (const char* side : {"", "-wal", "-shm", "-journal", ".lock"})
    std::filesystem::remove(G_Work + "/bench.db" + side, ignored);
  std::filesystem::remove_all(G_Work + "/bench.files", ignored);
  Report(state, "BM_ExtractLinked", best, cpBest);
}

BENCHMARK(BM_AttachLinked)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractLinked)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(
      argc, argv,
      {.folderPrefix = "quorvex-bench-attach",
       .generatedName = "big.bin",
       .generate =
           [](const std::string& path) {
             BenchMain::WriteVaryingLog(path, int64_t(1) << 30);
             // On disk before anything is timed: its writeback would slow whichever side ran first.
             const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
             if (fd >= 0) {
               fdatasync(fd);
               close(fd);
             }
           }},
      {BenchMain::TextSwitch("--work=", &G_Work)});
  if (!input.Ready()) {
    std::fprintf(stderr, "no input file\n");
    return 0;
  }
  G_File = input.Path();
  if (G_Work.empty()) G_Work = std::filesystem::path(G_File).parent_path().string();
  std::filesystem::create_directories(G_Work);
  return BenchMain::RunBenchmarks(argc, argv);
}
