// The entry of the headless export runner, run right after the option parser.
//
// Its switches win over every self-check mode. In this order, the first that applies ends the
// program:
//   1. --uninstall                         exit code 0, nothing else happens;
//   2. --test-snapshot-stress              the snapshot stress check;
//   3. --export / --export-out / --test-csv-export   the export run;
//   4. --test-csv-export-cancel-stress     the export cancellation stress check.
// The three jobs are late-bound (G_ExportRunnerJobs): each takes the options record and returns
// the exit code the program ends with; the job prints and logs its own result. A job that is not
// built yet answers "mode=<mode>", "status=FAIL", "error=not_built" and exit code 1.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"

struct ExportRunnerJobs {
  std::function<int(CliOptions& options)> SnapshotStress;
  std::function<int(CliOptions& options)> ExportRun;
  std::function<int(CliOptions& options)> CancelStress;
};
inline ExportRunnerJobs G_ExportRunnerJobs;

// 1 when one of the runner's switches was given (G_ExitCode is then set and the program ends);
// 0 when start-up goes on.
int RunExportCli(CliOptions& options);

// The answer of a mode whose run is not in this build: prints (and logs to --cli-log when one is
// given) "mode=<name>", "status=FAIL", "error=not_built"; the caller ends with exit code 1.
// Shared with the self-check dispatchers.
std::string CliNotBuiltText(std::string_view modeName);
