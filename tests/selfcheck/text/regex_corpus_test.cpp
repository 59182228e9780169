// The regular-expression corpus run: its console lines and report, as the result log reads them.
#include "selfcheck/text/regex_corpus.h"

#include <gtest/gtest.h>

#include "cli/console/cli_console.h"

namespace {

TEST(RegexCorpus, PrintsEveryCaseAndEndsTheReportWithTheTotals) {
  CliOutputCapture capture;
  std::string report;
  EXPECT_EQ(RunRegexCorpusTests(&report), 1) << report;
  const std::string& out = capture.lines;
  // The output must begin with this banner: a rule of 80 equals signs, then the title line.
  std::string banner(80, '=');
  banner.append("\n Quorvex PCRE2-16 Unified Engine: 100 Reference Regex Corpus Tests\n");
  EXPECT_EQ(out.rfind(banner, 0), 0u);
  EXPECT_NE(out.find("--- [Category 1: Lookaround (Cases 001-015)] ---\n  [Case 001] PASS: Positive lookahead \\d+(?=px)\n"),
            std::string::npos);
  // The three escaped bytes are the UTF-8 form of U+20AC, so this also checks that the console
  // text comes out as UTF-8.
  EXPECT_NE(out.find("  [Case 045] PASS: Unicode hex escape \\x{20AC} matches '\xE2\x82\xAC'\n"), std::string::npos);
  EXPECT_NE(out.find("  [Case 100] PASS: 10,000 compile/match/free stress loop without leak\n"), std::string::npos);
  EXPECT_NE(out.find(" Corpus Results: 100 PASSED, 0 FAILED in "), std::string::npos);
  // Counts the printed case lines independently of the totals, so a case that is counted but not
  // printed is noticed.
  size_t cases = 0;
  for (size_t at = out.find("  [Case "); at != std::string::npos; at = out.find("  [Case ", at + 1)) ++cases;
  EXPECT_EQ(cases, 100u);

  EXPECT_EQ(report.rfind("mode=test-regex-corpus\r\ntotal_cases=100\r\npassed_cases=100\r\nfailed_cases=0\r\n"
                         "corpus_duration_ms=",
                         0),
            0u)
      << report;
  // The 13 is the length of the expected ending: 11 characters and the line break's two.
  EXPECT_EQ(report.substr(report.size() - 13), "status=PASS\r\n");
  // Single cases are listed on the console only; the report carries just the totals.
  EXPECT_EQ(report.find("case_"), std::string::npos);
}

// With a null report the run still prints to the console and returns its verdict.
TEST(RegexCorpus, RunsWithoutAReportAddress) {
  CliOutputCapture capture;
  EXPECT_EQ(RunRegexCorpusTests(nullptr), 1);
  EXPECT_FALSE(capture.lines.empty());
}

}  // namespace
