// The fuzz targets' frame; see fuzz_target.h.
#include "selfcheck/fuzz/fuzz_target.h"

#include <chrono>

#include "cli/cli_console.h"
#include "platform/os/process_memory.h"

namespace {

// splitmix64: small, fast and the same on every machine.
thread_local uint64_t g_state = 4242;

uint64_t Next() {
  uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int64_t Memory() { return Platform_Process::GetProcessMemoryUsage(); }

}  // namespace

void SeedFuzzRandom(uint64_t seed) { g_state = seed; }

int64_t FuzzR(int64_t n) { return n <= 0 ? 0 : int64_t(Next() % uint64_t(n + 1)); }

std::u16string RandomAlnumText(int64_t maxLength) {
  const int64_t n = FuzzR(maxLength - 1) + 1;
  std::u16string text;
  text.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t c = FuzzR(61);
    text += char16_t(c < 26 ? u'A' + c : c < 52 ? u'a' + (c - 26) : u'0' + (c - 52));
  }
  return text;
}

std::u16string RandomMixedText(int64_t maxLength) {
  const int64_t n = FuzzR(maxLength - 1) + 1;
  std::u16string text;
  text.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t r = FuzzR(9);
    text += char16_t(r < 6 ? 32 + FuzzR(94) : r < 8 ? 192 + FuzzR(63) : 1040 + FuzzR(63));
  }
  return text;
}

int64_t FuzzNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RunFuzzTargetLoop(FuzzTargetResult& r, const std::string& name, const std::string& tag, int64_t iterations,
                       int64_t deadlineMs, int64_t hangMs, const std::function<void()>& generate,
                       const std::function<void()>& operate) {
  r = FuzzTargetResult{};
  r.name = name;
  r.startMemory = r.peakMemory = Memory();
  const int64_t start = FuzzNowMs();
  for (int64_t i = 1;; ++i) {
    if ((iterations > 0 && i > iterations) || (deadlineMs > 0 && FuzzNowMs() >= deadlineMs)) break;
    generate();
    const auto t = std::chrono::steady_clock::now();
    operate();
    const int64_t dt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
    if (dt > hangMs) ++r.hangs;
    if (dt > r.slowestMs) r.slowestMs = dt;
    ++r.iterations;
    if (i % 1000 == 0) {
      const int64_t rss = Memory();
      if (rss > r.peakMemory) r.peakMemory = rss;
      CliPrintLine("  [Fuzz " + tag + "] iter=" + std::to_string(i) + " (RSS: " + std::to_string(rss / 1048576) + " MB)");
    }
  }
  r.durationMs = FuzzNowMs() - start;
  r.endMemory = Memory();
  r.memoryGrowth = std::max<int64_t>(0, r.endMemory - r.startMemory);
}
