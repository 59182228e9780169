// The batch conversion self-check: every case passes (the scripts' app.batchConvert included),
// and the run leaves nothing behind in the temp folder.
#include "selfcheck/files/batch_convert_check.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"
#include "platform/os/folders.h"
#include "tests/support/test_env.h"

namespace {

TEST(BatchConvertCheck, EveryCasePassesAndLeavesNothingBehind) {
  const std::string temp = Platform_Folders::EnsurePrivateTempDir();
  // The listing is taken once the temp folder exists and before the run, so comparing it at the
  // end shows any name added or lost.
  const std::vector<std::string> before = QuorvexTest::FolderEntries(temp);
  // The capture has to exist before the run starts, as the [FAIL] search below reads the lines it
  // collected.
  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunBatchConvertTests(&details), 1) << details;
  EXPECT_EQ(details.rfind("mode=test-batch-convert\r\n", 0), 0u);
  // The three totals are matched as one string, so they must stand together in this order. The
  // loop below then names each case, which a bare count could not tell apart.
  EXPECT_NE(details.find("total_cases=11\r\npassed_cases=11\r\nfailed_cases=0\r\n"), std::string::npos) << details;
  for (const char* key : {"case1_roundtrip", "case2_eol_conversion", "case3_lossy_abort", "case4_allow_lossy",
                          "case5_corrupt_abort", "case6_allow_corrupt", "case7_unchanged", "case8_open_tabs",
                          "case9_scripting_batch", "case10_scripting_lock", "case11_cancel_safety"})
    EXPECT_NE(details.find(std::string(key) + "=PASS\r\n"), std::string::npos) << key;
  EXPECT_EQ(capture.lines.find("[FAIL]"), std::string::npos) << capture.lines;
  EXPECT_EQ(QuorvexTest::FolderEntries(temp), before) << "the fixtures and their backups are gone";
}

}  // namespace
