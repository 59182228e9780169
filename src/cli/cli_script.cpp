// The script command (see cli_script.h).
#include "cli/cli_script.h"

#include <algorithm>

#include "cli/console/cli_console.h"
#include "cli/cli_files.h"
#include "cli/cli_public.h"
#include "cli/cli_process.h"
#include "scripting/runs/headless_script_run.h"

namespace {

// Used as the command word in each report below, also when the user started the run with --recipe.
constexpr const char* kWord = "script";

// Passes 0 bytes, which makes CliMetricsJson leave out bytes_out.
std::string ElapsedMetrics(int64_t elapsedMs) { return CliMetricsJson(elapsedMs, 0); }

}  // namespace

// The checks run before the clock starts, so elapsed time covers the script run alone. A missing
// option is a usage error (2); each later failure ends with 1.
int CliCommandScript(CliOptions& options) {
  const std::string& script = options.ScriptPath;
  if (script.empty()) return CliReportError(options, kWord, 2, "Missing required --script <file.js>");
  if (CliRegularFileSize(script) < 0) return CliReportError(options, kWord, 1, "Script file not found: " + script);
  if (!options.InputPath.empty() && CliRejectArchiveInput(kWord, options.InputPath, options)) return 1;

  const int64_t started = ProgramMilliseconds();
  std::string result, error;
  const int outcome = RunScriptFromCommandLine(script, options.InputPath, options.OutputPath, &result, &error);
  const int64_t elapsed = std::max<int64_t>(0, ProgramMilliseconds() - started);

  // The script's result text is not reported in this case, and the metrics are empty.
  if (outcome == kHeadlessOutputFailed) return CliReportError(options, kWord, 1, error);
  // What the script made of a file cut under it is printed, not passed off as a success.
  if (outcome == kHeadlessInputCut) {
    if (options.Json) {
      CliWriteEnvelope(kWord, "error", 1, ElapsedMetrics(elapsed), CliJsonStringArray(error),
                       "{\"result\": \"" + CliJsonEscape(result) + "\"}", "[]");
      return 1;
    }
    // Quiet holds back the result text only; the error after it is printed regardless.
    if (!result.empty() && !options.Quiet) CliPrintLine(result);
    return CliReportError(options, kWord, 1, error);
  }
  // With nothing to say, a plain run prints nothing, whereas the envelope still carries {"result":
  // ""}.
  if (outcome == kHeadlessScriptDone) {
    if (options.Json) {
      CliWriteEnvelope(kWord, "success", 0, ElapsedMetrics(elapsed), "[]",
                       "{\"result\": \"" + CliJsonEscape(result) + "\"}", "[]");
    } else if (!result.empty() && !options.Quiet) {
      CliPrintLine(result);
    }
    return 0;
  }
  // Reached by each remaining outcome. The default text matters under --json, because
  // CliJsonStringArray would turn an empty message into an empty errors list.
  if (error.empty()) error = "Script execution failed";
  if (options.Json)
    CliWriteEnvelope(kWord, "error", 1, ElapsedMetrics(elapsed), CliJsonStringArray(error), "", "[]");
  else
    CliPrintLine("Script Error: " + error);
  return 1;
}
