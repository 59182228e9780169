// The correlate-logs command (see cli_correlate_logs.h).
#include "cli/stream/cli_correlate_logs.h"

#include <cstdio>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "core/text/number_text.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "logs/log_correlation.h"

namespace {

// Turns a comma-separated list of paths into tagged sources, merges them by time and reports the
// totals. The list is checked in full before the merge starts, so a bad path or an output that is
// itself a source ends the command first. The merge then takes one of two roads, a callback for
// standard output or a path for a file, and both fill the same result, which the envelope or the
// closing sentence is built from.
constexpr const char* kWord = "correlate-logs";

std::string OutputPathOf(const CliOptions& o) {
  if (!o.OutputPath.empty()) return o.OutputPath;
  if (!o.BenchOutPath.empty()) return o.BenchOutPath;
  return o.ExportOutPath;
}

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

int CliCommandCorrelateLogs(CliOptions& options) {
  const int64_t started = ProgramMilliseconds();
  const std::string list = CliInputPath(options);
  const std::string outPath = OutputPathOf(options);
  const bool toStdout = outPath.empty() || outPath == "-";

  std::vector<LogCorrelationSource> sources;
  // The last piece sets from to size + 1, which ends the loop. With "a.log,,b.log" (12 bytes) the
  // pieces start at 0, 6 and 7; the empty one is skipped and from ends at 13. An empty list gives
  // one empty piece and no source, so the count check below refuses it.
  for (size_t from = 0; from <= list.size();) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    const std::string path = Trimmed(list.substr(from, comma - from));
    from = comma + 1;
    if (path.empty()) continue;
    const std::string refusal = InputFileRefusal(path, "Source file not found: " + path);
    if (!refusal.empty()) return CliReportError(options, kWord, 1, refusal);
    LogCorrelationSource s;
    s.path = path;
    // The number is the 1-based place among the sources kept so far, so it must be taken before
    // the push; skipped empty pieces use up no number.
    s.tag = LogSourceDefaultTag(path, int64_t(sources.size() + 1));
    sources.push_back(std::move(s));
  }
  if (sources.size() < 2) {
    if (options.Json)
      return CliReportError(options, kWord, 2, "At least 2 source log files required for correlation");
    CliPrintLine("Error: At least 2 source log files required for correlation (e.g. --in file1.log,file2.log)");
    return 2;
  }
  if (!toStdout && LogCorrelationOutputIsSource(sources, outPath))
    return CliReportError(options, kWord, 2, "The output file is one of the sources: " + outPath);
  if (toStdout && CliRefuseDataOnStdoutUnderJson(options, kWord)) return 2;

  LogCorrelationContext context;
  context.windowMs = 2000;
  LogCorrelationResult result;
  int ok = 0;
  bool readerGone = false;
  if (toStdout) {
    // Lines go out as they are merged; a reader that went away (`| head`) ends the merge quietly.
    ok = CorrelateLogsByTimeTo(
        sources,
        [&](std::string_view bytes) {
          // Only state 1 lets the merge go on. State 0 is remembered in readerGone, because the
          // merge itself returns the same failure for a reader that left and for a real error.
          const int state = CliWriteData(bytes);
          readerGone = state == 0;
          return state == 1;
        },
        "-", &context, &result);
    // This has to come before the general failure check below, which would report an error and
    // exit with 1.
    if (!ok && readerGone) return 0;
  } else {
    ok = CorrelateLogsByTime(sources, outPath, &context, &result);
  }
  const int64_t elapsed = std::max<int64_t>(0, ProgramMilliseconds() - started);
  if (!ok) return CliReportError(options, kWord, 1, Utf16ToUtf8(result.errorText));

  if (options.Json) {
    const std::string data = "{\"total_lines\": " + std::to_string(result.totalLines) + ", \"sources_count\": " +
                             std::to_string(result.sourceCount) + ", \"continuations_count\": " +
                             std::to_string(result.continuationLines) + ", \"throughput_mbs\": " +
                             FormatDouble(result.throughputMbs, 2) + "}";
    // A negative size is raised to 0, so the metrics never carry one.
    const int64_t size = toStdout ? 0 : std::max<int64_t>(0, CliRegularFileSize(outPath));
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, size), "[]", data, "[]");
  } else if (!toStdout && !options.Quiet) {
    CliPrintLine("Log correlation completed -> " + outPath + " (" + std::to_string(result.totalLines) +
                 " lines from " + std::to_string(result.sourceCount) + " sources)");
  }
  return 0;
}
