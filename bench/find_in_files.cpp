// The Find in Files worker, headless, beside `grep -rc -F` over the same tree of text files and
// `zgrep -c -F` over the same folder of .gz files, best of 3 each.
//
//   bench_find_in_files [--dir=D] [--pattern=P] [--files=N] [--file-bytes=B] [benchmark flags]
//
// BM_FindInFilesWorker/0 searches the text tree, /1 the gzip folder (a named --dir without those
// parts: the folder itself, and its .gz files). Without --dir a tree of N
// (2000) log files of about B (100 KiB) each, spread over 20 folders, and a folder of 200 of them
// gzipped are generated into a temporary folder and removed at the end. The worker runs as the
// editor starts it (its token current, its events drained afterwards); it keeps the first 10,000
// matches and counts the rest.
//
// Counters: matches (every match the worker counted), best_ms, grep_best_ms, grep_lines (lines
// grep counted), ratio (best_ms / grep_best_ms). A run that found no match fails.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_main.h"

#include "core/document/background/worker_events.h"
#include "core/document/background/worker_results.h"
#include "core/files/search/find_files_task.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/editor/files/find_in_files.h"

namespace {

std::string g_dir;
std::string g_pattern = "ERROR";
int64_t g_files = 2000;
int64_t g_fileBytes = 100 << 10;

void Generate(const std::string& root) {
  std::printf("generating %lld files of %lld bytes under %s\n", static_cast<long long>(g_files),
              static_cast<long long>(g_fileBytes), root.c_str());
  uint64_t r = 88172645463325252ull;
  for (int64_t f = 0; f < g_files; ++f) {
    const std::string dir = root + "/text/part" + std::to_string(f % 20);
    std::filesystem::create_directories(dir);
    std::string text;
    for (int64_t line = 0; int64_t(text.size()) < g_fileBytes; ++line)
      BenchMain::AppendWordLogLine(&r, line, BenchMain::kLogWords, "", &text);
    const std::string path = dir + "/app" + std::to_string(f) + ".log";
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    if (f < 200) {
      std::filesystem::create_directories(root + "/gz");
      std::system(("gzip -c " + BenchMain::ShellQuoted(path) + " > " +
                   BenchMain::ShellQuoted(root + "/gz/app" + std::to_string(f) + ".log.gz")).c_str());
    }
  }
}

// grep's line count over the folder (the sum of its per-file counts), best of 3.
BenchMain::ToolRuns GrepRuns(const std::string& command) {
  return BenchMain::BestOfThree(command + " | awk -F: '{s+=$NF} END {print s+0}'");
}

// The folder a variant searches: the generated tree's "text" or "gz" part, else the named folder
// itself (its .gz files for the gzip variant).
std::string VariantFolder(bool gz) {
  const std::string part = g_dir + (gz ? "/gz" : "/text");
  std::error_code ignored;
  return std::filesystem::is_directory(part, ignored) ? part : g_dir;
}

bool HasGzFiles(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".gz") return true;
  return false;
}

void BM_FindInFilesWorker(benchmark::State& state) {
  const bool gz = state.range(0) != 0;
  const std::string folder = VariantFolder(gz);
  if (gz && !HasGzFiles(folder)) return state.SkipWithError(("no .gz file in " + folder).c_str());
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
  const std::string pattern = BenchMain::ShellQuoted(g_pattern), quotedFolder = BenchMain::ShellQuoted(folder);
  const BenchMain::ToolRuns grepRuns = GrepRuns(gz ? "LC_ALL=C zgrep -c -F -- " + pattern + " " + quotedFolder + "/*.gz"
                                                   : "LC_ALL=C grep -rc -F -- " + pattern + " " + quotedFolder);
  const double grep = grepRuns.bestMs;
  const long long lines = grepRuns.count;
  state.counters["matches"] = double(found);
  BenchMain::SetBesideGrepCounters(state, best, grep);
  state.counters["grep_lines"] = double(lines);
  std::printf("Find in Files (%s) best %.1f ms, %s best %.1f ms, ratio %.2f; %lld matches, grep counted %lld lines\n",
              gz ? "gzip" : "text tree", best, gz ? "zgrep -c -F" : "grep -rc -F", grep, best / grep,
              static_cast<long long>(found), lines);
  // A search that found nothing measured nothing; grep must have read the same lines.
  if (found == 0) return state.SkipWithError(("found no match of \"" + g_pattern + "\" in " + folder).c_str());
  if (!grepRuns.succeeded || lines < 1 || lines > found)
    state.SkipWithError(("grep counted " + std::to_string(lines) + " lines where the worker found " +
                         std::to_string(found) + " matches")
                            .c_str());
}
BENCHMARK(BM_FindInFilesWorker)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const BenchMain::Input input(
      argc, argv,
      {.pathSwitch = "--dir=", .folderPrefix = "quorvex-find-files", .generatedName = "", .generate = Generate},
      {BenchMain::TextSwitch("--pattern=", &g_pattern), BenchMain::NumberSwitch("--files=", &g_files),
       BenchMain::NumberSwitch("--file-bytes=", &g_fileBytes)});
  if (!input.Ready()) return 1;
  g_dir = input.Path();
  return BenchMain::RunBenchmarks(argc, argv);
}
