// The open and scroll benchmark modes and their timing probes, with an injected clock: reports
// in order with their line breaks, the size targets, the freeze rule, the stride, the sample
// statistics, and the error reports.
#include "selfcheck/bench/open_scroll_bench.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "selfcheck/bench/timing_probes.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"

namespace {

// Every reading of the clock advances it by g_step ms.
int64_t g_clock = 0, g_step = 0;
int64_t SteppingClock() { return g_clock += g_step; }

class BenchModes : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ProbeClockMs = SteppingClock;
    g_clock = 0;
    g_step = 0;
  }
  void TearDown() override { G_ProbeClockMs = ProbeMilliseconds; }
  std::string Lines(const std::string& name, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += "line " + std::to_string(i) + "\n";
    const std::string path = QuorvexTest::TempDir() + "/" + name;
    QuorvexTest::WriteBytes(path, bytes);
    return path;
  }
};

TEST_F(BenchModes, SampleStatistics) {
  struct Case {
    std::vector<int64_t> samples;
    int64_t average, p50, p95;
  };
  const Case cases[] = {
      {{7}, 7, 7, 7},
      {{3, 8}, 5, 8, 8},  // two: the larger is both percentiles, the mean truncated
      {{9, 1, 5}, 5, 5, 9},
      {{5, 4, 3, 2, 1}, 3, 3, 5},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> s = c.samples;
    int64_t p50 = -1, p95 = -1;
    EXPECT_EQ(SampleStatistics(s, &p50, &p95), c.average);
    EXPECT_EQ(p50, c.p50);
    EXPECT_EQ(p95, c.p95);
  }
}

TEST_F(BenchModes, ErrorReports) {
  const std::string dir = QuorvexTest::TempDir() + "/a_folder";
  mkdir(dir.c_str(), 0755);
  const std::string parquet = QuorvexTest::TempDir() + "/t.PARQUET";
  QuorvexTest::WriteBytes(parquet, "PAR1");
  const std::string ndjson = QuorvexTest::TempDir() + "/t.ndjson";
  QuorvexTest::WriteBytes(ndjson, "{}\n");
  for (const std::string& bad : {std::string("   "), std::string(""), dir, dir + "/missing.log"}) {
    std::string report;
    EXPECT_EQ(RunBenchOpen(bad, 1, &report), 0);
    EXPECT_EQ(report, "mode=bench-open\r\nstatus=FAIL\r\nerror=file_missing_or_invalid\r\n");
    EXPECT_EQ(RunBenchScroll(bad, 1, 1, &report), 0);
    EXPECT_EQ(report, "mode=bench-scroll\r\nstatus=FAIL\r\nerror=file_missing_or_invalid\r\n");
  }
  // The grids' own probes: the Parquet grid cannot read four bytes of magic, the NDJSON grid
  // opens and scrolls its one record.
  {
    std::string report;
    EXPECT_EQ(RunBenchOpen(" " + parquet, 1, &report), 0);
    EXPECT_EQ(report, "mode=bench-open\r\nstatus=FAIL\r\nerror=measure_open_failed\r\nfile_path=" + parquet + "\r\n");
    EXPECT_EQ(RunBenchScroll(parquet, 1, 1, &report), 0);
    EXPECT_EQ(report,
              "mode=bench-scroll\r\nstatus=FAIL\r\nerror=measure_scroll_failed\r\nfile_path=" + parquet + "\r\n");
    EXPECT_EQ(RunBenchOpen(" " + ndjson, 1, &report), 1) << report;
    EXPECT_EQ(report.rfind("mode=bench-open\r\nfile_path=" + ndjson + "\r\nfile_size_bytes=3\r\n", 0), 0u) << report;
    EXPECT_EQ(RunBenchScroll(ndjson, 1, 1, &report), 1) << report;
  }
  int64_t untouched = -5;
  EXPECT_EQ(MeasureOpen(dir + "/missing.log", 1, &untouched, &untouched), -1);
  EXPECT_EQ(MeasureScroll(dir + "/missing.log", 1, 1, &untouched, &untouched, &untouched, &untouched, &untouched), -1);
  EXPECT_EQ(untouched, -5);
}

TEST_F(BenchModes, OpenReportAndSizeTargets) {
  const std::string small = Lines("small.log", 3);
  g_step = 5;  // every open takes 5 ms
  std::string report;
  EXPECT_EQ(RunBenchOpen(small, 0, &report), 1);
  EXPECT_EQ(report, "mode=bench-open\r\nfile_path=" + small +
                        "\r\nfile_size_bytes=21\r\nrepeats=1\r\nopen_avg_ms=5\r\nopen_p50_ms=5\r\nopen_p95_ms=5\r\n"
                        "target_applied=0\r\nstatus=PASS\r\n");

  // The size targets at their boundaries (-1: none).
  struct Case {
    int64_t size, target;
  };
  const Case cases[] = {
      {94371839, -1},  {94371840, 500},   {157286400, 500}, {157286401, -1},
      {943718399, -1}, {943718400, 3000}, {int64_t(4) << 30, 3000},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenTargetMs(c.size), c.target) << c.size;
  // A miss is an ordinary report with FAIL: a 100 MiB file (sparse) whose open takes 501 ms.
  const std::string path = QuorvexTest::TempDir() + "/sized.log";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 100 << 20), 0);
  close(fd);
  g_step = 501;
  EXPECT_EQ(RunBenchOpen(path, 1, &report), 0);
  EXPECT_NE(report.find("open_p95_ms=501\r\ntarget_applied=1\r\ntarget_ms=500\r\nstatus=FAIL\r\n"),
            std::string::npos)
      << report;
}

