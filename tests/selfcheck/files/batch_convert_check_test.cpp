// The batch conversion self-check: every case this build can run passes, the dry-run case says
// what is missing, and the run leaves nothing behind in the temp folder.
#include "selfcheck/files/batch_convert_check.h"

#include <gtest/gtest.h>

#include "cli/cli_console.h"
#include "platform/os/folders.h"
#include "tests/support/test_env.h"

namespace {

TEST(BatchConvertCheck, FailsOnlyTheDryRunCaseAndLeavesNothingBehind) {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  const std::vector<std::string> before = QuorvexTest::FolderEntries(temp);
  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunBatchConvertTests(&details), 0);
  EXPECT_EQ(details.rfind("mode=test-batch-convert\r\n", 0), 0u);
  EXPECT_NE(details.find("total_cases=11\r\npassed_cases=10\r\nfailed_cases=1\r\n"), std::string::npos) << details;
  for (const char* key : {"case1_roundtrip", "case2_eol_conversion", "case3_lossy_abort", "case4_allow_lossy",
                          "case5_corrupt_abort", "case6_allow_corrupt", "case7_unchanged", "case8_open_tabs",
                          "case10_scripting_lock", "case11_cancel_safety"})
    EXPECT_NE(details.find(std::string(key) + "=PASS\r\n"), std::string::npos) << key;
  EXPECT_NE(details.find("case9_scripting_batch=FAIL\r\n"), std::string::npos);
  EXPECT_NE(capture.lines.find(" [FAIL] Case 9: Scripting API app.batchConvert (not built: "), std::string::npos);
  EXPECT_EQ(QuorvexTest::FolderEntries(temp), before) << "the fixtures and their backups are gone";
}

}  // namespace
