// The ending of fixed-case suites (see case_flags_report.h).
#include "selfcheck/common/case_flags_report.h"

#include "cli/console/cli_console.h"

// Prints a summary to the console and returns the report as text, with one numbered flag for each
// case.
std::string FinishCaseFlagsSuite(const std::string& mode, const std::string& title, int passed, int failed,
                                 const std::vector<int>& flags) {
  const std::string rule(80, '=');
  const std::string total = std::to_string(flags.size());
  CliPrintLine(rule);
  CliPrintLine(title + " Tests Complete: " + std::to_string(passed) + "/" + total + " Passed (" +
               std::to_string(failed) + " Failed)");
  CliPrintLine(rule);
  // The counts must cover every flag: 9 passed and 0 failed out of 10 is still FAIL.
  const bool all = failed == 0 && passed == int(flags.size());
  std::string report = "mode=" + mode + "\r\n";
  report += std::string("status=") + (all ? "PASS" : "FAIL") + "\r\n";
  report += "total_cases=" + total + "\r\npassed=" + std::to_string(passed) + "\r\nfailed=" + std::to_string(failed) +
            "\r\n";
  // Flags 1 and 0 give "c1=1 c2=0" and a line end; with no flags, no such line is written.
  for (size_t n = 0; n < flags.size(); ++n)
    report += "c" + std::to_string(n + 1) + "=" + std::to_string(flags[n]) + (n + 1 < flags.size() ? " " : "\r\n");
  return report;
}
