// The syntax target: its recipe, its oracles on every committed seed, and a short supervised run.
#include <set>

#include "core/text/regex/regex.h"
#include "core/text/text_utf.h"
#include "fuzz_fixture.h"
#include "platform/os/coverage/coverage_map.h"
#include "cli/console/cli_console.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "selfcheck/fuzz/parser_fuzz.h"
#include "selfcheck/fuzz/syntax_target.h"
#include "tests/support/file_bytes.h"

namespace {

class SyntaxTarget : public FuzzTest {
 protected:
  void SetUp() override {
    FuzzTest::SetUp();
    G_FuzzSeedRoot = QUORVEX_SOURCE_DIR "/data/fuzz";
    RegisterSyntaxFuzzTarget();
  }
};

std::u16string SubjectOf(const std::string& input) { return Utf8ToUtf16(input.substr(input.find('\0') + 1)); }
std::u16string PatternOf(const std::string& input) { return Utf8ToUtf16(input.substr(0, input.find('\0'))); }

TEST_F(SyntaxTarget, TheRecipeDrawsTheSevenPatternKindsOverACodeLikeSubject) {
  FuzzSeedTargetStream(4242, "syntax");
  std::set<std::u16string> fixed;
  int random = 0;
  for (int k = 0; k < 2000; ++k) {
    const std::string input = GenerateSyntaxInput();
    const std::u16string subject = SubjectOf(input);
    ASSERT_EQ(subject.substr(0, 46), kSyntaxSubjectPrefix);
    ASSERT_GE(subject.size(), 47u);
    ASSERT_LE(subject.size(), 61u);
    const std::u16string pattern = PatternOf(input);
    if (pattern.rfind(u"(?i)", 0) == 0) fixed.insert(u"(?i)");
    else if (pattern == u"\\b[A-Za-z_][A-Za-z0-9_]*\\b" || pattern == u"([A-Z]+(\\d+)" || pattern == u"[\\w-[\\d]]" ||
             pattern == u"(a+)*b" || pattern == u"функция_\\w+")
      fixed.insert(pattern);
    else ++random;
    ASSERT_EQ(RunSyntaxInput(input), "") << k;
  }
  EXPECT_EQ(fixed.size(), 6u);
  EXPECT_GT(random, 150);
}

TEST_F(SyntaxTarget, TheCallsBehaveAsTheRecipeExpects) {
  const std::u16string subject = std::u16string(kSyntaxSubjectPrefix) + u"Ж";
  // The unbalanced parenthesis never compiles and says why.
  EXPECT_EQ(RegexCompile(u"([A-Z]+(\\d+)", Regex_NoCase, 1), 0);
  EXPECT_FALSE(RegexLastError().empty());
  // The identifier, case-insensitive, first matches "Procedure" at the start.
  const int64_t h = RegexCompile(u"\\b[A-Za-z_][A-Za-z0-9_]*\\b", Regex_NoCase, 1);
  ASSERT_NE(h, 0);
  ASSERT_EQ(RegexBeginMatch(h, subject, 0), 1);
  ASSERT_EQ(RegexNextMatch(h), 1);
  EXPECT_EQ(RegexMatchPosition(h), 1);
  EXPECT_EQ(RegexMatchText(h), u"Procedure");
  RegexFree(h);
  // Inputs the mutator makes: no NUL, invalid UTF-8, a long backtracking subject.
  std::string backtracking("(a+)*b\0", 7);
  backtracking.append(4000, 'a');
  const std::vector<std::string> inputs = {"(a+)*b", std::string("\xff\xfe(\0\xc3", 5), backtracking,
                                           std::string("\0#!/bin/sh", 10)};
  for (const std::string& input : inputs) {
    EXPECT_EQ(RunSyntaxInput(input), "") << input.size();
  }
}

// "\d+" and a chain of quantified lookaheads backtracks just under the match limit at each digit
// of the subject: one run must end on the run's one budget of steps with the limit's error,
// not spend the limit again at every start position. The limit is lowered to keep the test short.
TEST_F(SyntaxTarget, ARunawayPatternEndsOnTheRunsOneBudget) {
  struct PutBack {
    RegexLimits limits = RegexGetLimits();
    ~PutBack() { RegexSetLimits(limits); }
  } putBack;
  RegexLimits limits = putBack.limits;
  limits.matchLimit = 200'000;
  RegexSetLimits(limits);
  std::u16string pattern = u"\\d+";
  for (int k = 0; k < 14; ++k) pattern += u"(?=px)+";
  pattern += u"k";
  std::u16string subject = std::u16string(kSyntaxSubjectPrefix);
  for (int k = 0; k < 40; ++k) subject += u"1px ";
  // One start position stays under the limit: the subject's first digit alone answers no match.
  const std::string once = SyntaxInputBytes(pattern, std::u16string(kSyntaxSubjectPrefix) + u"1px");
  ASSERT_EQ(RegexCompile(u"(", 0, 1), 0);  // a known last error before each run
  EXPECT_EQ(RunSyntaxInput(once), "");
  EXPECT_EQ(Utf16ToUtf8(RegexLastError()).rfind("PCRE2 compile error", 0), 0u) << Utf16ToUtf8(RegexLastError());
  ASSERT_EQ(RegexCompile(u"(", 0, 1), 0);
  EXPECT_EQ(RunSyntaxInput(SyntaxInputBytes(pattern, subject)), "");
  EXPECT_EQ(Utf16ToUtf8(RegexLastError()).rfind("PCRE2 match error -47", 0), 0u) << Utf16ToUtf8(RegexLastError());
}

// Every committed seed passes the oracles (what --fuzz-replay runs).
TEST_F(SyntaxTarget, EverySeedPassesTheOracles) {
  const std::string folder = G_FuzzSeedRoot + "/syntax";
  const std::vector<std::string> names = QuorvexTest::FolderEntries(folder);
  ASSERT_GE(names.size(), 107u);  // the seven kinds and the regex corpus at least
  CliOutputCapture capture;
  for (const std::string& name : names) {
    std::string report;
    EXPECT_EQ(RunFuzzReplay("syntax", folder + "/" + name, &report), 1) << name << "\n" << report;
  }
}

// In the instrumented build the parsers' code marks the map as it runs; elsewhere it stays empty.
TEST_F(SyntaxTarget, TheCoverageMapFillsOnlyInTheInstrumentedBuild) {
  EXPECT_EQ(RunSyntaxInput(SyntaxInputBytes(u"(?<=x)(?:ab|cd){2,}+\\p{Lu}", u"xabcdE")), "");
  if (Platform_Coverage::Enabled()) {
    EXPECT_GT(Platform_Coverage::EdgeCount(), 0);  // (earlier tests may have reached this code first)
  } else {
    EXPECT_EQ(Platform_Coverage::EdgeCount(), 0);
  }
}

TEST_F(SyntaxTarget, ASupervisedRunPassesAndCountsItsInputs) {
  std::string report;
  {
    CliOutputCapture capture;
    EXPECT_EQ(RunParserFuzz(4242, 3000, "grammar", 0, &report), 1) << report;
  }
  EXPECT_NE(report.find("\r\nsyntax_iterations=3000 syntax_status=PASS syntax_duration_ms="), std::string::npos)
      << report;
  EXPECT_EQ(Value(report, "target"), "grammar");
  EXPECT_EQ(Value(report, "total_crashes"), "0");
  EXPECT_GE(std::stoll(Value(report, "corpus_seeds")), 107);
  EXPECT_GE(std::stoll(Value(report, "corpus_size")), std::stoll(Value(report, "corpus_seeds")));
  EXPECT_EQ(Value(report, "status"), "PASS");
}

}  // namespace
