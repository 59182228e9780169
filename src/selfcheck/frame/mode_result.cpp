// Result log, console and exit code of a finished mode; see mode_result.h.
#include "selfcheck/frame/mode_result.h"

#include "cli/console/cli_console.h"
#include "cli/data/cli_export_entry.h"
#include "cli/console/cli_log.h"
#include "cli/cli_process.h"

std::string DefaultModeText(std::string_view modeName, int64_t passed, std::string_view beforeStatus,
                            std::string_view afterStatus) {
  std::string text = "mode=" + std::string(modeName) + "\r\n";
  text += beforeStatus;
  text += passed ? "status=PASS\r\n" : "status=FAIL\r\n";
  text += afterStatus;
  return text;
}

int64_t FinishModeRun(CliOptions& options, std::string text, int64_t passed, std::string_view logName,
                      ModePattern pattern) {
  // The log holds the run's text as it is (an early-failure report ends without a line break); a
  // line added after it starts on a line of its own.
  const std::string logPath = options.CliLogPath.empty() ? CliLogDefaultPath(logName) : options.CliLogPath;
  const bool strict = pattern != ModePattern::LenientLog;
  if (strict) {
    if (!WriteCliLog(logPath, text)) {
      passed = 0;
      if (!text.empty() && text.back() != '\n') text += "\r\n";
      text += "cli_log_write_failed=1\r\n";  // after the write: only the console shows it
    }
  } else if (!logPath.empty()) {
    WriteCliLog(logPath, text);
  }
  CliPrintText(text);
  CliPrintLine("");
  if (strict && !logPath.empty()) CliPrintLine("cli_log=" + CliReportValue(logPath));

  options.ModePassed = passed ? 1 : 0;
  options.ModeOutput = text;
  options.ModeLogPath = logPath;
  G_ExitCode = passed ? 0 : 1;
  return passed;
}

void AnswerModeNotBuilt(CliOptions& options, std::string_view modeName, std::string_view logName,
                        ModePattern pattern) {
  if (pattern == ModePattern::ExitOnly) {
    options.ModePassed = 0;
    G_ExitCode = 1;
    return;
  }
  options.ModeDetails.clear();
  FinishModeRun(options, CliNotBuiltText(modeName), 0, logName, pattern);
}
