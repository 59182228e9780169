// A plugin exporter's throughput: the custom-xml-exporter example plugin writing a CSV of
// --rows=N rows (default 1,000,000) as XML records through the export pipeline, beside python3
// writing the same XML from the same CSV with its csv module. Best of 3 each; prints rows_per_s of
// both, the ratio (plugin time / python time) and the resident-set growth of the plugin export.
//
//   bench_plugin_export [--rows=N] [benchmark flags, --benchmark_out=F]
//
// Benchmark BM_PluginExport, counters: rows, rows_per_s, best_ms, rss_growth_mib, python_best_ms,
// python_rows_per_s, ratio and same_bytes (1 when both wrote files of one size). The program
// fails (exit 1, the reason on stderr) when the example plugin does not load, an export fails or
// writes another number of rows, or python3 cannot run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_timing.h"
#include "core/text/text_utf.h"
#include "core/work/main_thread_calls.h"
#include "platform/os/process/process_memory.h"
#include "scripting/callback_table.h"
#include "scripting/exporters/plugin_export.h"
#include "scripting/plugins/plugin_loader.h"
#include "scripting/plugins/plugin_registry.h"
#include "tabular/export/export_job.h"

namespace {

const char kPython[] = R"PY(
import csv, sys
def esc(s):
    return s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
with open(sys.argv[1], newline='', encoding='utf-8') as f, open(sys.argv[2], 'w', encoding='utf-8') as out:
    r = csv.reader(f)
    names = next(r)
    for row in r:
        out.write('<record>' + ''.join('<%s>%s</%s>' % (n, esc(v), n) for n, v in zip(names, row)) + '</record>\n')
)PY";

void WriteCsv(const std::string& path, int64_t rows) {
  std::ofstream out(path, std::ios::binary);
  out << "id,name,role,score\n";
  for (int64_t i = 1; i <= rows; ++i)
    out << i << ",Name_" << (i % 977) << ",Role & Team " << (i % 13) << "," << (i % 1000) / 10.0 << "\n";
}

std::string SourceRoot() {
  const char* root = std::getenv("QUORVEX_DEVROOT");
  if (root && *root) return root;
  return QUORVEX_SOURCE_DIR;
}

int64_t g_rows = 1'000'000;

void BM_PluginExport(benchmark::State& state) {
  char folder[] = "/tmp/quorvex-bench-plugin-XXXXXX";
  if (!::mkdtemp(folder)) {
    BenchMain::Fail(state, "could not make a temporary folder");
    return;
  }
  const std::string csv = std::string(folder) + "/rows.csv", ours = std::string(folder) + "/ours.xml",
                    theirs = std::string(folder) + "/theirs.xml", script = std::string(folder) + "/to_xml.py";
  WriteCsv(csv, g_rows);
  { std::ofstream(script) << kPython; }

  double best = 1e300, bestPython = 1e300;
  int64_t growth = 0;
  std::string failure;
  for (auto _ : state) {
    for (int run = 0; run < 3 && failure.empty(); ++run) {
      ExportJob job;
      job.sourcePath = csv;
      job.targetPath = ours;
      job.format = kExportPlugin;
      job.exporterName = u"format.custom-xml.xml-records";
      job.quietProgress = 1;
      const int64_t before = Platform_Process::GetProcessMemoryUsage();
      const double start = NowMs();
      const int ok = ExportDataset(&job);
      const double took = NowMs() - start;
      const int64_t after = Platform_Process::GetProcessMemoryUsage();
      if (ok != 1 || job.rowsWritten.load() != g_rows) {
        failure = "the export failed or wrote " + std::to_string(job.rowsWritten.load()) + " of " +
                  std::to_string(g_rows) + " rows";
        break;
      }
      best = std::min(best, took);
      if (before > 0 && after > before) growth = std::max(growth, after - before);

      std::string out;
      const double pyStart = NowMs();
      const int rc = BenchMain::RunShell("python3 " + BenchMain::ShellQuoted(script) + " " +
                                             BenchMain::ShellQuoted(csv) + " " + BenchMain::ShellQuoted(theirs),
                                         &out);
      if (rc != 0) failure = "python3 could not write the reference XML";
      else bestPython = std::min(bestPython, NowMs() - pyStart);
    }
  }
  const bool same = FileSize(ours) > 0 && FileSize(ours) == FileSize(theirs);
  std::string ignored;
  BenchMain::RunShell("rm -rf " + BenchMain::ShellQuoted(folder), &ignored);
  if (!failure.empty()) {
    BenchMain::Fail(state, failure);
    return;
  }
  state.counters["rows"] = double(g_rows);
  state.counters["rows_per_s"] = g_rows / (best / 1000.0);
  state.counters["best_ms"] = best;
  state.counters["rss_growth_mib"] = double(growth) / (1024.0 * 1024.0);
  state.counters["python_best_ms"] = bestPython;
  state.counters["python_rows_per_s"] = g_rows / (bestPython / 1000.0);
  state.counters["ratio"] = best / bestPython;
  state.counters["same_bytes"] = same ? 1 : 0;
}
BENCHMARK(BM_PluginExport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--rows=", 7) == 0) g_rows = std::atoll(argv[i] + 7);
  if (g_rows < 1) {
    std::fprintf(stderr, "usage: bench_plugin_export [--rows=N] [benchmark flags]\n");
    return 2;
  }
  MainThreadCalls::SetMainThread();
  RegisterJsHostCallbacks();
  G_WritePluginExportSlot = WritePluginExport;
  PreparePluginExportResultLimit();
  PluginRegistry_Init();
  PluginRegistry_Clear();
  std::u16string error;
  const std::string plugin = SourceRoot() + "/plugins-example/custom-xml-exporter/";
  if (!LoadPlugin(plugin, nullptr, &error)) {
    std::fprintf(stderr, "bench_plugin_export: the example plugin %s did not load, so nothing was measured: %s\n",
                 plugin.c_str(), Utf16ToUtf8(error).c_str());
    return 1;
  }
  const int status = BenchMain::RunBenchmarks(argc, argv);
  PluginRegistry_Clear();
  return status;
}
