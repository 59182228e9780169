// The block-chunked line starts of a mapped file: reads across block edges, appends one at a
// time and in runs, cuts, searches, and blocks spanning 4 GiB or more.
#include "core/buffer/lines/chunked_line_starts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Document_Core::ChunkedLineStarts;
constexpr int64_t kBlock = ChunkedLineStarts::kBlockEntries;

// Ascending offsets with gaps of 1..step.
std::vector<int64_t> Offsets(int64_t n, int64_t step, int64_t first = 0) {
  std::vector<int64_t> v;
  uint32_t r = 7;
  int64_t at = first;
  for (int64_t i = 0; i < n; ++i) {
    v.push_back(at);
    r = r * 1103515245u + 12345u;
    at += 1 + int64_t(r >> 16) % step;
  }
  return v;
}

void ExpectSame(const ChunkedLineStarts& c, const std::vector<int64_t>& v) {
  ASSERT_EQ(c.size(), int64_t(v.size()));
  EXPECT_EQ(c.Flat(), v);
  // Entries at and around every block edge, read one by one.
  for (int64_t edge = 0; edge <= int64_t(v.size()); edge += kBlock) {
    for (int64_t i = std::max<int64_t>(0, edge - 2); i < std::min<int64_t>(int64_t(v.size()), edge + 2); ++i) {
      EXPECT_EQ(c[i], v[size_t(i)]) << "entry " << i;
    }
  }
  if (!v.empty()) {
    EXPECT_EQ(c.back(), v.back());
  }
}

TEST(ChunkedLineStarts, ReadsEveryEntryAcrossBlockEdgesWhetherAppendedOneByOneOrInRuns) {
  const std::vector<int64_t> v = Offsets(3 * kBlock + 5, 300);
  ChunkedLineStarts single, runs;
  for (int64_t x : v) ASSERT_TRUE(single.push_back(x));
  ExpectSame(single, v);
  // Runs that end just before, on and just after block edges.
  for (size_t at = 0; at < v.size();) {
    const size_t n = std::min(v.size() - at, size_t(kBlock - 1) + (at / 7 % 3));
    ASSERT_TRUE(runs.Append(v.data() + at, n));
    at += n;
  }
  ExpectSame(runs, v);
  EXPECT_EQ(single.Slice(kBlock - 2, 4), std::vector<int64_t>(v.begin() + (kBlock - 2), v.begin() + (kBlock + 2)));
  EXPECT_EQ(single.Slice(int64_t(v.size()) - 1, 10), std::vector<int64_t>{v.back()});
  // Narrow blocks: four bytes an entry, the last block allocated whole.
  EXPECT_LE(single.MemoryBytes(), (int64_t(v.size()) + kBlock - 1) / kBlock * kBlock * 4 + 4096);
}

TEST(ChunkedLineStarts, UpperBoundFindsTheLineOfEveryOffset) {
  const std::vector<int64_t> v = Offsets(2 * kBlock + 3, 40, 3);
  ChunkedLineStarts c;
  ASSERT_TRUE(c.Append(v));
  for (int64_t probe : {int64_t(0), int64_t(2), int64_t(3), int64_t(4), v[size_t(kBlock - 1)], v[size_t(kBlock)] - 1,
                        v[size_t(kBlock)], v[size_t(kBlock)] + 1, v.back() - 1, v.back(), v.back() + 1000}) {
    const int64_t want = std::upper_bound(v.begin(), v.end(), probe) - v.begin();
    EXPECT_EQ(c.UpperBound(probe), want) << "offset " << probe;
  }
  for (size_t i = 0; i < v.size(); i += 997) EXPECT_EQ(c.UpperBound(v[i]), int64_t(i) + 1);
  EXPECT_EQ(ChunkedLineStarts().UpperBound(5), 0);
}

