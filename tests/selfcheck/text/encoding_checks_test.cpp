// The two encoding self-checks: every case that this build can run passes.
#include "selfcheck/text/encoding_errors_check.h"
#include "selfcheck/text/encodings_check.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"

namespace {

// The three totals are matched as one run of text, so a case added to or dropped from the suite
// fails here until the 34 is changed.
TEST(EncodingChecks, EncodingsSuitePasses) {
  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunEncodingsTests(&details), 1);
  EXPECT_NE(details.find("total_cases=34\r\npassed_cases=34\r\nfailed_cases=0\r\n"), std::string::npos);
  // The console is checked separately from the totals, so a failure printed there but not counted
  // is also caught.
  EXPECT_EQ(capture.lines.find("[FAIL]"), std::string::npos) << capture.lines;
}

// Two cases are looked up by name, so they must be present and passing, not just covered by the
// count of 15.
TEST(EncodingChecks, ErrorSuitePassesWithTheRowRenderersHighlight) {
  CliOutputCapture capture;
  std::string details;
  EXPECT_EQ(RunEncodingErrorsTests(&details), 1) << details;
  EXPECT_NE(details.find("passed_cases=15\r\nfailed_cases=0\r\n"), std::string::npos) << details;
  EXPECT_NE(details.find("case_render_highlight_plaintext=PASS"), std::string::npos);
  EXPECT_NE(details.find("case_nav_f4_cycling=PASS"), std::string::npos);
  EXPECT_NE(capture.lines.find(" [PASS] PlainText Encoding Error Render Highlight"), std::string::npos) << capture.lines;
}

}  // namespace
