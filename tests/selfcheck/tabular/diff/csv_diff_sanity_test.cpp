// The CSV diff sanity suite passes whole, and its report has the shape the CSV join check folds in.
#include "selfcheck/tabular/diff/csv_diff_sanity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CsvDiffSanity, AllTenCasesPass) {
  std::string report;
  EXPECT_EQ(RunCsvDiffSanityTests(&report), 1) << report;
  EXPECT_EQ(report.rfind("mode=test-csv-diff-sanity\r\n", 0), 0u);
  size_t passes = 0;
  for (size_t at = report.find(" status=PASS\r\n"); at != std::string::npos; at = report.find(" status=PASS\r\n", at + 1))
    ++passes;
  EXPECT_EQ(passes, 10u) << report;
  EXPECT_NE(report.find("test=csv_diff_sanity_lookup_free_and_rebuild status=PASS\r\n"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 15), "status=PASS\r\n\r\n");
  EXPECT_EQ(RunCsvDiffSanityTests(nullptr), 1);
}

}  // namespace
