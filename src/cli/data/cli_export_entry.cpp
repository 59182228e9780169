// Headless export runner entry; see cli_export_entry.h.
#include "cli/data/cli_export_entry.h"

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_process.h"

namespace {

// Turns the export runner's switches into a single job and stores its exit code in G_ExitCode.
// RunExportCli picks the job, and RunJob calls it or, when its slot is empty, falls back to
// NotBuilt, which logs and prints the text from CliNotBuiltText.
int NotBuilt(const CliOptions& options, std::string_view modeName) {
  std::string text = CliNotBuiltText(modeName);
  if (!options.CliLogPath.empty() && !WriteCliLog(options.CliLogPath, text)) text += "cli_log_write_failed=1\r\n";
  CliPrintText(text);
  if (!options.CliLogPath.empty()) CliPrintLine("cli_log=" + CliReportValue(options.CliLogPath));
  return 1;
}

int RunJob(CliOptions& options, const std::function<int(CliOptions&)>& job, std::string_view modeName) {
  return job ? job(options) : NotBuilt(options, modeName);
}

}  // namespace

std::string CliNotBuiltText(std::string_view modeName) {
  return "mode=" + std::string(modeName) + "\r\nstatus=FAIL\r\nerror=not_built\r\n";
}

int RunExportCli(CliOptions& options) {
  if (options.Uninstall) {
    G_ExitCode = 0;
  } else if (options.TestSnapshotStress) {
    G_ExitCode = RunJob(options, G_ExportRunnerJobs.SnapshotStress, "test-snapshot-stress");
  } else if (options.ExportRun) {
    G_ExitCode = RunJob(options, G_ExportRunnerJobs.ExportRun, "test-csv-export");
  } else if (options.TestCsvExportCancelStress) {
    G_ExitCode = RunJob(options, G_ExportRunnerJobs.CancelStress, "test-csv-export-cancel-stress");
  } else {
    return 0;
  }
  // The 1 says only that the program ends here; whether the job passed is in G_ExitCode, which the
  // return of 0 above leaves untouched.
  return 1;
}
