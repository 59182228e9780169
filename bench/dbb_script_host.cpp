// A DB Builder script run (an on-load trigger runs one per record browsed) beside the bare
// bridge creating a context, evaluating the same source and destroying it.
//
//   bench_dbb_script_host [benchmark flags]
//
// BM_RunScriptBody/<n> runs a form script through the host (handle, callback table, context,
// limit, evaluation, teardown); BM_BareBridge/<n> does only the bridge's part. n = 0 is an empty
// body (";"), n = 1 a compiled tree of 20 steps (variables, an if, a loop). After
// the benchmarks, both sides run 200 times in the same process, best of 3, and the ratio
// host/bridge is printed with the milliseconds a run of each.
#include <benchmark/benchmark.h>

#include "bench_verdict.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_timing.h"
#include "core/text/text_utf.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/action_compiler.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace {

struct Form {
  Dbb::DbbTableSource* ts = nullptr;
};

Form g_form;
sqlite3* g_db = nullptr;
std::u16string g_bodies[2];

std::u16string TwentySteps() {
  std::string tree = "[";
  for (int i = 0; i < 4; ++i) tree += R"({"type":"set_variable","name":"v)" + std::to_string(i) + R"(","value":)" + std::to_string(i) + "},";
  tree += R"({"type":"if","condition":"$v1 == 1"},)";
  for (int i = 0; i < 4; ++i) tree += R"({"type":"set_variable","name":"w)" + std::to_string(i) + R"(","value":"x"},)";
  tree += R"({"type":"else"},{"type":"set_variable","name":"w9","value":1},{"type":"endif"},)";
  tree += R"({"type":"set_variable","name":"n","value":0},{"type":"loop"},)";
  tree += R"({"type":"set_variable","name":"n","expr":"$n + 1"},{"type":"if","condition":"$n > 2"},)";
  tree += R"({"type":"exit_loop"},{"type":"endif"},{"type":"end_loop"},)";
  tree += R"({"type":"set_variable","name":"last","value":"done"}])";
  std::u16string out, error;
  if (!Dbb::DBB_CompileActionTreeToJS(Utf8ToUtf16(tree), &out, &error, 0, nullptr))
    std::fprintf(stderr, "tree does not compile: %s\n", Utf16ToUtf8(error).c_str());
  return out;
}

void SetUpOnce() {
  if (g_db) return;
  Dbb::DbOpen(u":memory:", false, &g_db);
  Dbb::DbExec(g_db, u"CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'x');");
  g_form.ts = Dbb::DbbTableSource_New(g_db, u"t");
  Dbb::G_DbbFormScript.formTableSource = [](void* f) { return static_cast<Form*>(f)->ts; };
  Dbb::DBB_SetScriptHostTimeLimit(5000);
  g_bodies[0] = std::u16string(1, u';');  // an empty body
  g_bodies[1] = TwentySteps();
}

void HostRun(int n) { benchmark::DoNotOptimize(Dbb::DBB_RunScriptBody(&g_form, g_bodies[n], 0)); }

void BareRun(int n) {
  const std::string source = "(function(){\r\n" + Utf16ToUtf8(g_bodies[n]) + "\r\n})();";
  DBBCallbackTable table{};
  JsHostContext* context = JsHostCreateDbbContext(nullptr, &table);
  JsHostSetTimeLimit(context, 5000);
  char out[8192];
  benchmark::DoNotOptimize(JsHostEval(context, source.c_str(), out, sizeof out));
  JsHostDestroyContext(context);
}

void BM_RunScriptBody(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) HostRun(int(state.range(0)));
}
BENCHMARK(BM_RunScriptBody)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareBridge(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) BareRun(int(state.range(0)));
}
BENCHMARK(BM_BareBridge)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

template <typename Run>
double BestMsPerRun(Run&& run, int n) {
  constexpr int kRuns = 200;
  double best = 1e300;
  for (int round = 0; round < 3; ++round) {
    const double start = NowMs();
    for (int i = 0; i < kRuns; ++i) run(n);
    best = std::min(best, (NowMs() - start) / kRuns);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchVerdict::RunSpecifiedBenchmarks();
  SetUpOnce();
  for (int n = 0; n < 2; ++n) {
    const double host = BestMsPerRun(HostRun, n);
    const double bare = BestMsPerRun(BareRun, n);
    std::printf("%s: host %.3f ms a run, bare bridge %.3f ms a run, ratio %.2f\n", n ? "20-step tree" : "empty body",
                host, bare, bare > 0 ? host / bare : 0.0);
  }
  Dbb::DbbTableSource_Free(g_form.ts);
  Dbb::DbClose(g_db);
  benchmark::Shutdown();
  return 0;
}
