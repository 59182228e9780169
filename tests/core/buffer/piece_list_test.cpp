// The blocked piece list against a plain vector, with blocks forced small.
#include "core/buffer/piece_list.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Document_Core::G_PieceBlockSize;
using Document_Core::Piece;
using Document_Core::PieceList;

// First piece whose end is >= pos, the way a vector walk finds it.
size_t Walk(const std::vector<Piece>& v, int64_t pos, int64_t& start) {
  // Comparing with >= puts an offset on a boundary in the earlier piece: with lengths 3 and 2,
  // offset 3 gives piece 0 and offset 4 gives piece 1 with start 3. Past the end the result is
  // v.size() and start holds the total length.
  start = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (start + v[i].length >= pos) return i;
    start += v[i].length;
  }
  return v.size();
}

TEST(PieceList, ReplacementsAndLookupsAgreeWithAVector) {
  // Blocks of one to three pieces make nearly every replacement split, fill or empty a block; 256
  // covers the roomy case.
  for (size_t block : {1u, 2u, 3u, 16u, 256u}) {
    const size_t saved = G_PieceBlockSize;
    G_PieceBlockSize = block;
    // The seed comes from the block size alone, so a failure repeats with the same block and step.
    std::mt19937_64 rng(block * 31);
    std::vector<Piece> model;
    PieceList list;
    // Gives each new piece its own start value, so a misplaced or swapped piece cannot compare
    // equal to the right one.
    int64_t next = 0;
    for (int step = 0; step < 3000; ++step) {
      // May equal model.size(), which makes the replacement an append; count is then cut to 0.
      const size_t from = size_t(rng() % (model.size() + 1));
      const size_t count = std::min<size_t>(model.size() - from, size_t(rng() % 4));
      Piece parts[3];
      const size_t n = size_t(rng() % 4);
      // Now and then a piece of length 0, as an edit leaves one for a moment.
      for (size_t k = 0; k < n; ++k) parts[k] = Piece{int64_t(rng() % 2), next++, int64_t(rng() % 12 == 0 ? 0 : 1 + rng() % 5)};
      list.Replace(from, count, parts, n);
      model.erase(model.begin() + long(from), model.begin() + long(from + count));
      model.insert(model.begin() + long(from), parts, parts + n);
      ASSERT_EQ(list.Flat(), model) << "block " << block << " step " << step;
      ASSERT_EQ(list.size(), model.size());
      int64_t total = 0;
      for (const Piece& p : model) total += p.length;
      // The + 1 lets pos reach the very end of the text. An empty total gives 0, since there is no
      // range to draw from.
      const int64_t pos = total ? int64_t(rng() % uint64_t(total + 1)) : 0;
      int64_t a = -1, b = -1;
      ASSERT_EQ(list.FindEndingAtOrAfter(pos, a), Walk(model, pos, b)) << pos;
      ASSERT_EQ(a, b);
      if (!model.empty()) {
        const size_t i = size_t(rng() % model.size());
        ASSERT_EQ(list[i], model[i]);
        ASSERT_EQ(*list.IteratorAt(i), model[i]);
      }
    }
    // Zero-length pieces stay in both lists through all the steps, so there are empties for this
    // to remove.
    list.RemoveEmpty();
    std::erase_if(model, [](const Piece& p) { return p.length <= 0; });
    EXPECT_EQ(list.Flat(), model);
    G_PieceBlockSize = saved;
  }
}

TEST(PieceList, EmptyListAndEnds) {
  PieceList list;
  int64_t start = -1;
  EXPECT_EQ(list.FindEndingAtOrAfter(0, start), 0u);
  EXPECT_EQ(start, 0);
  EXPECT_TRUE(list.begin() == list.end());
  list.push_back(Piece{1, 0, 3});
  list.push_back(Piece{0, 0, 2});
  EXPECT_EQ(list.FindEndingAtOrAfter(3, start), 0u);  // a boundary belongs to the earlier piece
  EXPECT_EQ(list.FindEndingAtOrAfter(4, start), 1u);
  EXPECT_EQ(start, 3);
  // Offset 9 lies past the total of 5: the index is the piece count and start the whole length, as
  // in Walk.
  EXPECT_EQ(list.FindEndingAtOrAfter(9, start), 2u);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(list.front().length, 3);
  EXPECT_EQ(list.back().length, 2);
  // A list whose only piece is empty must end up with no pieces at all.
  list.assign(1, Piece{1, 7, 0});
  list.RemoveEmpty();
  EXPECT_TRUE(list.empty());
}

}  // namespace
