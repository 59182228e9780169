// The Find in Files worker, headless, beside `grep -rc -F` over the same tree of text files and
// `zgrep -c -F` over the same folder of .gz files, best of 3 each.
//
//   bench_find_in_files [--dir=D] [--pattern=P] [--files=N] [--file-bytes=B] [benchmark flags]
//
// BM_FindInFilesWorker/0 searches the text tree, /1 the gzip folder. Without --dir a tree of N
// (2000) log files of about B (100 KiB) each, spread over 20 folders, and a folder of 200 of them
// gzipped are generated into a temporary folder and removed at the end. The worker runs as the
// editor starts it (its token current, its events drained afterwards); it keeps the first 10,000
// matches and counts the rest.
//
// Counters: matches (every match the worker counted), best_ms, grep_best_ms, grep_lines (lines
// grep counted), ratio (best_ms / grep_best_ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/document/worker_events.h"
#include "core/document/worker_results.h"
#include "core/files/find_files_task.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/find_in_files.h"

namespace {

std::string g_dir;
std::string g_pattern = "ERROR";
int64_t g_files = 2000;
int64_t g_fileBytes = 100 << 10;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void Generate(const std::string& root) {
  static const char* const kWords[] = {"request", "served", "user",  "cache", "miss", "retry", "timeout", "worker",
                                       "queued",  "done",   "error", "connection", "pool", "ERROR", "INFO", "WARN"};
  uint64_t r = 88172645463325252ull;
  for (int64_t f = 0; f < g_files; ++f) {
    const std::string dir = root + "/text/part" + std::to_string(f % 20);
    std::filesystem::create_directories(dir);
    std::string text;
    for (int64_t line = 0; int64_t(text.size()) < g_fileBytes; ++line) {
      r ^= r << 13, r ^= r >> 7, r ^= r << 17;
      text += "2026-12-27T01:" + std::to_string(line % 60) + ":00.000Z ";
      for (int w = 0; w < int(6 + r % 12); ++w) {
        text += kWords[(r >> (w * 4)) % 16];
        text += ' ';
      }
      text += "id=" + std::to_string(r % 1000000) + "\n";
    }
    const std::string path = dir + "/app" + std::to_string(f) + ".log";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    if (f < 200) {
      std::filesystem::create_directories(root + "/gz");
      std::system(("gzip -c " + Quoted(path) + " > " + Quoted(root + "/gz/app" + std::to_string(f) + ".log.gz")).c_str());
    }
  }
}

// grep's line count over the folder (the sum of its per-file counts), best of 3.
double GrepBestMs(const std::string& command, int64_t* lines) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double start = NowMs();
    std::FILE* p = popen((command + " | awk -F: '{s+=$NF} END {print s+0}'").c_str(), "r");
    if (!p) return -1;
    long long n = 0;
    if (std::fscanf(p, "%lld", &n) != 1) n = -1;
    pclose(p);
    best = std::min(best, NowMs() - start);
    *lines = n;
  }
  return best;
}

void BM_FindInFilesWorker(benchmark::State& state) {
  const bool gz = state.range(0) != 0;
  const std::string folder = g_dir + (gz ? "/gz" : "/text");
  double best = 1e300;
  int64_t found = 0;
  for (auto _ : state) {
    auto* task = new FindInFilesTask;
    task->token = BeginBackgroundOp(kOpFindInFiles);
    task->text = Utf8ToUtf16(g_pattern);
    task->flags = 1;  // match case, as grep -F
    task->folder = Utf8ToUtf16(folder);
    task->mask = u"*.*";
    task->recursive = 1;
    auto* result = new FindInFilesResult;
    result->token = task->token;
    const int64_t token = task->token;
    const double start = NowMs();
    FindInFilesWorker(task, result);
    best = std::min(best, NowMs() - start);
    EndBackgroundOp(token);
    WorkerEvent e;
    while (TakeHeadlessWorkerEvent(e)) {
      if (e.id == Event_WorkerDone) found = reinterpret_cast<FindInFilesResult*>(e.data)->foundCount;
      FreeWorkerEventData(e.id, e.data);
    }
  }
  int64_t lines = 0;
  const double grep = GrepBestMs(gz ? "LC_ALL=C zgrep -c -F -- " + Quoted(g_pattern) + " " + Quoted(folder) + "/*.gz"
                                    : "LC_ALL=C grep -rc -F -- " + Quoted(g_pattern) + " " + Quoted(folder),
                                 &lines);
  state.counters["matches"] = double(found);
  state.counters["best_ms"] = best;
  state.counters["grep_best_ms"] = grep;
  state.counters["grep_lines"] = double(lines);
  state.counters["ratio"] = best / grep;
  std::printf("Find in Files (%s) best %.1f ms, %s best %.1f ms, ratio %.2f; %lld matches, grep counted %lld lines\n",
              gz ? "gzip" : "text tree", best, gz ? "zgrep -c -F" : "grep -rc -F", grep, best / grep,
              static_cast<long long>(found), static_cast<long long>(lines));
}
BENCHMARK(BM_FindInFilesWorker)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0) g_dir = argv[i] + 6;
    if (std::strncmp(argv[i], "--pattern=", 10) == 0) g_pattern = argv[i] + 10;
    if (std::strncmp(argv[i], "--files=", 8) == 0) g_files = std::atoll(argv[i] + 8);
    if (std::strncmp(argv[i], "--file-bytes=", 13) == 0) g_fileBytes = std::atoll(argv[i] + 13);
  }
  std::string generated;
  if (g_dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-find-files-XXXXXX";
    if (!mkdtemp(dir.data())) return 1;
    generated = g_dir = dir;
    std::printf("generating %lld files of %lld bytes under %s\n", static_cast<long long>(g_files),
                static_cast<long long>(g_fileBytes), dir.c_str());
    Generate(dir);
  }
  std::system(("cat $(find " + Quoted(g_dir) + " -type f) > /dev/null").c_str());  // into the page cache
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!generated.empty()) std::filesystem::remove_all(generated);
  return 0;
}
