// Find Files' search engine over a tree of logs, beside find and grep.
//
//   bench_fm_find_files [--tree=D] [--text=T] [--files=N] [--big-mib=M] [benchmark flags]
//
// Without --tree a tree is generated in a temporary folder (removed at the end): N ASCII logs
// (default 2,000) of 1 KiB to 64 KiB in 20 folders, plus two logs of M MiB (default 40); T
// (default "needle-7f3a") in 1% of the logs, and once across the 4 MiB window boundary of the
// first big log. The full-size run of the issue (20,000 logs, two of 100 MiB) is
// --files=20000 --big-mib=100 (about 1 GiB: mind the disk).
// BM_FindFilesName: the mask "*7.log" only, beside `find D -name '*7.log'`.
// BM_FindFilesText: T, beside `LC_ALL=C grep -rlF T D`.
// BM_FindFilesTextNoCase: T ignoring case, beside `LC_ALL=C grep -rliF T D`.
// Best of 3 each, in the same run; the file lists must be equal (else the benchmark fails).
// Counters best_ms, tool_best_ms, ratio, hits, rss_anon_growth_mib (anonymous resident memory
// grown since the start). Goals: ratio <= 1.0, growth <= 64 MiB.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "bench_main.h"
#include "core/document/background/worker_events.h"
#include "filemanager/tools/find_files.h"

namespace {

std::string g_tree;
std::string g_text = "needle-7f3a";
int64_t g_files = 2000;
int64_t g_bigMib = 40;
double g_anonBefore = 0;

double RssAnonMib() {
  double kib = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "RssAnon: %lf", &kib) == 1) break;
    std::fclose(f);
  }
  return kib / 1024.0;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::perror("write");
  close(fd);
}

// Lines of a log; `text` replaces a word in the middle of the file when given.
std::string LogBytes(int64_t size, uint64_t seed, const std::string& text) {
  std::string s;
  s.reserve(size_t(size) + 128);
  uint64_t r = seed * 2654435761u + 1;
  for (int64_t line = 0; int64_t(s.size()) < size; ++line) {
    BenchMain::AppendWordLogLine(&r, line, BenchMain::kLogWords, "", &s);
  }
  s.resize(size_t(size));
  if (!text.empty()) s.replace(s.size() / 2, text.size(), text);
  return s;
}

void MakeTree(const std::string& dir) {
  for (int d = 0; d < 20; ++d) mkdir((dir + "/d" + std::to_string(d)).c_str(), 0755);
  for (int64_t i = 0; i < g_files; ++i) {
    const int64_t size = 1024 + (i * 104729) % (63 * 1024);
    const std::string path = dir + "/d" + std::to_string(i % 20) + "/app-" + std::to_string(i) + ".log";
    WriteFile(path, LogBytes(size, uint64_t(i), i % 100 == 42 ? g_text : ""));
  }
  for (int b = 0; b < 2; ++b) {
    std::string big = LogBytes(g_bigMib << 20, uint64_t(1000 + b), "");
    if (b == 0 && int64_t(big.size()) > kFindWindowBytes + 64)
      big.replace(size_t(kFindWindowBytes - g_text.size() / 2), g_text.size(), g_text);
    WriteFile(dir + "/big-" + std::to_string(b) + ".log", big);
  }
}

std::set<std::string> Lines(const std::string& out) {
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) lines.insert(l);
  return lines;
}

std::set<std::string> Search(const FindFilesOptions& o) {
  std::set<std::string> found;
  if (StartFindFiles(o) != 1) return found;
  WaitFindFilesEnded();
  DiscardHeadlessWorkerEvents();
  FindFilesResults r;
  GetFindFilesResults(r);
  for (const FindFilesResult& item : r.Items) found.insert(item.FullPath);
  return found;
}

void RunBeside(benchmark::State& state, const FindFilesOptions& o, const std::string& tool) {
  double best = 1e300;
  std::set<std::string> found;
  for (auto _ : state) {
    const double t0 = NowMs();
    found = Search(o);
    best = std::min(best, NowMs() - t0);
  }
  const BenchMain::ToolRuns runs = BenchMain::BestOfThree(tool + " >/dev/null");
  std::string out;
  BenchMain::RunShell(tool, &out);
  std::set<std::string> expected;
  for (const std::string& l : Lines(out)) expected.insert(l.rfind("//", 0) == 0 ? l.substr(1) : l);
  state.counters["best_ms"] = best;
  state.counters["tool_best_ms"] = runs.bestMs;
  if (runs.bestMs > 0) state.counters["ratio"] = best / runs.bestMs;
  state.counters["hits"] = double(found.size());
  state.counters["rss_anon_growth_mib"] = RssAnonMib() - g_anonBefore;
  if (found != expected)
    state.SkipWithError(("the file lists differ: " + std::to_string(found.size()) + " found, " +
                         std::to_string(expected.size()) + " by the tool").c_str());
}

FindFilesOptions Options() {
  FindFilesOptions o;
  o.Roots = {g_tree};
  return o;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void BM_FindFilesName(benchmark::State& state) {
  FindFilesOptions o = Options();
  o.Mask = "*7.log";
  RunBeside(state, o, "find " + BenchMain::ShellQuoted(g_tree) + " -name '*7.log'");
}

void BM_FindFilesText(benchmark::State& state) {
  FindFilesOptions o = Options();
  o.Text = Wide(g_text);
  o.CaseSensitive = true;
  RunBeside(state, o, "LC_ALL=C grep -rlF " + BenchMain::ShellQuoted(g_text) + " " + BenchMain::ShellQuoted(g_tree));
}

void BM_FindFilesTextNoCase(benchmark::State& state) {
  FindFilesOptions o = Options();
  o.Text = Wide(g_text);
  RunBeside(state, o, "LC_ALL=C grep -rliF " + BenchMain::ShellQuoted(g_text) + " " + BenchMain::ShellQuoted(g_tree));
}

}  // namespace

int main(int argc, char** argv) {
  g_anonBefore = RssAnonMib();
  const BenchMain::Input input(argc, argv,
                               {.pathSwitch = "--tree=",
                                .folderPrefix = "quorvex-fm-find",
                                .generatedName = "",
                                .readIntoCache = true,
                                .generate = MakeTree},
                               {BenchMain::TextSwitch("--text=", &g_text), BenchMain::NumberSwitch("--files=", &g_files),
                                BenchMain::NumberSwitch("--big-mib=", &g_bigMib)});
  if (!input.Ready()) {
    std::fprintf(stderr, "bench_fm_find_files: no tree to search\n");
    return 1;
  }
  g_tree = input.Path();
  while (g_tree.size() > 1 && g_tree.back() == '/') g_tree.pop_back();
  g_anonBefore = RssAnonMib();
  for (auto* bm : {benchmark::RegisterBenchmark("BM_FindFilesName", BM_FindFilesName),
                   benchmark::RegisterBenchmark("BM_FindFilesText", BM_FindFilesText),
                   benchmark::RegisterBenchmark("BM_FindFilesTextNoCase", BM_FindFilesTextNoCase)})
    bm->Iterations(3)->Unit(benchmark::kMillisecond);
  return BenchMain::RunBenchmarks(argc, argv);
}
