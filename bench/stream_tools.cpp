// The two whole-file stream tools beside the tools a user would run instead, in one run:
//   BM_StreamReplace       the literal ERROR replaced by FAILURE into a separate output, beside
//   BM_Sed                 sed 's/ERROR/FAILURE/g' F > out
//   BM_StreamReplaceRegex  'ERROR \[w([0-9]+)\]' replaced by 'FAILURE [worker $1]', beside
//   BM_SedRegex            sed -E 's/ERROR \[w([0-9]+)\]/FAILURE [worker \1]/g' F > out
//   BM_SplitLines     parts of 100,000 lines each, beside
//   BM_Split          split -l 100000 F
// Each runs three times; the best time counts. `rss_growth_mib` is the highest resident memory
// seen during our runs (sampled every 5 ms) above what the process held before them. At the end
// the ratios (ours over theirs, below 1 is faster) are printed, and whether our replaced output
// and sed's are the same bytes. Our output is synced before it is renamed into place (as every
// output of the command line); sed's is not.
//
//   build/bench/bench_stream_tools --file=F     (a big log, e.g. from bench/make-big-log.sh)
//
// Outputs go to a temp folder ($TMPDIR, else /tmp) and each is removed as soon as it is measured
// (and hashed), so no more than one copy of the file is ever there.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include "bench_timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/os/process/process_memory.h"
#include "search/stream/stream_replace.h"
#include "tabular/datasets/dataset_split_merge.h"

extern char** environ;

