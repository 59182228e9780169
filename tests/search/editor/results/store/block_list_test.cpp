// The results' block list: appends, whole blocks taken over, indexing and walking across blocks
// of unequal sizes, erasing inside a block, freeing block by block.
#include "search/editor/results/store/block_list.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

std::vector<int> Walk(const BlockList<int>& list) {
  std::vector<int> out;
  for (int v : list) out.push_back(v);
  return out;
}

std::vector<int> Indexed(const BlockList<int>& list) {
  std::vector<int> out;
  for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

TEST(BlockList, AppendsAndAdoptedBlocksKeepOrderAcrossBlocks) {
  BlockList<int> list;
  std::vector<int> want;
  auto push = [&](int n) {
    for (int k = 0; k < n; ++k) {
      list.push_back(int(want.size()));
      want.push_back(int(want.size()));
    }
  };
  auto adopt = [&](int n) {
    std::vector<int> block(static_cast<size_t>(n));
    std::iota(block.begin(), block.end(), int(want.size()));
    const int* items = block.data();
    want.insert(want.end(), block.begin(), block.end());
    list.Adopt(std::move(block));
    if (n > 0) {
      EXPECT_EQ(&list[want.size() - size_t(n)], items);  // taken over, not moved
    }
  };
  push(3);
  adopt(5);
  adopt(0);  // an empty block adds nothing
  push(int(BlockList<int>::kBlock) + 7);  // fills the adopted block's spare room, then new blocks
  adopt(1);
  push(2);
  EXPECT_EQ(list.size(), want.size());
  EXPECT_EQ(Walk(list), want);
  EXPECT_EQ(Indexed(list), want);
  EXPECT_EQ(list.back(), want.back());

  // Erasing the only item of a block drops the block; the later indices close up.
  const size_t lone = want.size() - 3;  // the adopted block of one
  list.EraseAt(lone);
  want.erase(want.begin() + std::ptrdiff_t(lone));
  list.EraseAt(1);
  want.erase(want.begin() + 1);
  EXPECT_EQ(Walk(list), want);
  EXPECT_EQ(Indexed(list), want);

  BlockList<int> copy = list;
  EXPECT_EQ(Walk(copy), want);
  while (!list.empty()) list.PopBlock();
  EXPECT_EQ(list.BlockCount(), 0u);
  EXPECT_TRUE(Walk(list).empty());
  EXPECT_EQ(Walk(copy), want);  // a copy owns its own blocks
}

TEST(BlockList, SmallListsGrowOneBlockAndSwapWhole) {
  BlockList<std::string> a{"x", "y"};
  BlockList<std::string> b;
  for (int k = 0; k < 100; ++k) b.push_back(std::to_string(k));
  EXPECT_EQ(b.BlockCount(), 1u);  // under kBlock items: one block, grown as a vector
  a.swap(b);
  EXPECT_EQ(a.size(), 100u);
  EXPECT_EQ(a[99], "99");
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1], "y");
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(b.begin() == b.end());
}

}  // namespace
