// The URL splitter's self-check block passes against the splitter and reports nothing.
#include "selfcheck/text/url_parse_cases.h"

#include <gtest/gtest.h>

TEST(UrlParseCases, AllCasesPassWithAnEmptyFailureText) {
  std::string failures = "stale";
  EXPECT_EQ(RunHttpUrlParseCases(&failures), 1);
  EXPECT_EQ(failures, "");
  EXPECT_EQ(RunHttpUrlParseCases(nullptr), 1);
}
