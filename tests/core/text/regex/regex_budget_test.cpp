// One budget of matching steps per search call: the runaway over many short lines that no
// per-start limit catches, heavy matches that are still answered, scopes that join and reset.
#include "core/text/regex/regex_budget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/text/regex/regex.h"

namespace {

constexpr const char16_t* kLimitError = u"PCRE2 match error -47: match limit exceeded";

// `count` lines of `as` letters a and one b. "(a+)+$" tries about 2^as ways at the first start
// of each line and half as many at the next: every start stays under the match limit, the lines
// together do not.
std::u16string Letters(int as, std::u16string_view tail) {
  std::u16string line(size_t(as), u'a');
  line.append(tail);
  return line;
}

std::vector<std::u16string> RunawayLines(int count, int as) {
  return std::vector<std::u16string>(size_t(count), Letters(as, u"b"));
}

// Every match of `pattern` in each line in turn, as a line search runs; -1 at the first match
// error, else the number of matches.
int64_t SearchLines(int64_t handle, const std::vector<std::u16string>& lines) {
  int64_t found = 0;
  for (const std::u16string& line : lines) {
    RegexBeginMatchBorrowed(handle, line, 0);
    int rc = 0;
    while ((rc = RegexNextMatch(handle)) == 1) ++found;
    if (rc < 0) return -1;
  }
  return found;
}

class RegexBudgetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RegexSetLimits(RegexLimits{});
    G_RegexQuickStepLimit = kQuickDefault;
  }
  static constexpr uint32_t kQuickDefault = 5000;
};

// 16,000 units of "aaa…ab" lines: inside a search the call runs out of its budget and says so,
// with the JIT and without; the lines before it were searched.
TEST_F(RegexBudgetTest, RunawayOverManyShortLinesStopsWithTheLimitError) {
  ASSERT_EQ(G_RegexQuickStepLimit, kQuickDefault);
  const std::vector<std::u16string> lines = RunawayLines(800, 19);
  for (int jit : {1, 0}) {
    const int64_t h = RegexCompile(u"(a+)+$", 0, jit);
    ASSERT_GT(h, 0);
    {
      const RegexBudgetScope search;
      EXPECT_EQ(SearchLines(h, lines), -1) << "jit " << jit;
      EXPECT_EQ(RegexLastError(), kLimitError);
      ASSERT_NE(CurrentRegexBudget(), nullptr);
      EXPECT_TRUE(CurrentRegexBudget()->Spent());
      // Spent is spent: even a cheap line fails now, as the rest of the search would.
      EXPECT_EQ(RegexMatchRange(h, u"aaa", 0, nullptr, nullptr), -1);
    }
    EXPECT_EQ(CurrentRegexBudget(), nullptr);
    // Outside a search a single match keeps its own per-start limit and answers.
    EXPECT_EQ(RegexMatchRange(h, lines[0], 0, nullptr, nullptr), 0) << "jit " << jit;
    RegexFree(h);
  }
}

// One long line of "aaa…ab": every start position backtracks, none alone reaches the match limit
// on its own way down, but one search call over the line must still stop with the limit's error,
// inside a search and as a single match outside one (the JIT on 16,000 units, the interpreter on
// 4,000), through each entry point that searches from a start position.
TEST_F(RegexBudgetTest, ARunawayOverOneLongLineStopsWithTheLimitError) {
  struct Case {
    int jit, length;
    bool inSearch;
  };
  const Case cases[] = {{1, 16000, true}, {1, 16000, false}, {0, 4000, true}, {0, 4000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "jit " << c.jit << " length " << c.length << " in search " << c.inSearch);
    const std::u16string line = Letters(c.length, u"b");
    const int64_t h = RegexCompile(u"(a+)+$", 0, c.jit);
    ASSERT_GT(h, 0);
    std::optional<RegexBudgetScope> search;
    if (c.inSearch) search.emplace();
    ASSERT_EQ(RegexBeginMatchBorrowed(h, line, 0), 1);
    EXPECT_EQ(RegexNextMatch(h), -1);
    EXPECT_EQ(RegexLastError(), kLimitError);
    search.reset();
    if (c.inSearch) search.emplace();
    EXPECT_EQ(RegexMatchRange(h, line, 0, nullptr, nullptr), -1);
    std::u16string out;
    EXPECT_LT(RegexReplaceEx(h, line, u"x", Regex_SubstituteAll, &out), 0);
    EXPECT_EQ(out, line);
    RegexFree(h);
  }
}

