// The fuzzy score the command palette and the SQL bar's popup rank by.
#include "core/text/fuzzy_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a table of query and candidate pairs through FuzzyMatchScore and compares exact scores, so
// a change to a weight shows up here. A blank query scores 1 even against an empty candidate,
// while 0 means the letters were not found in order, as with "ba" in "ab".
TEST(FuzzyMatchScore, RewardsPrefixesWordStartsAndRunsAndChargesTheSpread) {
  const struct {
    const char16_t* query;
    const char16_t* candidate;
    int64_t score;
  } cases[] = {
      {u"ab", u"ab", 162},  {u"ab", u"a-b", 101},           {u"cv", u"csv: export", 51},
      {u"fs", u"file: save", 97}, {u"exp", u"file: export...", 7}, {u"abc", u"xabc", 23},
      {u"", u"anything", 1}, {u"   ", u"", 1},               {u"a", u"", 0},
      {u"abz", u"abc", 0},  {u" AB ", u"ab", 162},          {u"ba", u"ab", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FuzzyMatchScore(c.query, c.candidate), c.score)
        << std::string(c.query, c.query + std::u16string_view(c.query).size()) << " / "
        << std::string(c.candidate, c.candidate + std::u16string_view(c.candidate).size());
}

}  // namespace
