// The positional line-diff probe of the benchmark modes: counts of changed lines and hunks by
// position, missing lines read as empty, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "selfcheck/bench/timing_probes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace {

// Writes pairs of small files and checks how MeasureLineDiff compares them line by line at equal
// positions, without realigning after an insertion. Lines builds the numbered text and marks the
// chosen positions, counted from 0, as changed.
std::string Lines(int n, std::initializer_list<int> changed = {}) {
  std::string t;
  for (int i = 0; i < n; ++i) {
    bool c = false;
    for (int k : changed) c = c || k == i;
    t += (c ? "changed " : "line ") + std::to_string(i) + "\n";
  }
  return t;
}

// Two unchanged lines between changes (5 and 8) keep them in one hunk; three (5 and 9) split it.
// After the inserted line, positions 0 to 4 all differ, the last being "d" against a missing line,
// which gives 5 changes in one hunk.
TEST(MeasureLineDiff, CountsChangedPositionsAndHunks) {
  const struct {
    const char* name;
    std::string a, b;
    int64_t changed, hunks;
  } cases[] = {
      {"identical", Lines(40), Lines(40), 0, 0},
      {"positions 5 and 8: one hunk", Lines(40), Lines(40, {5, 8}), 2, 1},
      {"positions 5 and 9: two hunks", Lines(40), Lines(40, {5, 9}), 2, 2},
      {"every 53rd line", Lines(530), Lines(530, {52, 105, 158, 211, 264, 317, 370, 423, 476, 529}), 10, 10},
      {"an empty trailing line is no difference", "a\nb", "a\nb\n", 0, 0},
      {"an inserted line shifts every later position", "a\nb\nc\nd\n", "x\na\nb\nc\nd\n", 5, 1},
  };
  const std::string dir = QuorvexTest::TestDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuorvexTest::WriteBytes(dir + "/a.txt", c.a);
    QuorvexTest::WriteBytes(dir + "/b.txt", c.b);
    int64_t changed = -1, hunks = -1, p50 = -1, p95 = -1;
    EXPECT_GE(MeasureLineDiff(dir + "/a.txt", dir + "/b.txt", 0, &changed, &hunks, &p50, &p95), 0);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(hunks, c.hunks);
    // A repeat count of 0 still measures once, and one sample is both percentiles.
    EXPECT_EQ(p50, p95) << "one repeat";
  }
  // Preset to 7 to show that a failed open leaves the outputs alone.
  int64_t changed = 7, hunks = 7;
  EXPECT_EQ(MeasureLineDiff(dir + "/a.txt", dir + "/missing.txt", 2, &changed, &hunks, nullptr, nullptr), -1);
  EXPECT_EQ(changed, 7);
  EXPECT_EQ(hunks, 7);
}

}  // namespace