// Heavy lines that the budget can pay for are answered as without one; a match after them is
// found, at the same place, and groups come from the counted match.
TEST_F(RegexBudgetTest, HeavyButAffordableSearchesFindTheirMatch) {
  // "[cd]", not "c": a required letter would let PCRE2 skip the lines without trying.
  std::vector<std::u16string> lines = RunawayLines(2, 17);
  lines.push_back(Letters(17, u"b aac"));  // heavy starts first, then the match
  for (int jit : {1, 0}) {
    const int64_t h = RegexCompile(u"(a+)+[cd]", 0, jit);
    ASSERT_GT(h, 0);
    const RegexBudgetScope search;
    EXPECT_EQ(SearchLines(h, std::vector<std::u16string>(lines.begin(), lines.begin() + 2)), 0) << "jit " << jit;
    ASSERT_EQ(RegexBeginMatchBorrowed(h, lines[2], 0), 1);
    ASSERT_EQ(RegexNextMatch(h), 1) << "jit " << jit;
    EXPECT_EQ(RegexMatchPosition(h), 20);
    EXPECT_EQ(RegexMatchLength(h), 3);
    EXPECT_EQ(RegexGroupText(h, 1), u"aa");
    std::u16string expanded;
    EXPECT_EQ(RegexExpandLastMatch(h, u"[$1]", Regex_SubstituteAll, &expanded), 1);
    EXPECT_EQ(expanded, u"[aa]");
    // The heavy lines were paid for, the budget not spent.
    EXPECT_FALSE(CurrentRegexBudget()->Spent());
    EXPECT_LT(CurrentRegexBudget()->Left(), int64_t(RegexGetLimits().matchLimit) - 100000);
    RegexFree(h);
  }
}

// The quick try and the counted one give the same answers over a table of patterns and
// subjects: forcing every match to be counted changes nothing but the cost.
TEST_F(RegexBudgetTest, CountedMatchesGiveTheSameAnswers) {
  std::u16string loneSurrogate = u"ÉéE";
  loneSurrogate += char16_t(0xD800);
  loneSurrogate += u"é";
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"\\b\\w+e\\b", u"Grüße straße STRASSE"},
      {u"(?<=\\b(?:GET|POST)\\s)\\S+", u"GET /a POST /b PUT /c"},
      {u"(\\d+)-(\\d+)", u"10-20 x 3-4 5-"},
      {u"a*", u"baaab"},
      {u"(?i)é+", loneSurrogate},
      {u"^$", u""},
      {u"x|(y)", u"yxy"},
  };
  for (int jit : {1, 0}) {
    for (const auto& [pattern, subject] : cases) {
      const int64_t h = RegexCompile(pattern, 0, jit);
      ASSERT_GT(h, 0);
      std::vector<int64_t> plain, counted;
      auto collect = [&](std::vector<int64_t>& out) {
        RegexBeginMatchBorrowed(h, subject, 0);
        while (RegexNextMatch(h) == 1) {
          out.push_back(RegexMatchPosition(h));
          out.push_back(RegexMatchLength(h));
          out.push_back(RegexGroupPosition(h, 1));
        }
      };
      collect(plain);
      {
        G_RegexQuickStepLimit = 0;  // every quick try that takes a step goes to the counted form
        const RegexBudgetScope search;
        collect(counted);
        EXPECT_FALSE(CurrentRegexBudget()->Spent());
        // The interpreter counts its first step at once: every match of it was counted.
        if (!jit) {
          EXPECT_LT(CurrentRegexBudget()->Left(), int64_t(RegexGetLimits().matchLimit));
        }
        G_RegexQuickStepLimit = kQuickDefault;
      }
      EXPECT_EQ(counted, plain) << "jit " << jit << " pattern #" << (&pattern - &cases[0].first);
      RegexFree(h);
    }
  }
}

// Each search call starts with a full budget: a search that spends most of it can run again
// and again; a failed one does not leave the next one short. A scope inside a search joins it.
TEST_F(RegexBudgetTest, EachSearchCallHasItsOwnBudgetAndInnerScopesJoinIt) {
  RegexSetLimits({2'000'000, 100000, 64 * 1024});
  const std::vector<std::u16string> heavy = RunawayLines(3, 16);  // most of 2,000,000 steps
  const std::vector<std::u16string> runaway = RunawayLines(40, 16);
  const int64_t h = RegexCompile(u"(a+)+$", 0, 1);
  ASSERT_GT(h, 0);
  for (int round = 0; round < 3; ++round) {
    {
      const RegexBudgetScope search;
      EXPECT_EQ(SearchLines(h, heavy), 0) << round;
    }
    {
      const RegexBudgetScope search;
      EXPECT_EQ(SearchLines(h, runaway), -1) << round;
    }
  }
  {
    const RegexBudgetScope outer;
    EXPECT_EQ(SearchLines(h, heavy), 0);
    {
      const RegexBudgetScope inner;  // part of the outer search: no fresh budget
      EXPECT_EQ(SearchLines(h, heavy), -1);
    }
  }
  RegexFree(h);
}

// Threads that work for one search share its budget: together they stop where one would.
TEST_F(RegexBudgetTest, HelperThreadsChargeTheSharedBudget) {
  RegexSetLimits({2'000'000, 100000, 64 * 1024});
  const int64_t h = RegexCompile(u"(a+)+$", 0, 1);
  ASSERT_GT(h, 0);
  const std::vector<std::u16string> heavy = RunawayLines(2, 16);
  RegexBudget shared;
  int64_t results[4] = {0, 0, 0, 0};
  std::vector<std::thread> helpers;
  for (int k = 0; k < 4; ++k) {
    helpers.emplace_back([&, k] {
      const RegexBudgetScope join(&shared);
      results[k] = SearchLines(h, heavy);
    });
  }
  for (std::thread& t : helpers) t.join();
  int failed = 0;
  for (int64_t r : results) failed += r < 0 ? 1 : 0;
  EXPECT_GE(failed, 1);
  EXPECT_TRUE(shared.Spent());
  RegexFree(h);
}

}  // namespace
