// Timing the outside tools; see reference_tools.h.
#include "selfcheck/bench/reference_tools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include "core/archive/archive_kinds.h"
#include "core/text/text_utf.h"
#include "platform/os/folders.h"
#include "sql/engine/duckdb_memory.h"
#include "platform/os/process/process_run.h"

// Times outside programs and the in-memory engine as references and turns each time into two
// report lines. The two Append functions get a best wall time from TimeReferenceTool or
// TimeEngine, format it and its ratio with TwoDecimals, and append both; -1 travels the whole way
// as the mark of a missing time. An engine query that writes a file takes its target from
// EngineSinkPath, which AppendEngineLines removes once the timing is over.
double TimeReferenceTool(const ReferenceTool& tool, int runs) {
  double best = -1;
  for (int i = 0; i < std::max(1, runs); ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Platform_Process::RunResult run = Platform_Process::RunAndWait(tool.program, tool.args, 0, tool.outputFile);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!run.started || !run.exited || run.exitCode > 1) return -1;
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

ReferenceTool DecompressorFor(int64_t kind, const std::string& path, const std::string& outputFile) {
  const char* program = kind == Platform_Archive::kCompressionGzip    ? "gzip"
                        : kind == Platform_Archive::kCompressionZstd  ? "zstd"
                        : kind == Platform_Archive::kCompressionXz    ? "xz"
                        : kind == Platform_Archive::kCompressionBzip2 ? "bzip2"
                                                                      : "";
  return {program, program, {"-dc", path}, outputFile};
}

std::string TwoDecimals(double value) {
  if (value < 0 || !std::isfinite(value)) return "-1";
  // Works in whole hundredths so that rounding carries: 0.999 becomes 100 and prints "1.00". 3.07
  // becomes 307, whose remainder 7 needs the leading zero below to print "3.07" and not "3.7".
  const int64_t hundredths = int64_t(std::llround(value * 100));
  std::string fraction = std::to_string(hundredths % 100);
  if (fraction.size() < 2) fraction = "0" + fraction;
  return std::to_string(hundredths / 100) + "." + fraction;
}

void AppendReferenceLines(std::string& report, const std::string& scenario, double ourMs,
                          const std::vector<ReferenceTool>& tools) {
  for (const ReferenceTool& tool : tools) {
    const double theirs = TimeReferenceTool(tool);
    report += "ref_" + scenario + "_" + tool.key + "_ms=" + TwoDecimals(theirs) + "\r\n";
    // Asking for more than zero keeps out both the -1 of a failed tool and a division by zero. 50
    // ms against 200 ms gives "0.25": a ratio below 1 means ours was faster.
    const bool both = ourMs >= 0 && theirs > 0;
    report += scenario + "_vs_" + tool.key + "=" + (both ? TwoDecimals(ourMs / theirs) : std::string("-1")) + "\r\n";
  }
}

double TimeEngine(const std::u16string& sql) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // One failing run gives up the whole measurement, even after good runs.
    if (!DuckDbExecuteInMemory(sql, nullptr, nullptr, 0)) return -1;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The first sample has to replace the -1; a plain minimum would keep -1 for good.
    best = best < 0 ? ms : std::min(best, ms);
  }
  return best;
}

std::u16string EngineSinkPath() {
  const std::string folder = Platform_Folders::EnsurePrivateTempDir();
  // The process id keeps concurrent processes apart, while repeated calls in one process build the
  // same name, so the later removal finds the file the query wrote.
  return Utf8ToUtf16((folder.empty() ? Platform_Folders::SystemTempDir() : folder) + "/engine-sink-" +
                     std::to_string(::getpid()) + ".csv");
}

void AppendEngineLines(std::string& report, const std::string& scenario, double ourMs, const std::u16string& sql) {
  const double theirs = TimeEngine(sql);
  std::remove(Utf16ToUtf8(EngineSinkPath()).c_str());
  report += "ref_" + scenario + "_engine_ms=" + TwoDecimals(theirs) + "\r\n";
  report += scenario + "_vs_engine=" + (ourMs >= 0 && theirs > 0 ? TwoDecimals(ourMs / theirs) : std::string("-1")) + "\r\n";
}
