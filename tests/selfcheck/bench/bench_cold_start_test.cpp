// The cold-start verdict and its reports.
#include "selfcheck/bench/bench_cold_start.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Feeds fixed times to RunBenchColdStart and checks the returned verdict, the text report and the
// JSON file. The limit is inclusive and is compared before rounding to two decimals, so verdict
// and printed time can seem to disagree. ColdStartJson is also called directly, because with a
// given timestamp its whole output can be compared.
TEST(BenchColdStart, VerdictAndReports) {
  std::string report;
  EXPECT_EQ(RunBenchColdStart("", &report, 250.0), 1);
  EXPECT_EQ(report, "mode=bench-cold-start\r\nstatus=PASS\r\ncold_start_ms=250.00\r\n");
  EXPECT_EQ(RunBenchColdStart("", &report, 250.004), 0);  // above 250.0, though it prints as 250.00
  EXPECT_EQ(RunBenchColdStart("", &report, 250.01), 0);
  EXPECT_EQ(report, "mode=bench-cold-start\r\nstatus=FAIL\r\ncold_start_ms=250.01\r\n");
  EXPECT_EQ(RunBenchColdStart("", nullptr, 12.5), 1);
}

TEST(BenchColdStart, JsonInItsOwnNewFolder) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "cold_start_json";
  // Removed first, so the run has to create the folder itself.
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "report.json").string();
  EXPECT_EQ(RunBenchColdStart(path, nullptr, 87.456), 1);
  const std::string json = QuorvexTest::ReadBytes(path);
  EXPECT_EQ(json.rfind("{\r\n  \"mode\": \"bench-cold-start\",\r\n  \"status\": \"PASS\",\r\n  \"timestamp\": \"", 0), 0u);
  // The timestamp varies, so the text is checked on either side of it. 87.456 is rounded to 87.46
  // in both places.
  EXPECT_NE(json.find("\",\r\n  \"cold_start_ms\": 87.46,\r\n  \"metrics\": {\r\n    \"cold_start_ms\": 87.46\r\n  }\r\n}\r\n"),
            std::string::npos);
  EXPECT_EQ(ColdStartJson(0, 300, "2026-01-31T09:05:00"),
            "{\r\n  \"mode\": \"bench-cold-start\",\r\n  \"status\": \"FAIL\",\r\n  \"timestamp\": \"2026-01-31T09:05:00\",\r\n"
            "  \"cold_start_ms\": 300.00,\r\n  \"metrics\": {\r\n    \"cold_start_ms\": 300.00\r\n  }\r\n}\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
