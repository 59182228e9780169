// Case counting for the suites' reports; see case_tally.h.
#include "selfcheck/common/case_tally.h"

#include "cli/console/cli_console.h"

// Keeps a suite's pass and fail counts and writes its totals. Add goes through Count and then puts
// the case's line in the report; the two closing methods read the counts as they stand, so they
// belong after the last case.
void CaseTally::Count(bool passed) {
  passed ? ++passed_ : ++failed_;
  if (!passed) allPassed_ = 0;
}

void CaseTally::Add(const std::string& key, bool passed) {
  Count(passed);
  report_ += key + (passed ? "=PASS\r\n" : "=FAIL\r\n");
}

void CaseTally::PrintSummary(const std::string& title, int64_t durationMs) const {
  const std::string banner(80, '=');
  CliPrintLine(banner);
  CliPrintLine(" " + title + ": " + std::to_string(passed_) + " PASSED, " + std::to_string(failed_) + " FAILED in " +
               std::to_string(durationMs) + " ms");
  CliPrintLine(banner);
}

// Can be const although it appends: only the reference is a member, not the caller's string behind
// it. With no cases counted, the status is PASS.
void CaseTally::AppendTotals(int64_t durationMs) const {
  report_ += "total_cases=" + std::to_string(passed_ + failed_) + "\r\n";
  report_ += "passed_cases=" + std::to_string(passed_) + "\r\n";
  report_ += "failed_cases=" + std::to_string(failed_) + "\r\n";
  report_ += "test_duration_ms=" + std::to_string(durationMs) + "\r\n";
  report_ += allPassed_ ? "status=PASS\r\n" : "status=FAIL\r\n";
}
