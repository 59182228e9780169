// The stream-replace command (see cli_stream_replace.h).
#include "cli/stream/cli_stream_replace.h"

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "core/text/encodings/text_decoding.h"
#include "search/stream/stream_replace.h"

namespace {
// Checks the input and the pattern, hands the whole replacement to the stream engine and words its
// summary as an envelope or one sentence. Usage errors exit with 2; a refused input or a failed
// run exits with 1.
constexpr const char* kWord = "stream-replace";
}

int CliCommandStreamReplace(CliOptions& options) {
  const int64_t startTick = ProgramMilliseconds();
  const std::string input = !options.InputPath.empty() ? options.InputPath : options.FilePath;
  if (input.empty()) return CliReportError(options, kWord, 2, "Missing required input option --in <file>");
  const std::string refusal = InputFileRefusal(input, "Input file not found: " + input);
  if (!refusal.empty()) return CliReportError(options, kWord, 1, refusal);
  // Tested after the input file, so a command with both a refused file and no pattern exits with
  // 1, not 2.
  if (options.FilterPattern.empty())
    return CliReportError(options, kWord, 2, "Missing required regex pattern (--pattern or --filter)");
  // May stay empty and is passed on that way; whether the run was in place is read back from the
  // summary, not decided here.
  const std::string output = !options.OutputPath.empty() ? options.OutputPath : options.ExportOutPath;

  StreamReplaceSummary result;
  const int ok = ExecuteStreamReplace(input, output, options.FilterPattern, options.ReplacePattern, 1, 0, nullptr,
                                      nullptr, 0, &result);
  int64_t elapsed = ProgramMilliseconds() - startTick;
  // Keeps the reported time at 0 or above if the clock reads lower at the end.
  if (elapsed < 0) elapsed = 0;
  if (!ok) return CliReportError(options, kWord, 1, "Stream replace failed: " + result.error);
  if (options.Json) {
    // The two flags go through to_string, so they appear as numbers such as 1, not as true or
    // false.
    const std::string data = "{\"total_replacements\": " + std::to_string(result.replacements) +
                             ", \"lines_processed\": " + std::to_string(result.linesRead) +
                             ", \"bytes_processed\": " + std::to_string(result.bytesProcessed) +
                             ", \"in_place\": " + std::to_string(result.inPlace) +
                             ", \"dry_run\": " + std::to_string(result.dryRun) + "}";
    CliWriteEnvelope(kWord, "success", 0, CliMetricsJson(elapsed, result.bytesProcessed), "[]", data, "[]");
  } else if (!options.Quiet) {
    // A dry run to out.txt reads "Output -> out.txt (Dry-Run)"; in place, the path is left out.
    std::string mode = result.inPlace ? "In-place" : "Output -> " + output;
    if (result.dryRun) mode += " (Dry-Run)";
    CliPrintLine("Stream Replace completed (" + mode + "): " + std::to_string(result.replacements) +
                 " replacements in " + std::to_string(result.linesRead) + " lines (" + std::to_string(elapsed) +
                 " ms)");
  }
  return 0;
}
