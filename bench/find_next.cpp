// Find Next on a mapped large log, from the top to the only match near its end, beside
// `grep -m1 -F` (with -i for the caseless run) finding that line in the same run, best of 3 each.
//
//   bench_find_next [--file=PATH] [--pattern=TEXT] [--regex=EXPR] [--bytes=N] [benchmark flags]
//
// BM_FindNextMapped/1 matches case, /0 ignores it; BM_FindNextMappedRegex looks for the pattern
// as a regular expression (its last character made ".", or --regex, which must match the
// pattern's line) beside `grep -m1 -E`. Without --file a log of about 1 GiB (or
// --bytes) is generated into a temporary folder, with the pattern (default
// "needle-7f3a9c-QX") on one line near its end, and removed at the end. The file is opened as the
// editor opens a file of that size (a read-only mapped view with its line index), the index is
// left to finish, and then Find Next runs from the caret at the top.
//
// Counters: best_ms, grep_best_ms, ratio (best_ms / grep_best_ms), found (1 when the match is the
// line grep printed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/document/editor_session.h"
#include "core/document/large_file_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/find_commands.h"

namespace {

std::string g_file;
std::string g_pattern = "needle-7f3a9c-QX";
std::string g_regex;  // empty: the pattern with its last character made "."
int64_t g_bytes = int64_t(1) << 30;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Log lines of 60 to 140 bytes; the pattern once, about 1 MiB before the end.
void Generate(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::exit(1);
  static const char* const kWords[] = {"request", "served", "user", "cache", "miss", "retry", "timeout", "worker",
                                       "queued", "done", "failed", "connection", "pool", "ERROR", "INFO", "WARN"};
  std::string buffer;
  buffer.reserve(1 << 20);
  uint64_t r = 88172645463325252ull;
  int64_t written = 0;
  bool placed = false;
  for (int64_t line = 0; written < g_bytes; ++line) {
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    buffer += "2026-12-27T01:" + std::to_string(line % 60) + ":00.000Z ";
    for (int w = 0; w < int(6 + r % 12); ++w) {
      buffer += kWords[(r >> (w * 4)) % 16];
      buffer += ' ';
    }
    if (!placed && written > g_bytes - (int64_t(1) << 20)) {
      buffer += g_pattern;
      placed = true;
    }
    buffer += " id=" + std::to_string(r % 1000000) + "\n";
    if (buffer.size() > (1 << 20) - 512) {
      written += int64_t(std::fwrite(buffer.data(), 1, buffer.size(), f));
      buffer.clear();
    }
  }
  std::fwrite(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The pattern as a regular expression: its last character any character.
std::string RegexOfPattern() { return g_regex.empty() ? g_pattern.substr(0, g_pattern.size() - 1) + "." : g_regex; }

// The best of three grep runs finding the line.
double GrepBestMs(bool matchCase, bool regex) {
  const std::string command = std::string("LC_ALL=C grep -m1 ") + (regex ? "-E " : "-F ") + (matchCase ? "" : "-i ") +
                              "-- " + Quoted(regex ? RegexOfPattern() : g_pattern) + " " + Quoted(g_file) +
                              " > /dev/null";
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    const double start = NowMs();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(best, NowMs() - start);
  }
  return best;
}

void FindNextMapped(benchmark::State& state, bool regex) {
  const bool matchCase = state.range(0) != 0;
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  tab.activeSession = s;
  if (!OpenLargeFileInSession(s, g_file, 0)) {
    state.SkipWithError("the file could not be mapped");
    return;
  }
  while (!s->largeIndex.complete) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s->find.SearchText = Utf8ToUtf16(regex ? RegexOfPattern() : g_pattern);
  s->find.matchCase = matchCase ? 1 : 0;
  s->find.regex = regex ? 1 : 0;
  double best = 1e300;
  int found = 0;
  for (auto _ : state) {
    s->caret.caretLine = s->caret.caretColumn = 0;
    s->caret.hasStreamSelection = 0;
    const double start = NowMs();
    found = ExecuteFindNext(s);
    best = std::min(best, NowMs() - start);
  }
  const std::u16string line = GetSessionLine(s, s->caret.caretLine);
  found = found && line.find(Utf8ToUtf16(g_pattern)) != std::u16string::npos;
  const double grep = GrepBestMs(matchCase, regex);
  state.counters["best_ms"] = best;
  state.counters["grep_best_ms"] = grep;
  state.counters["ratio"] = best / grep;
  state.counters["found"] = found;
  std::printf("Find Next%s (%s) best %.1f ms, grep -m1 %s%s best %.1f ms, ratio %.2f\n", regex ? " regex" : "",
              matchCase ? "match case" : "ignore case", best, regex ? "-E" : "-F", matchCase ? "" : " -i", grep,
              best / grep);
  DestroyEditorSession(s);
  G_ActiveTab = nullptr;
}
void BM_FindNextMapped(benchmark::State& state) { FindNextMapped(state, false); }
void BM_FindNextMappedRegex(benchmark::State& state) { FindNextMapped(state, true); }
BENCHMARK(BM_FindNextMapped)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FindNextMappedRegex)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--file=", 7) == 0) g_file = argv[i] + 7;
    if (std::strncmp(argv[i], "--pattern=", 10) == 0) g_pattern = argv[i] + 10;
    if (std::strncmp(argv[i], "--bytes=", 8) == 0) g_bytes = std::atoll(argv[i] + 8);
    if (std::strncmp(argv[i], "--regex=", 8) == 0) g_regex = argv[i] + 8;
  }
  std::string generated;
  if (g_file.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvex-find-next-XXXXXX";
    if (!mkdtemp(dir.data())) return 1;
    generated = dir;
    g_file = dir + "/big.log";
    std::printf("generating %s (%lld bytes)\n", g_file.c_str(), static_cast<long long>(g_bytes));
    Generate(g_file);
  }
  std::system(("cat " + Quoted(g_file) + " > /dev/null").c_str());  // into the page cache
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!generated.empty()) {
    unlink(g_file.c_str());
    rmdir(generated.c_str());
  }
  return 0;
}
