// The script bridge under load: plugin exporter rows handed from an export worker to the main
// thread (batched and one call per row), the same rows on the main thread, and how late a time
// limit stops an endless loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/work/main_thread_calls.h"
#include "scripting/host/js_host.h"
#include "scripting/host/js_host_exporters.h"

namespace {

constexpr int kRows = 100000;

QVCallbackTable g_table = [] {
  QVCallbackTable t = {};
  t.registerExporter = [](void*, const char*, int) { return 0; };
  return t;
}();

struct Exporter {
  JsHostContext* context = nullptr;
  JsHostExporterRef ref;
};

Exporter& TrivialExporter() {
  static Exporter exporter = [] {
    MainThreadCalls::SetMainThread();
    Exporter e;
    e.context = JsHostCreateEditorContext(nullptr, &g_table);
    char out[64];
    JsHostEval(e.context, "plugin.registerExporter({ id: 'bench', serializeRow: (v) => v.join(',') + '\\n' })", out,
               sizeof out);
    e.ref = JsHostLookupExporter(0);
    return e;
  }();
  return exporter;
}

std::vector<std::vector<std::string>> Rows(int first, int count) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(count);
  for (int i = first; i < first + count; ++i) rows.push_back({std::to_string(i), "name" + std::to_string(i), "42.5"});
  return rows;
}

// A worker writes 100,000 rows in chunks of 1,000, the main thread services its batches.
void BM_ExporterRowsFromWorker(benchmark::State& state) {
  Exporter& exporter = TrivialExporter();
  const std::vector<std::string> headers = {"id", "name", "value"};
  for (auto _ : state) {
    std::atomic<bool> finished{false};
    size_t written = 0;
    std::thread worker([&] {
      std::vector<std::string> results;
      std::string error;
      for (int first = 0; first < kRows; first += 1000) {
        if (JsHostCallExporterRows(exporter.ref, headers, Rows(first, 1000), nullptr, &results, &error) != 0) break;
        written += results.size();
      }
      finished = true;
    });
    MainThreadCalls::JoinWhileServicing(worker, finished);
    if (written != kRows) state.SkipWithError("rows lost");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExporterRowsFromWorker)->Unit(benchmark::kMillisecond);

// The same rows, one hand-off per row (the flat call an unbatched writer would make).
void BM_ExporterSingleCallsFromWorker(benchmark::State& state) {
  Exporter& exporter = TrivialExporter();
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      const char* headers[] = {"id", "name", "value"};
      char out[256], err[256];
      size_t length = 0;
      for (int i = 0; i < rows; ++i) {
        std::string id = std::to_string(i);
        const char* values[] = {id.c_str(), "name", "42.5"};
        JsHostCallExporter(exporter.ref.slot, headers, 3, values, 3, out, sizeof out, &length, err, sizeof err);
      }
      finished = true;
    });
    MainThreadCalls::JoinWhileServicing(worker, finished);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ExporterSingleCallsFromWorker)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExporterRowsOnMainThread(benchmark::State& state) {
  Exporter& exporter = TrivialExporter();
  const std::vector<std::string> headers = {"id", "name", "value"};
  auto rows = Rows(0, kRows);
  std::vector<std::string> results;
  std::string error;
  for (auto _ : state) JsHostCallExporterRows(exporter.ref, headers, rows, nullptr, &results, &error);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExporterRowsOnMainThread)->Unit(benchmark::kMillisecond);

// How far past a 50 ms limit an endless loop runs (the watchdog asks every 10 ms).
void BM_TimeLimitOvershoot(benchmark::State& state) {
  Exporter& exporter = TrivialExporter();
  double overshoot = 0;
  for (auto _ : state) {
    JsHostSetTimeLimit(exporter.context, 50);
    char out[64];
    auto start = std::chrono::steady_clock::now();
    JsHostEval(exporter.context, "for (;;) {}", out, sizeof out);
    overshoot += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - 50.0;
  }
  JsHostSetTimeLimit(exporter.context, 0);
  state.counters["overshoot_ms"] = overshoot / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimeLimitOvershoot)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
