// Live Tail keeping up with a busy log: offscreen window 1 tails a file while a writer thread
// appends lines of 60-200 bytes at --rate MB/s, each line carrying its sequence number (its write
// time is kept beside it). One run on an ordinary tab (the rolling cap holds it at 100,000
// lines), one on a mapped read-only tab, each best of 3. Beside every run, on the same file,
// `tail -F` feeds a reader that stamps each line's arrival: its p99 is the scale.
//
//   build/bench/bench_live_tail [--rate=50] [--seconds=20] [benchmark flags, --benchmark_out=F]
//
// Benchmarks BM_LiveTail/ordinary_tab and BM_LiveTail/mapped_tab, counters: p99_latency_ms and
// max_latency_ms (write to the paint that shows the line), max_stall_ms (longest gap between
// ticks of the 5 ms timer), max_step_ms (the longest poll of one tick with its paint),
// behind_bytes_at_end (100 ms after the writer stops), rss_growth_mib (the mapped tab: anonymous
// memory; the largest of the runs), lines, tail_F_p99_ms and ratio_p99. A run that could not
// tail the file, or showed no line, fails the program (exit 1, the reason on stderr). The file is
// written to $TMPDIR (else /tmp) and removed after each run; a 20 s run at 50 MB/s writes 1 GB,
// so point TMPDIR at /dev/shm where disk is short.
#include "mapped_paint_harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/logs/live_tail_wiring.h"
#include "bench_main.h"
#include "core/buffer/piece_table.h"
#include "core/document/large/large_file_buffer.h"
#include "logs/tail/live_tail.h"
#include "view/paint/canvas_rows.h"
#include "logs/state/live_tail_state.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Options {
  double rateMb = 50;
  double seconds = 20;
};

// A field of /proc/self/status in KiB ("VmRSS", "RssAnon"), -1 when missing.
int64_t StatusKib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atoll(line.c_str() + n + 1);
  return -1;
}

// The writer: lines "seq=<10 digits> " + filler to 60..200 bytes, at the rate, in 1 ms steps.
struct Writer {
  std::string path;
  double bytesPerSec = 0;
  double seconds = 0;
  std::vector<int64_t> writtenAt;  // ns per sequence number, written before the count is published
  std::atomic<int64_t> count{0};
  std::atomic<bool> done{false};
  std::thread thread;

