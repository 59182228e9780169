// The event wait: how fast a wait wakes for an event posted from another thread (goal: median
// under 1 ms), and how much CPU a wait with nothing to do burns (goal: none measurable). Each runs
// headless (condition variable) and with the GUI context (the toolkit's loop, offscreen unless
// a display is set). Results are counters: median_us, p99_us, max_us, cpu_ms_per_s.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

constexpr int kWakeEvent = 0x10500;
constexpr int kWindow = 900;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);   // the waiting thread alone
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void Prepare(bool gui) {
  if (gui) Ui::EnsureGuiContext();
  if (!Ui::IsWindow(kWindow)) Ui::OpenEventWindow(kWindow);
  while (Ui::WaitWindowEvent(0)) {
  }
}

// A worker posts one event at a time, stamped with its send time, and waits until the main
// thread took it; the latency is take time minus send time.
void WakeLatency(benchmark::State& state, bool gui) {
  Prepare(gui);
  const int samples = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int64_t> latencies;
    latencies.reserve(samples);
    std::atomic<int> taken{0};
    std::thread worker([&] {
      for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));   // let the main thread fall asleep
        Ui::PostEvent(kWakeEvent, kWindow, 0, static_cast<intptr_t>(NowUs()));
        while (taken.load() <= i) std::this_thread::yield();
      }
    });
    for (int i = 0; i < samples; ++i) {
      while (Ui::WaitWindowEvent(1000) != kWakeEvent) {
      }
      latencies.push_back(NowUs() - static_cast<int64_t>(Ui::EventData()));
      taken.store(i + 1);
    }
    worker.join();
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = static_cast<double>(latencies[latencies.size() / 2]);
    state.counters["p99_us"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
    state.counters["max_us"] = static_cast<double>(latencies.back());
  }
}

// One second of waiting with no timers: either one wait without a time-out that a post ends
// after a second (range 0), or ten waits of 100 ms (range 1).
void IdleCpu(benchmark::State& state, bool gui) {
  Prepare(gui);
  const bool slices = state.range(0) == 1;
  for (auto _ : state) {
    const double cpu0 = CpuMs();
    const int64_t t0 = NowUs();
    if (slices) {
      for (int i = 0; i < 10; ++i) Ui::WaitWindowEvent(100);
    } else {
      std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Ui::PostEvent(kWakeEvent, kWindow, 0, 0);
      });
      while (Ui::WaitWindowEvent(-1) != kWakeEvent) {
      }
      waker.join();
    }
    const double seconds = (NowUs() - t0) / 1e6;
    state.counters["cpu_ms_per_s"] = (CpuMs() - cpu0) / seconds;
  }
}

void BM_WakeLatencyHeadless(benchmark::State& s) { WakeLatency(s, false); }
void BM_IdleCpuHeadless(benchmark::State& s) { IdleCpu(s, false); }
void BM_WakeLatencyGui(benchmark::State& s) { WakeLatency(s, true); }
void BM_IdleCpuGui(benchmark::State& s) { IdleCpu(s, true); }

// Headless first: once the GUI context exists, every later wait runs the toolkit's loop.
BENCHMARK(BM_WakeLatencyHeadless)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpuHeadless)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WakeLatencyGui)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleCpuGui)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