namespace {

std::string g_file;
std::string g_work;  // the run's temp folder
enum Tool { kOurReplace, kSed, kOurRegex, kSedRegex, kOurSplit, kSplit, kTools };
double g_best[kTools] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
uint64_t g_hash[kTools] = {};  // of the last output

constexpr const char* kRegex = "ERROR \\[w([0-9]+)\\]";

// Samples the resident set while a run goes on and keeps the highest value.
class PeakSampler {
 public:
  PeakSampler() : peak_(Platform_Process::GetProcessMemoryUsage()) {
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        peak_.store(std::max(peak_.load(), Platform_Process::GetProcessMemoryUsage()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~PeakSampler() { Stop(); }
  int64_t Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return peak_.load();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> peak_;
  std::thread thread_;
};

// Runs the program with its standard output to the file `outPath`; true on exit 0.
bool RunTool(std::vector<std::string> args, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Fresh(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
}

void Keep(Tool tool, benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  g_best[tool] = std::min(g_best[tool], seconds);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool HaveFile(benchmark::State& state) {
  if (!g_file.empty()) return true;
  state.SkipWithError("give the log to work on with --file=F");
  return false;
}

void Growth(benchmark::State& state, int64_t before, int64_t peak) {
  state.counters["rss_growth_mib"] = double(std::max<int64_t>(0, peak - before)) / 1048576.0;
}

// A hash of the file's bytes, then the file removed.
uint64_t HashAndRemove(const std::string& path) {
  uint64_t h = 1469598103934665603ull;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::vector<unsigned char> block(1 << 20);
    for (size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
      for (size_t i = 0; i < n; ++i) h = (h ^ block[i]) * 1099511628211ull;
    std::fclose(f);
  }
  std::remove(path.c_str());
  return h;
}

void OurReplace(benchmark::State& state, Tool tool, const char* pattern, const char* with) {
  if (!HaveFile(state)) return;
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  int64_t peak = before;
  for (auto _ : state) {
    const std::string out = g_work + "/replaced.log";
    std::remove(out.c_str());
    StreamReplaceSummary summary;
    PeakSampler sampler;
    const auto start = std::chrono::steady_clock::now();
    const int ok = ExecuteStreamReplace(g_file, out, pattern, with, 1, 0, nullptr, {}, 0, &summary);
    Keep(tool, state, Seconds(start));
    peak = std::max(peak, sampler.Stop());
    g_hash[tool] = HashAndRemove(out);
    if (!ok) state.SkipWithError(summary.error.c_str());
    state.SetLabel("lines_changed=" + std::to_string(summary.linesChanged));
  }
  Growth(state, before, peak);
}

void Sed(benchmark::State& state, Tool tool, std::vector<std::string> args) {
  if (!HaveFile(state)) return;
  args.push_back(g_file);
  for (auto _ : state) {
    const std::string out = g_work + "/sed.log";
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunTool(args, out);
    Keep(tool, state, Seconds(start));
    g_hash[tool] = HashAndRemove(out);
    if (!ok) state.SkipWithError("sed failed");
  }
}

void BM_StreamReplace(benchmark::State& state) { OurReplace(state, kOurReplace, "ERROR", "FAILURE"); }
void BM_Sed(benchmark::State& state) { Sed(state, kSed, {"sed", "s/ERROR/FAILURE/g"}); }
void BM_StreamReplaceRegex(benchmark::State& state) { OurReplace(state, kOurRegex, kRegex, "FAILURE [worker $1]"); }
void BM_SedRegex(benchmark::State& state) {
  Sed(state, kSedRegex, {"sed", "-E", std::string("s/") + kRegex + "/FAILURE [worker \\1]/g"});
}
BENCHMARK(BM_StreamReplace)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sed)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReplaceRegex)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SedRegex)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_SplitLines(benchmark::State& state) {
  if (!HaveFile(state)) return;
  const int64_t before = Platform_Process::GetProcessMemoryUsage();
  int64_t peak = before;
  for (auto _ : state) {
    SplitOptions options;
    options.inputPath = g_file;
    options.outputDir = g_work + "/parts";
    options.linesPerPart = 100000;
    options.headerMode = kDatasetNoHeader;
    Fresh(options.outputDir);
    SplitResult result;
    PeakSampler sampler;
    const auto start = std::chrono::steady_clock::now();
    const int code = SplitDataset(options, nullptr, nullptr, &result, nullptr);
    Keep(kOurSplit, state, Seconds(start));
    peak = std::max(peak, sampler.Stop());
    if (code != 0) state.SkipWithError(result.errorMessage.c_str());
    state.SetLabel("parts=" + std::to_string(result.files.size()));
  }
  Growth(state, before, peak);
}
BENCHMARK(BM_SplitLines)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_Split(benchmark::State& state) {
  if (!HaveFile(state)) return;
  for (auto _ : state) {
    const std::string folder = g_work + "/split";
    Fresh(folder);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunTool({"split", "-l", "100000", g_file, folder + "/x"}, g_work + "/split.out");
    Keep(kSplit, state, Seconds(start));
    if (!ok) state.SkipWithError("split failed");
  }
}
BENCHMARK(BM_Split)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* name, Tool ours, Tool theirs) {
  if (g_best[ours] >= 1e300 || g_best[theirs] >= 1e300 || g_best[theirs] <= 0) return;
  std::printf("%s: ours %.0f ms, theirs %.0f ms, ratio %.2f\n", name, g_best[ours] * 1000, g_best[theirs] * 1000,
              g_best[ours] / g_best[theirs]);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
  g_work = MakeTempFolder("quorvex-stream-tools");
  if (g_work.empty()) {
    std::perror("bench_stream_tools: no temp folder");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatio("stream replace / sed", kOurReplace, kSed);
  PrintRatio("stream replace, expression / sed -E", kOurRegex, kSedRegex);
  if (g_hash[kOurReplace] && g_hash[kSed])
    std::printf("same bytes as sed: %s\n", g_hash[kOurReplace] == g_hash[kSed] ? "yes" : "NO");
  if (g_hash[kOurRegex] && g_hash[kSedRegex])
    std::printf("same bytes as sed -E: %s\n", g_hash[kOurRegex] == g_hash[kSedRegex] ? "yes" : "NO");
  PrintRatio("split by lines / split -l", kOurSplit, kSplit);
  std::error_code ec;
  std::filesystem::remove_all(g_work, ec);
  return 0;
}