  // The records are touched before the run, not during it.
  void Prepare() { writtenAt.assign(size_t(bytesPerSec * seconds / 60.0) + 1024, 0); }
  void Start() { thread = std::thread([this] { Run(); }); }
  void Run() {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    const int64_t start = NowNs();
    int64_t sent = 0, seq = 0;
    uint32_t random = 12345;
    std::string chunk;
    for (;;) {
      const int64_t now = NowNs();
      const double elapsed = double(now - start) / 1e9;
      if (elapsed >= seconds) break;
      const int64_t due = int64_t(elapsed * bytesPerSec);
      chunk.clear();
      while (sent + int64_t(chunk.size()) < due && size_t(seq) < writtenAt.size()) {
        random = random * 1103515245u + 12345u;
        const size_t length = 60 + (random >> 16) % 141;
        char head[32];
        std::snprintf(head, sizeof head, "seq=%010lld ", static_cast<long long>(seq));
        std::string line = head;
        line.append(length - line.size() - 1, char('a' + seq % 26));
        line += '\n';
        chunk += line;
        writtenAt[size_t(seq)] = now;
        ++seq;
      }
      if (!chunk.empty()) {
        if (write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) break;
        sent += int64_t(chunk.size());
        count.store(seq, std::memory_order_release);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
    done = true;
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }
};

int64_t SeqOf(const std::u16string& line) {
  if (line.size() < 14 || line.compare(0, 4, u"seq=") != 0) return -1;
  int64_t v = 0;
  for (size_t i = 4; i < 14; ++i) v = v * 10 + (line[i] - u'0');
  return v;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

// `tail -F` into a reader that stamps arrivals; stopped by ending the tail process.
struct TailReader {
  pid_t pid = -1;
  FILE* in = nullptr;
  std::thread thread;
  std::vector<double> latencies;
  void Start(const std::string& path, Writer& w) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execlp("tail", "tail", "-n", "+1", "-F", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    in = fdopen(fds[0], "r");
    if (!in) return;
    thread = std::thread([this, &w] {
      char line[512];
      while (std::fgets(line, sizeof line, in)) {
        const int64_t now = NowNs();
        if (std::strncmp(line, "seq=", 4) != 0 || line[4] < '0' || line[4] > '9') continue;
        const int64_t seq = std::atoll(line + 4);
        if (seq >= 0 && seq < w.count.load(std::memory_order_acquire))
          latencies.push_back(double(now - w.writtenAt[size_t(seq)]) / 1e6);
      }
    });
  }
  void Stop() {
    if (pid > 0) kill(pid, SIGTERM);
    if (thread.joinable()) thread.join();
    if (in) fclose(in);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

struct Figures {
  double p99 = 0, maxLatency = 0, maxStall = 0, rssGrowthMib = 0, tailP99 = 0;
  double maxPoll = 0;  // the longest poll of one tick (with its paint): where a stall went
  int64_t behind = 0, lines = 0, shown = 0;  // shown: lines the paint showed
  bool endsWithLast = false;
  std::string failure;  // why the run could not tail the file
};

Figures RunOnce(MappedPaintHarness& h, const Options& o, bool mapped, const std::string& path) {
  Figures f;
  {
    std::ofstream(path, std::ios::trunc) << "seq=start\n";
  }
  h.Fresh();
  EditorSession* s = h.session;
  if (mapped) {
    if (OpenLargeFileInSession(s, path, 1) != 1) {
      f.failure = "could not map " + path;
      return f;
    }
  } else {
    s->path = path;
  }
  if (ToggleLiveTail(s) != 1) {
    f.failure = "Live Tail did not start on " + path;
    return f;
  }
  Writer w;
  w.path = path;
  w.bytesPerSec = o.rateMb * 1e6;
  w.seconds = o.seconds;
  w.Prepare();
  const char* rssField = mapped ? "RssAnon" : "VmRSS";
  // The bench's own records are touched before the memory is taken (only the tab's growth counts)
  // and before the writer starts, like `tail -F` (a fork), so the first lines wait for neither.
  std::vector<double> latencies;
  TailReader tail;
  for (std::vector<double>* v : {&latencies, &tail.latencies}) {
    v->assign(w.writtenAt.size(), 0);
    v->clear();
  }
  const int64_t rssBefore = StatusKib(rssField);
  tail.Start(path, w);
  w.Start();
  int64_t shownSeq = -1, lastTick = NowNs(), stoppedAt = -1;
  const int64_t tickNs = 5000000;
  int64_t next = NowNs() + tickNs;
  for (;;) {
    std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(next)));
    const int64_t tick = NowNs();
    f.maxStall = std::max(f.maxStall, double(tick - lastTick) / 1e6);
    lastTick = tick;
    next = std::max(next + tickNs, tick + 1);
    // As the program's frame step: the poll appends and paints what it appended.
    StepLiveTails();
    f.maxPoll = std::max(f.maxPoll, double(NowNs() - tick) / 1e6);
    // The newest line the paint showed: every line up to it was shown by now.
    const int64_t last = std::min<int64_t>(G_LastPaintLastLine, GetSessionLineCountOrZero(s) - 1);
    for (int64_t line = last; line >= 0 && line >= last - 2; --line) {
      const int64_t seq = SeqOf(GetSessionLine(s, line));
      if (seq < 0) continue;
      const int64_t now = NowNs();
      for (int64_t q = shownSeq + 1; q <= seq; ++q) latencies.push_back(double(now - w.writtenAt[size_t(q)]) / 1e6);
      shownSeq = std::max(shownSeq, seq);
      break;
    }
    if (w.done && stoppedAt < 0) stoppedAt = tick;
    if (stoppedAt >= 0 && tick - stoppedAt >= 100000000) break;
  }
  struct stat st {};
  stat(path.c_str(), &st);
  f.behind = int64_t(st.st_size) - LiveTailOf(s).bytesConsumed;
  f.rssGrowthMib = double(StatusKib(rssField) - rssBefore) / 1024.0;
  f.lines = mapped ? LargeFile_Buffer::GetLineCount(s->largeIndex) : GetSessionLineCountOrZero(s);
  const int64_t lastLine = std::max<int64_t>(0, GetSessionLineCountOrZero(s) - 2);
  f.endsWithLast = SeqOf(GetSessionLine(s, lastLine)) == w.count - 1;
  f.shown = int64_t(latencies.size());
  f.p99 = Percentile(latencies, 0.99);
  f.maxLatency = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  w.Join();
  tail.Stop();
  f.tailP99 = Percentile(tail.latencies, 0.99);
  if (LiveTailOf(s).LiveTailEnabledState) ToggleLiveTail(s);
  std::remove(path.c_str());
  return f;
}

Options g_options;
MappedPaintHarness* g_harness = nullptr;
std::string g_path;

// Three runs on one kind of tab; the best of each figure (the largest for memory: a later run may
// reuse what an earlier one freed, so the largest counts).
void BM_LiveTail(benchmark::State& state, bool mapped) {
  std::vector<Figures> runs;
  for (auto _ : state)
    for (int i = 0; i < 3; ++i) {
      runs.push_back(RunOnce(*g_harness, g_options, mapped, g_path));
      const Figures& f = runs.back();
      if (!f.failure.empty() || f.shown == 0) {
        BenchMain::Fail(state, f.failure.empty() ? "no line written was shown" : f.failure);
        return;
      }
    }
  auto best = [&](auto key) {
    double v = 1e300;
    for (const Figures& f : runs) v = std::min(v, key(f));
    return v;
  };
  auto worst = [&](auto key) {
    double v = -1e300;
    for (const Figures& f : runs) v = std::max(v, key(f));
    return v;
  };
  const double p99 = best([](const Figures& f) { return f.p99; });
  const double tailP99 = best([](const Figures& f) { return f.tailP99; });
  const Figures& last = runs.back();
  state.counters["p99_latency_ms"] = p99;
  state.counters["max_latency_ms"] = best([](const Figures& f) { return f.maxLatency; });
  state.counters["max_stall_ms"] = best([](const Figures& f) { return f.maxStall; });
  state.counters["max_step_ms"] = best([](const Figures& f) { return f.maxPoll; });
  state.counters["behind_bytes_at_end"] = double(last.behind);
  state.counters["rss_growth_mib"] = worst([](const Figures& f) { return f.rssGrowthMib; });
  state.counters["lines"] = double(last.lines);
  state.counters["ends_with_last_line"] = last.endsWithLast ? 1 : 0;
  state.counters["tail_F_p99_ms"] = tailP99;
  state.counters["ratio_p99"] = tailP99 > 0 ? p99 / tailP99 : 0.0;
  std::printf("%s runs: rss_growth_mib", mapped ? "mapped_tab" : "ordinary_tab");
  for (const Figures& f : runs) std::printf(" %.1f", f.rssGrowthMib);
  std::printf(" max_stall_ms");
  for (const Figures& f : runs) std::printf(" %.2f", f.maxStall);
  std::printf(" max_step_ms");
  for (const Figures& f : runs) std::printf(" %.2f", f.maxPoll);
  std::printf("\n");
}
BENCHMARK_CAPTURE(BM_LiveTail, ordinary_tab, false)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LiveTail, mapped_tab, true)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Options& o = g_options;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rate=", 7) == 0) o.rateMb = std::atof(argv[i] + 7);
    else if (std::strncmp(argv[i], "--seconds=", 10) == 0) o.seconds = std::atof(argv[i] + 10);
  }
  if (o.rateMb <= 0 || o.seconds <= 0) {
    std::fprintf(stderr, "usage: bench_live_tail [--rate=MB/s] [--seconds=N] [benchmark flags]\n");
    return 2;
  }
  MappedPaintHarness h;
  if (!h.ready) {
    std::fprintf(stderr, "bench_live_tail: no offscreen window could be opened, so nothing was measured\n");
    return 1;
  }
  g_harness = &h;
  WireLiveTail();
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-live-tail-" + std::to_string(getpid()) + ".log";
  std::printf("rate=%.0f MB/s seconds=%.0f written=%.0f MB per run\n", o.rateMb, o.seconds, o.rateMb * o.seconds);
  const int status = BenchMain::RunBenchmarks(argc, argv);
  h.Close();
  return status;
}
