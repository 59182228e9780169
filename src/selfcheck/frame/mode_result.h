// The end of every mode run: result log, console, exit code. Shared by both dispatchers and by
// start-up's answer for modes whose owner is not built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "selfcheck/frame/mode_table.h"

// Logs and prints the result text by the pattern (StrictLog/Stability: a failed log write fails
// the mode, appends "cli_log_write_failed=1", and "cli_log=<path>" is printed; LenientLog: the
// log's outcome is ignored and no "cli_log=" line), fills the options' working fields and sets
// G_ExitCode (0 passed, 1 failed). Returns the final pass flag.
int64_t FinishModeRun(CliOptions& options, std::string text, int64_t passed, std::string_view logName,
                      ModePattern pattern);

// "mode=<name>", "status=FAIL", "error=not_built", finished by the pattern (exit code 1).
void AnswerModeNotBuilt(CliOptions& options, std::string_view modeName, std::string_view logName,
                        ModePattern pattern);

// "mode=<name>" CR LF, the extra lines, "status=PASS|FAIL" CR LF, the lines after it.
std::string DefaultModeText(std::string_view modeName, int64_t passed, std::string_view beforeStatus = {},
                            std::string_view afterStatus = {});