TEST(ChunkedLineStarts, ACutKeepsTheFirstEntriesAndAppendsGoOnFromThere) {
  const std::vector<int64_t> v = Offsets(2 * kBlock + 10, 90);
  for (int64_t keep : {int64_t(0), int64_t(1), kBlock - 1, kBlock, kBlock + 1, int64_t(v.size())}) {
    SCOPED_TRACE(keep);
    ChunkedLineStarts c;
    ASSERT_TRUE(c.Append(v));
    c.Truncate(keep);
    std::vector<int64_t> want(v.begin(), v.begin() + keep);
    ExpectSame(c, want);
    EXPECT_LE(c.MemoryBytes(), ((keep + kBlock - 1) / kBlock + 1) * kBlock * 4 + 4096);
    // Different offsets after the cut: nothing of the old entries shows through.
    const int64_t base = keep > 0 ? want.back() + 7 : 11;
    for (int64_t x : Offsets(kBlock + 2, 5, base)) {
      ASSERT_TRUE(c.push_back(x));
      want.push_back(x);
    }
    ExpectSame(c, want);
  }
  ChunkedLineStarts c;
  ASSERT_TRUE(c.Append(v));
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(c.MemoryBytes(), 0);
}

TEST(ChunkedLineStarts, ABlockSpanningFourGibibytesKeepsItsExactOffsets) {
  const int64_t gib4 = int64_t(1) << 32;
  ChunkedLineStarts c;
  std::vector<int64_t> v;
  for (int64_t x : {int64_t(0), int64_t(10), gib4 + 9, gib4 + 10, 3 * gib4 + 1}) v.push_back(x);
  // The rest of the first block, then a second block whose own span is small again.
  for (int64_t i = int64_t(v.size()); i < kBlock + 4; ++i) v.push_back(3 * gib4 + 1 + i);
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(c.push_back(v[i]));  // widened on the third entry
  ASSERT_TRUE(c.Append(v.data() + 3, v.size() - 3));
  ExpectSame(c, v);
  ChunkedLineStarts run;  // widened inside one run
  ASSERT_TRUE(run.Append(v));
  ExpectSame(run, v);
  EXPECT_EQ(c.UpperBound(gib4 + 9), 3);
  c.Truncate(2);
  ASSERT_TRUE(c.push_back(20));
  EXPECT_EQ(c.Flat(), (std::vector<int64_t>{0, 10, 20}));
}

// A list built elsewhere joins one that ends on a block's edge by its blocks: every entry reads
// back, appends go on after it, and a list that does not end on an edge refuses it unchanged.
TEST(ChunkedLineStarts, BlocksBuiltElsewhereJoinAtABlockEdge) {
  const struct {
    int64_t before, after;
    int64_t step;  // gaps of up to `step` bytes (2^32 / 1000: a wide block past the first)
  } cases[] = {{0, 5, 9}, {0, kBlock + 3, 9}, {kBlock, 1, 9}, {2 * kBlock, 2 * kBlock, 9}, {kBlock, kBlock, 4294967}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.after));
    const std::vector<int64_t> v = Offsets(c.before + c.after, c.step);
    ChunkedLineStarts list, tail;
    ASSERT_TRUE(list.Append(v.data(), size_t(c.before)));
    ASSERT_TRUE(list.Reserve(3 * kBlock));  // reserved blocks past its end give way
    ASSERT_TRUE(tail.Append(v.data() + c.before, size_t(c.after)));
    EXPECT_EQ(list.EntriesToBlockEdge(), 0);
    ASSERT_TRUE(list.AppendBlocks(std::move(tail)));
    EXPECT_TRUE(tail.empty());
    ExpectSame(list, v);
    ASSERT_TRUE(list.push_back(v.back() + 1));
    EXPECT_EQ(list.back(), v.back() + 1);
    EXPECT_EQ(list.size(), int64_t(v.size()) + 1);
  }
  const std::vector<int64_t> v = Offsets(kBlock + 10, 9);
  ChunkedLineStarts list, tail;
  ASSERT_TRUE(list.Append(v.data(), 7));
  EXPECT_EQ(list.EntriesToBlockEdge(), kBlock - 7);
  ASSERT_TRUE(tail.Append(v.data() + 7, 3));
  EXPECT_FALSE(list.AppendBlocks(std::move(tail)));
  EXPECT_EQ(list.Flat(), std::vector<int64_t>(v.begin(), v.begin() + 7));
  EXPECT_EQ(tail.size(), 3);
}

}  // namespace
