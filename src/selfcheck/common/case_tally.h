// The counting shared by suites whose report lists "<case key>=PASS|FAIL" lines and ends with
// the totals: passed and failed counts, the all-passed flag, and the closing lines.
#pragma once

#include <cstdint>
#include <string>

class CaseTally {
 public:
  explicit CaseTally(std::string& report) : report_(report) {}
  void Add(const std::string& key, bool passed);
  // Counts one result without a report line (suites whose report holds only the totals).
  void Count(bool passed);
  // Prints the banner-framed summary " <title>: P PASSED, F FAILED in D ms".
  void PrintSummary(const std::string& title, int64_t durationMs) const;
  // Appends total_cases, passed_cases, failed_cases, test_duration_ms and status lines.
  void AppendTotals(int64_t durationMs) const;
  int64_t passed() const { return passed_; }
  int64_t failed() const { return failed_; }
  int64_t allPassed() const { return allPassed_; }

 private:
  std::string& report_;
  int64_t passed_ = 0, failed_ = 0, allPassed_ = 1;
};
