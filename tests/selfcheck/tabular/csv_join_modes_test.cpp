// The CSV join self-check passes its seventeen cases and folds in the CSV diff sanity suite's
// report; the join stress benchmark's report, JSON and errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "selfcheck/bench/csv/csv_join_stress_bench.h"
#include "selfcheck/tabular/csv_join_check.h"
#include "shell/startup/session_registry.h"
#include "tests/support/test_env.h"

namespace {

// The run works on program-wide state, so the active tab and the session hooks are saved first,
// and the session count tells later which sessions the run added.
TEST(CsvJoinModes, TheSelfCheckPassesItsSeventeenCases) {
  TabContext* const savedTab = G_ActiveTab;
  const SessionManagerHooks savedHooks = G_SessionManagerHooks;
  RegisterEditorSessionHooks();  // the open-tab cases make tabs as the program's start-up wires it
  const size_t sessionsBefore = G_SessionList.size();
  std::string report;
  EXPECT_EQ(RunCsvJoinTests(&report), 1) << report;
  std::istringstream lines(report);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "mode=test-csv-join\r");
  int passed = 0;
  // getline removes the \n and leaves the \r, hence the \r in the expected texts. The loop stops
  // at the first line that is not a test line and keeps it in line, where it is then checked as
  // the overall verdict.
  while (std::getline(lines, line) && line.rfind("test=", 0) == 0) {
    EXPECT_NE(line.find(" status=PASS\r"), std::string::npos) << line;
    ++passed;
  }
  EXPECT_EQ(passed, 17) << report;
  EXPECT_EQ(line, "status=PASS\r");
  EXPECT_NE(report.find("details:\r\n\r\nmode=test-csv-diff-sanity\r\n"), std::string::npos) << report;
  // Searching from the start of the diff report keeps the join check's own status=PASS line from
  // satisfying the next expectation.
  const size_t diff = report.find("mode=test-csv-diff-sanity\r\n");
  EXPECT_NE(report.find("\r\nstatus=PASS\r\n", diff), std::string::npos) << "the diff suite's own verdict";
  EXPECT_EQ(report.find("status=FAIL", diff), std::string::npos) << report;

  // The scratch tabs of the open-tab cases: freed and closed again.
  while (G_SessionList.size() > sessionsBefore) DestroyEditorSession(G_SessionList.back());
  ClearBackgroundOpState();
  G_ActiveTab = savedTab;
  // The hooks go back only after the scratch sessions are destroyed, so those are taken down under
  // the same hooks they were made with.
  G_SessionManagerHooks = savedHooks;
}

class CsvJoinStressBench : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = QuorvexTest::TestDir(); }
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is returned.
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

// Id 2 occurs twice on the left and once on the right, which gives two joined rows; ids 1 and 3
// have no partner and add none. The quotes in the left file's name are there to force escaping in
// the JSON.
TEST_F(CsvJoinStressBench, ReportsTheRowCountAndWritesEscapedJson) {
  const std::string left = File("left \"q\".csv", "id,a\n1,x\n2,y\n2,z\n");
  const std::string right = File("right.csv", "id,b\n2,w\n3,v\n");
  const std::string json = dir_ + "/out/r.json";
  std::string report;
  ASSERT_EQ(RunBenchCsvJoinStress(left, right, json, &report), 1) << report;
  // rfind with position 0 tests for a prefix, which ends just before the measured time.
  EXPECT_EQ(report.rfind("mode=bench-csv-join-stress\r\nstatus=PASS\r\nfile=" + left + "\r\nfile2=" + right +
                             "\r\nresult_row_count=2\r\ncsv_join_stress_ms=",
                         0),
            0u)
      << report;
  std::ifstream in(json);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the file name is written escaped here, so this expectation needs a test directory whose
  // path has no characters that JSON escapes.
  EXPECT_NE(text.find("\"file\": \"" + dir_ + "/left \\\"q\\\".csv\","), std::string::npos) << text;
  EXPECT_NE(text.find("\"result_row_count\": 2,"), std::string::npos) << text;

  // A JSON file that cannot be written does not fail the benchmark: the result is still 1.
  ASSERT_EQ(RunBenchCsvJoinStress(left, right, dir_ + "/a/b/r.json", &report), 1) << "two levels: no JSON";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/a"));
}

TEST_F(CsvJoinStressBench, MissingFilesAndUnreadableHeadersFail) {
  std::string report;
  EXPECT_EQ(RunBenchCsvJoinStress(dir_ + "/none.csv", File("r.csv", "id\n"), "", &report), 0);
  EXPECT_EQ(report, "mode=bench-csv-join-stress\r\nstatus=FAIL\r\nerror=file_not_found\r\n");
  const std::string unreadable = dir_ + "/pipe.csv";  // exists, but is no regular file to read
  // Opening a pipe that has no writer normally blocks, so a header read that simply opened it
  // would hang the test. mkfifo also fails if the name already exists, so the directory must not
  // hold a pipe from an earlier run.
  ASSERT_EQ(mkfifo(unreadable.c_str(), 0600), 0);
  EXPECT_EQ(RunBenchCsvJoinStress(unreadable, File("r.csv", "id\n"), "", &report), 0);
  EXPECT_EQ(report, "mode=bench-csv-join-stress\r\nstatus=FAIL\r\nerror=schema_peek_failed\r\n");
}

}  // namespace
