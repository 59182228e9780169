// The bulk operations benchmark mode: its report over a small corpus, the selector, the
// fall-back filter and the failures; the file itself is never written.
#include "selfcheck/tabular/csv_bulk_bench.h"

#include "core/document/session/editor_session.h"
#include "selfcheck/scripting/bulk_cases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cli/console/cli_console.h"
#include "tests/support/test_env.h"
#include "view/wiring/view_slots.h"

namespace {

// Writes a header and 400 rows that are the same for both variants; withRegion only decides
// whether the fifth column is headed region or zone. Every region comes up in 100 rows: us-east-1
// is regions[0], so it lands on ids 4, 8, up to 400. The expected counts below depend on these
// numbers.
std::string Corpus(const std::string& name, bool withRegion) {
  const std::string path = QuorvexTest::TestDir() + "/" + name;
  // Binary mode keeps the line breaks as plain \n on any platform. The stream closes when the
  // function returns, so the caller finds the complete file.
  std::ofstream out(path, std::ios::binary);
  out << (withRegion ? "id,timestamp,customer_id,score,region,status,amount,payload\n"
                     : "id,timestamp,customer_id,score,zone,status,amount,payload\n");
  static const char* regions[] = {"us-east-1", "us-west-2", "eu-west-1", "ap-south-1"};
  for (int i = 1; i <= 400; ++i)
    out << i << ",2026-01-01T00:00:00Z," << 1000 + i << "," << (i % 100) << "," << regions[i % 4] << ",ok,"
        << i * 3 << ".50,p" << i << "\n";
  return path;
}

// Reads the raw bytes, so a changed line break would also show in a before and after comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CsvBulkBench : public ::testing::Test {
 protected:
  // The slots are program-wide, so they go back to their default state and nothing set during one
  // test reaches the next.
  void TearDown() override { G_ViewDataToolsSlots = ViewDataToolsSlots{}; }
};

TEST_F(CsvBulkBench, ReportsEveryOperationAndLeavesTheFileAlone) {
  const std::string path = Corpus("rows.csv", true);
  const std::string before = Read(path);
  std::string report;
  CliOutputCapture capture;
  // The spaces around the path are deliberate: the run has to trim them and still find the file.
  ASSERT_EQ(RunBenchCsvBulk(" " + path + " ", "", &report), 1);
  // Each key is searched from where the previous one was found, so the loop checks the order of
  // the report as well as its content. The 402 lines are the header, 400 rows and the empty last
  // line; less the header and the 100 visible rows, 301 are hidden.
  size_t at = 0;
  // The lines after the header that the filter does not show, the empty one after the final break too.
  for (const char* key : {"mode=bench-csv-bulk", "total_lines=402", "load_time_ms=",
                          "filter_query=SELECT * WHERE region = 'us-east-1'", "visible_rows=100", "hidden_rows=301",
                          "filter_time_ms=", "op4_copy_visible_ms=", "op3_replace_visible_ms=", "op3_undo_ms=",
                          "op5_number_visible_ms=", "op5_undo_ms=", "op6_fill_column_ms=", "op6_undo_ms=",
                          "op1_delete_visible_ms=", "op1_undo_ms=", "op2_delete_hidden_ms=", "op2_undo_ms=",
                          "status=PASS"}) {
    const size_t found = report.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << "\n" << report;
    at = found;
  }
  // Deleting the hidden rows reports 300, not the 301 counted as hidden, because the empty last
  // line is not a deleted row. These texts stop before the times, which vary from run to run.
  for (const char* line : {"[Op 3] Replace in Visible Only: replaced 100 cells in ",
                           "[Op 1] Delete Visible Rows: deleted 100 rows in ",
                           "[Op 2] Delete Hidden Rows: deleted 300 rows in ",
                           " Benchmark Complete: ALL 6 OPERATIONS PROFILED"})
    EXPECT_NE(capture.lines.find(line), std::string::npos) << line << "\n" << capture.lines;
  EXPECT_EQ(Read(path), before);
}

// With no region column the filter falls back to score > 50. The selector ignores case and matches
// by substring, so OP10 selects op1 but neither op4 nor op2.
TEST_F(CsvBulkBench, SelectsByWordAndFallsBackToTheScore) {
  const std::string path = Corpus("zones.csv", false);
  std::string report;
  CliOutputCapture capture;
  ASSERT_EQ(RunBenchCsvBulk(path, "OP10", &report), 1);  // op10 holds op1
  EXPECT_NE(report.find("filter_query=SELECT * WHERE score > 50"), std::string::npos) << report;
  EXPECT_NE(report.find("op1_delete_visible_ms="), std::string::npos);
  EXPECT_EQ(report.find("op4_"), std::string::npos);
  EXPECT_EQ(report.find("op2_"), std::string::npos);
  // Inside a list, the word all does not select everything: op4 runs and op3 stays out of the
  // report.
  ASSERT_EQ(RunBenchCsvBulk(path, "op4,all", &report), 1);
  EXPECT_NE(report.find("op4_copy_visible_ms="), std::string::npos);
  EXPECT_EQ(report.find("op3_"), std::string::npos);
}

TEST_F(CsvBulkBench, AMissingOrEmptyFileFails) {
  const std::string empty = QuorvexTest::TestDir() + "/empty.csv";
  std::ofstream(empty).close();
  // An empty path, a file of zero bytes, a directory and a missing file all have to end in the
  // same three-line report.
  for (const std::string& path : {std::string(), empty, QuorvexTest::TestDir(), empty + ".missing"}) {
    std::string report;
    CliOutputCapture capture;
    EXPECT_EQ(RunBenchCsvBulk(path, "", &report), 0) << path;
    EXPECT_EQ(report, "mode=bench-csv-bulk\r\nstatus=FAIL\r\nerror=file_not_found\r\n");
    EXPECT_NE(capture.lines.find("[Error] CSV file path missing or not found: "), std::string::npos);
  }
}

// The return value only says whether the case name is known; the verdict goes to allPassed, which
// starts at 1. The unknown name therefore returns false and still leaves allPassed at 1.
TEST_F(CsvBulkBench, TheScriptingSuitesBulkCasesPass) {
  EditorSession* s = new EditorSession;
  ResetEditorSession(s);
  std::string report, console;
  int64_t allPassed = 1;
  const auto print = [&](const std::string& line) { console += line + "\n"; };
  EXPECT_TRUE(RunScriptingBulkCase("case_12_bulk_operations", s, print, &report, &allPassed));
  EXPECT_TRUE(RunScriptingBulkCase("case_14_bulk_scaling_guard", s, print, &report, &allPassed));
  EXPECT_FALSE(RunScriptingBulkCase("case_99_unknown", s, print, &report, &allPassed));
  FreeEditorSession(s);
  EXPECT_EQ(allPassed, 1) << console << report;
  // The scaling guard's line is matched only up to the ratio, since that figure comes from timing.
  for (const char* line : {"  sub_12_a=PASS", "  sub_12_f=PASS", "  sub_12_h=PASS", "  sub_12_i=PASS", "  sub_12_j=PASS",
                           "case_12_bulk_operations=PASS\r\n", "case_14_bulk_scaling_guard=PASS (ratio="})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  EXPECT_NE(console.find("  10k rows (deleted 5000): "), std::string::npos) << console;
  EXPECT_NE(console.find("  50k rows (deleted 25000): "), std::string::npos) << console;
}

}  // namespace
