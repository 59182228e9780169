// The export formats check's frame; see export_formats_check.h.
#include "selfcheck/files/export_formats_check.h"

#include <filesystem>

#include "cli/console/cli_console.h"
#include "cli/cli_process.h"
#include "core/files/path_masks.h"
#include "platform/os/folders.h"
#include "selfcheck/common/case_tally.h"
#include "selfcheck/files/export/export_format_cases.h"
#include "selfcheck/files/theme_contrast_case.h"

// Runs the export cases, then the theme case, all counting into one tally built over the report
// string. The scratch folder carries the start time in its name and sits in the private temp
// folder, or in the system one when that comes back empty. A failure to create it is not reported
// here, so it can only show up in the cases. The folder is deleted before the elapsed time is
// read, so clean-up counts as run time. The report is copied out last, once the totals are in;
// details may be null.
int64_t RunExportFormatsTests(std::string* details) {
  const int64_t start = ProgramMilliseconds();
  std::string temp = Platform_Folders::EnsurePrivateTempDir();
  if (temp.empty()) temp = Platform_Folders::SystemTempDir();
  const std::string scratch = temp + "/qv_export_test_" + std::to_string(start) + "/";
  std::error_code ec;
  std::filesystem::create_directories(scratch, ec);
  const std::string banner(80, '=');
  CliPrintLine(banner);
  CliPrintLine(" Quorvex P2-04 Multi-Format Export Test Suite");
  CliPrintLine(banner);
  std::string report = "mode=test-export-formats\r\n";
  CaseTally tally(report);
  RunExportProjectionCases(tally, scratch);
  RunExportLimitCases(tally, scratch);
  RunThemeContrastCase(tally);
  DeleteDirectoryTree(scratch);
  const int64_t elapsed = ProgramMilliseconds() - start;
  tally.PrintSummary("Export Formats Tests", elapsed);
  tally.AppendTotals(elapsed);
  if (details) *details = report;
  return tally.allPassed();
}
