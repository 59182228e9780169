// Per-line values in blocks: sums, maxima and lookups agree with a plain array through random
// replacements of lines, with blocks small enough to split and merge often.
#include "view/rows/line_value_blocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

// A failed ASSERT only leaves this helper, so the caller goes on with its next round.
void ExpectSame(const LineValueBlocks& blocks, const std::vector<int64_t>& plain) {
  ASSERT_EQ(blocks.size(), plain.size());
  int64_t sum = 0, max = 0;
  for (size_t k = 0; k < plain.size(); ++k) {
    ASSERT_EQ(blocks.At(k), plain[k]) << k;
    ASSERT_EQ(blocks.SumBefore(k), sum) << k;
    // Each unit must lead back to its entry. With {2, 0, 3}, units 0 and 1 belong to entry 0 and
    // units 2 to 4 to entry 2; an entry of 0 is never found.
    for (int64_t unit = sum; unit < sum + plain[k]; ++unit) {
      int64_t offset = -1;
      ASSERT_EQ(blocks.Locate(unit, &offset), k) << unit;
      ASSERT_EQ(offset, unit - sum);
    }
    sum += plain[k];
    max = std::max(max, plain[k]);
  }
  EXPECT_EQ(blocks.Sum(), sum);
  EXPECT_EQ(blocks.Max(), max);
  // The sum is one past the last unit and gives the size as its index. The offset may be null.
  EXPECT_EQ(blocks.Locate(sum, nullptr), plain.size());
}

TEST(LineValueBlocks, RandomReplacementsMatchAPlainArray) {
  const size_t saved = G_LineValueBlockSize;
  G_LineValueBlockSize = 4;
  std::mt19937 random(20261226);
  std::vector<int64_t> plain(37);
  for (int64_t& v : plain) v = int64_t(random() % 4);  // zeros: lines that show no row
  LineValueBlocks blocks;
  blocks.Assign(plain);
  ExpectSame(blocks, plain);
  for (int round = 0; round < 400; ++round) {
    const size_t from = random() % (plain.size() + 1);
    // `from` may equal the size; the count is then 0 and the splice appends.
    const size_t count = std::min<size_t>(random() % 7, plain.size() - from);
    std::vector<int64_t> fresh(random() % 9);
    for (int64_t& v : fresh) v = int64_t(random() % 5);
    // Keeps at least one entry, so an emptied array is not covered here.
    if (plain.size() - count + fresh.size() == 0) fresh.push_back(1);
    plain.erase(plain.begin() + ptrdiff_t(from), plain.begin() + ptrdiff_t(from + count));
    plain.insert(plain.begin() + ptrdiff_t(from), fresh.begin(), fresh.end());
    blocks.Splice(from, count, fresh);
    ExpectSame(blocks, plain);
  }
  G_LineValueBlockSize = saved;
}

}  // namespace