// A file name can hold line breaks; the report still has one line per key, so a crafted name
// cannot add a "status=PASS" line of its own.
TEST_F(BenchModes, AFileNameCannotForgeAReportLine) {
  const std::string forged = Lines("a\r\nstatus=PASS\\x.log", 3);
  std::string report;
  g_step = 5;
  EXPECT_EQ(RunBenchOpen(forged, 0, &report), 1);
  const std::string dir = forged.substr(0, forged.rfind('/') + 1);
  EXPECT_NE(report.find("\r\nfile_path=" + dir + "a\\x0d\\x0astatus=PASS\\x5cx.log\r\n"), std::string::npos) << report;
  size_t lines = 0;
  for (size_t at = report.find("status="); at != std::string::npos; at = report.find("status=", at + 1))
    lines += at == 0 || report[at - 1] == '\n';
  EXPECT_EQ(lines, 1u) << report;
}

TEST_F(BenchModes, ScrollStrideFreezesAndTarget) {
  const std::string ten = Lines("ten.log", 10);
  int64_t rows = 0, freezes = -1, longest = -1, p50 = -1, p95 = -1;
  // 10 lines and a trailing empty one; a million asked for: every line once.
  EXPECT_GE(MeasureScroll(ten, 1000000, 1, &rows, &freezes, &longest, &p50, &p95), 0);
  EXPECT_EQ(rows, 11);
  const std::string many = Lines("many.log", 999);
  EXPECT_GE(MeasureScroll(many, 300, 3, &rows, &freezes, &longest, &p50, &p95), 0);
  EXPECT_EQ(rows, 300);  // stride 3 over 1000 lines

  // Each reading advances the clock, so each fetch takes exactly one step.
  g_step = 16;
  EXPECT_GE(MeasureScroll(ten, 5, 1, &rows, &freezes, &longest, &p50, &p95), 0);
  EXPECT_EQ(freezes, 0);  // exactly 16 ms is no freeze
  EXPECT_EQ(longest, 16);
  g_step = 17;
  EXPECT_GE(MeasureScroll(ten, 5, 1, &rows, &freezes, &longest, &p50, &p95), 0);
  EXPECT_EQ(freezes, 5);
  EXPECT_EQ(longest, 17);

  // The freeze target needs a million lines asked for and scanned.
  std::string report;
  EXPECT_EQ(RunBenchScroll(ten, 1000000, 1, &report), 1);
  EXPECT_NE(report.find("target_lines=1000000\r\nscanned_lines=11\r\n"), std::string::npos);
  EXPECT_NE(report.find("freeze_over_16ms=11\r\nmax_step_ms=17\r\ntarget_applied=0\r\nstatus=PASS\r\n"),
            std::string::npos);
  g_step = 0;
  const std::string million = Lines("million.log", 1000000);
  EXPECT_EQ(RunBenchScroll(million, 1000000, 1, &report), 1);
  EXPECT_NE(report.find("target_applied=1\r\ntarget_freeze_over_16ms=0\r\nstatus=PASS\r\n"), std::string::npos);
  g_step = 17;
  EXPECT_EQ(RunBenchScroll(million, 1000000, 1, &report), 0);
  EXPECT_NE(report.find("status=FAIL\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(BenchModes, TheFilterProbeCountsMatchingLinesCaseSensitively) {
  const std::string path = QuorvexTest::TestDir() + "/filter.log";
  QuorvexTest::WriteBytes(path, "ERROR one\nerror two\nERROR and ERROR\n\nINFO\r\nlast ERROR");
  g_step = 3;  // every reading of the clock: 3 ms later
  int64_t matches = -1, p50 = -1, p95 = -1;
  EXPECT_EQ(MeasureFilter(path, u"ERROR", 2, &matches, &p50, &p95), 3);
  EXPECT_EQ(matches, 3);  // not "error"; a line holding it twice counts once
  EXPECT_EQ(p50, 3);
  EXPECT_EQ(MeasureFilter(path, u"", 0, &matches, nullptr, nullptr), 3);
  EXPECT_EQ(matches, 0);  // an empty needle never matches
  matches = 7;
  EXPECT_EQ(MeasureFilter(path + ".missing", u"ERROR", 1, &matches, &p50, &p95), -1);
  EXPECT_EQ(matches, 7);  // untouched on failure
}

}  // namespace
