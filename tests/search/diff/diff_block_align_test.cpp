// Lining up the lines of one change block: equal lines pair, removed lines come before added ones,
// and a block without equal lines, with an empty side or too big for the table keeps its positions.
#include "search/diff/diff_block_align.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    lines.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return lines;
}

// Segments written as "=n" (n equal pairs) or "a/b" (a changed lines of A, b of B).
std::string Aligned(const std::string& a, const std::string& b) {
  const std::vector<std::string> la = Split(a), lb = Split(b);
  const std::vector<DiffAlignSegment> segments =
      AlignDiffBlock(int64_t(la.size()), int64_t(lb.size()),
                     [&](int64_t i, int64_t j) { return la[size_t(i)] == lb[size_t(j)]; });
  std::string out;
  for (const DiffAlignSegment& g : segments) {
    if (!out.empty()) out += " ";
    out += g.same ? "=" + std::to_string(g.lenA) : std::to_string(g.lenA) + "/" + std::to_string(g.lenB);
  }
  return out;
}

TEST(DiffBlockAlign, EqualLinesPairAndTheRestIsRemovedBeforeAdded) {
  const struct {
    const char* a;
    const char* b;
    const char* segments;
  } cases[] = {
      {"x,C", "C,y", "1/0 =1 0/1"},
      {"x,y", "y,x", "1/0 =1 0/1"},  // a tie: the removal first
      {"p,q,S,T,r", "S,T,u", "2/0 =2 1/0 0/1"},
      {"a,b", "c,d", ""},            // nothing in common: by position
      {"a,b", "", ""},               // one side empty
      {"same,same", "same,same", "=2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Aligned(c.a, c.b), c.segments) << c.a << " | " << c.b;
}

TEST(DiffBlockAlign, ABlockPastTheTablesCellsKeepsItsPositions) {
  int calls = 0;
  const auto equal = [&](int64_t i, int64_t j) {
    ++calls;
    return i == j;
  };
  EXPECT_FALSE(AlignDiffBlock(511, 511, equal).empty());  // 512 x 512 cells
  calls = 0;
  EXPECT_TRUE(AlignDiffBlock(512, 512, equal).empty());
  EXPECT_EQ(calls, 0) << "no line is compared";
}

}  // namespace
