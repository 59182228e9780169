// A plugin exporter's throughput: the custom-xml-exporter example plugin writing a CSV of
// --rows=N rows (default 1,000,000) as XML records through the export pipeline, beside python3
// writing the same XML from the same CSV with its csv module. Best of 3 each; prints rows_per_s of
// both, the ratio (plugin time / python time) and the resident-set growth of the plugin export.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "bench_timing.h"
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

}  // namespace

int main(int argc, char** argv) {
  int64_t rows = 1'000'000;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::atoll(argv[i] + 7);
  MainThreadCalls::SetMainThread();
  G_PluginRegistrySetBridgeProcs = PluginRegistry_SetBridgeProcs;
  RegisterJsHostCallbacks();
  G_WritePluginExportSlot = WritePluginExport;
  PreparePluginExportResultLimit();
  PluginRegistry_Init();
  PluginRegistry_Clear();
  std::u16string error;
  if (!LoadPlugin(SourceRoot() + "/plugins-example/custom-xml-exporter/", nullptr, &error)) {
    std::fprintf(stderr, "bench_plugin_export: the example plugin did not load\n");
    return 0;
  }

  char folder[] = "/tmp/quorvex-bench-plugin-XXXXXX";
  if (!::mkdtemp(folder)) return 0;
  const std::string csv = std::string(folder) + "/rows.csv", ours = std::string(folder) + "/ours.xml",
                    theirs = std::string(folder) + "/theirs.xml", script = std::string(folder) + "/to_xml.py";
  WriteCsv(csv, rows);
  { std::ofstream(script) << kPython; }

  double best = 1e300, bestPython = 1e300;
  int64_t growth = 0;
  for (int run = 0; run < 3; ++run) {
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
    if (ok != 1 || job.rowsWritten.load() != rows) {
      std::fprintf(stderr, "bench_plugin_export: the export failed\n");
      break;
    }
    best = std::min(best, took);
    if (before > 0 && after > before) growth = std::max(growth, after - before);

    std::string out;
    const double pyStart = NowMs();
    const int rc = BenchMain::RunShell("python3 " + BenchMain::ShellQuoted(script) + " " + BenchMain::ShellQuoted(csv) +
                                           " " + BenchMain::ShellQuoted(theirs),
                                       &out);
    if (rc == 0) bestPython = std::min(bestPython, NowMs() - pyStart);
  }
  const bool same = FileSize(ours) > 0 && FileSize(ours) == FileSize(theirs);
  std::printf("plugin_export rows=%lld rows_per_s=%.0f best_ms=%.1f rss_growth_mib=%.1f\n",
              static_cast<long long>(rows), best < 1e300 ? rows / (best / 1000.0) : 0.0, best,
              double(growth) / (1024.0 * 1024.0));
  if (bestPython < 1e300)
    std::printf("python3_csv rows_per_s=%.0f best_ms=%.1f ratio=%.2f same_bytes=%s\n", rows / (bestPython / 1000.0),
                bestPython, best / bestPython, same ? "yes" : "no");
  std::string ignored;
  BenchMain::RunShell("rm -rf " + BenchMain::ShellQuoted(folder), &ignored);
  PluginRegistry_Clear();
  return 0;
}
