// The blocked line-start table against a plain vector, with blocks forced small.
#include "core/buffer/line_start_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

using Document_Core::G_LineBlockSize;
using Document_Core::LineStartIndex;

struct BlockSize {
  explicit BlockSize(size_t n) : saved(G_LineBlockSize) { G_LineBlockSize = n; }
  ~BlockSize() { G_LineBlockSize = saved; }
  size_t saved;
};

TEST(LineStartIndex, SplicesAgreeWithAVector) {
  for (size_t block : {1u, 2u, 3u, 8u, 1024u}) {
    BlockSize forced(block);
    std::mt19937_64 rng(block);
    std::vector<int64_t> model{0};
    LineStartIndex index;
    index.Assign(model);
    std::vector<std::pair<LineStartIndex, std::vector<int64_t>>> copies;
    for (int step = 0; step < 3000; ++step) {
      // An edit at pos removing `removed` units holding some starts and inserting new ones.
      const int64_t end = model.back() + 5;
      const int64_t pos = int64_t(rng() % uint64_t(end));
      const int64_t removed = int64_t(rng() % 4 == 0 ? rng() % 40 : rng() % 3);
      const size_t after = size_t(std::upper_bound(model.begin(), model.end(), pos) - model.begin());
      const size_t gone = size_t(std::upper_bound(model.begin(), model.end(), pos + removed) - model.begin()) - after;
      std::vector<int64_t> fresh;
      const int64_t inserted = int64_t(rng() % 6);
      for (int64_t k = 1; k <= inserted; ++k)
        if (rng() % 2) fresh.push_back(pos + k);
      const int64_t delta = inserted - removed;
      ASSERT_EQ(index.UpperBound(pos), after) << block << " step " << step;
      index.Splice(after, gone, fresh, delta);
      std::vector<int64_t> next(model.begin(), model.begin() + long(after));
      next.insert(next.end(), fresh.begin(), fresh.end());
      for (size_t i = after + gone; i < model.size(); ++i) next.push_back(model[i] + delta);
      model = next;
      ASSERT_EQ(index.Flat(), model) << block << " step " << step;
      ASSERT_EQ(index.size(), model.size());
      const size_t probe = size_t(rng() % model.size());
      ASSERT_EQ(index[probe], model[probe]);
      // Copies share their blocks with the index: each keeps the entries it was taken with
      // while the index goes on changing, and a change of a copy leaves the index alone.
      if (step % 500 == 250) {
        copies.emplace_back(index, model);
        LineStartIndex changed = index;
        changed.Splice(0, 0, {}, 7);
        changed.Splice(changed.size() / 2, 1, {}, -1);
        ASSERT_EQ(index.Flat(), model);
      }
    }
    for (const auto& [copy, taken] : copies) ASSERT_EQ(copy.Flat(), taken) << block;
  }
}

// Line after line rewritten going down the text (a script's replace of each line that holds a
// word): each edit only moves the starts after it, mostly a few lines below the one before,
// now and then back up, with a line broken or joined among them and copies taken on the way.
// Every read agrees with the flat table after each edit, around the edit's place above all.
TEST(LineStartIndex, EditsGoingDownTheTextAgreeWithAVector) {
  for (size_t block : {1u, 3u, 8u, 1024u}) {
    BlockSize forced(block);
    std::mt19937_64 rng(block + 20261230);
    std::vector<int64_t> model{0};
    for (int i = 1; i < 3000; ++i) model.push_back(model.back() + 1 + int64_t(rng() % 90));
    LineStartIndex index;
    index.Assign(model);
    std::vector<std::pair<LineStartIndex, std::vector<int64_t>>> copies;
    size_t line = 0;
    for (int step = 0; step < 6000; ++step) {
      const uint64_t roll = rng() % 100;
      if (roll < 3) line = size_t(rng() % model.size());  // back up (or on) to anywhere
      else line = std::min(model.size() - 1, line + size_t(rng() % 4));
      const int64_t pos = model[line] + int64_t(rng() % 3);
      const size_t after = size_t(std::upper_bound(model.begin(), model.end(), pos) - model.begin());
      std::vector<int64_t> fresh;
      size_t gone = 0;
      int64_t delta = int64_t(rng() % 41) - 20;
      if (roll >= 97 && roll < 99) {
        fresh.push_back(pos + 1);  // a line broken in two
        delta = std::max<int64_t>(delta, 2);
      } else if (roll >= 99 && after < model.size() && model[after] - pos <= 3) {
        gone = 1;  // a line joined to the next
        delta = std::min<int64_t>(delta, -(model[after] - pos));
      }
      // What stays must stay in order: a shrink never passes the next start.
      if (gone == 0 && fresh.empty() && after < model.size()) delta = std::max(delta, pos - model[after] + 1);
      if (after + gone < model.size() && !fresh.empty())
        delta = std::max(delta, fresh.back() + 1 - model[after + gone]);
      index.Splice(after, gone, fresh, delta);
      std::vector<int64_t> next(model.begin(), model.begin() + long(after));
      next.insert(next.end(), fresh.begin(), fresh.end());
      for (size_t i = after + gone; i < model.size(); ++i) next.push_back(model[i] + delta);
      model = std::move(next);
      ASSERT_EQ(index.size(), model.size()) << block << " step " << step;
      for (size_t i = after > 2 ? after - 2 : 0; i < std::min(model.size(), after + 3); ++i) {
        ASSERT_EQ(index[i], model[i]) << block << " step " << step << " entry " << i;
        for (int64_t at : {model[i] - 1, model[i], model[i] + 1})
          ASSERT_EQ(index.UpperBound(at), size_t(std::upper_bound(model.begin(), model.end(), at) - model.begin()))
              << block << " step " << step << " at " << at;
      }
      const size_t from = size_t(rng() % model.size()), count = size_t(rng() % 40);
      std::vector<int64_t> window{-1};
      index.AppendRange(from, count, window);
      std::vector<int64_t> want{-1};
      want.insert(want.end(), model.begin() + long(from), model.begin() + long(std::min(model.size(), from + count)));
      ASSERT_EQ(window, want) << block << " step " << step;
      if (step % 97 == 0) {
        ASSERT_EQ(index.Flat(), model) << block << " step " << step;
      }
      if (step % 1500 == 700) copies.emplace_back(index, model);
    }
    ASSERT_EQ(index.Flat(), model) << block;
    for (const auto& [copy, taken] : copies) ASSERT_EQ(copy.Flat(), taken) << block;
  }
}

// A copy handed to a reader thread and let go there leaves its blocks to the index again, which
// then changes them in place: the reader's last reads come before those writes (the thread
// sanitizer build checks the ordering; the flag below orders nothing by itself).
TEST(LineStartIndex, ACopyLetGoOnAnotherThreadIsChangedInPlaceAfterItsReads) {
  const std::vector<int64_t> taken{0, 10, 20, 30};
  LineStartIndex index;
  index.Assign(taken);
  std::atomic<bool> letGo{false};
  std::vector<int64_t> read;
  std::thread reader([copy = index, &read, &letGo]() mutable {
    read = copy.Flat();
    copy = LineStartIndex();
    letGo.store(true, std::memory_order_relaxed);
  });
  while (!letGo.load(std::memory_order_relaxed)) std::this_thread::yield();
  index.Splice(1, 1, {15}, 0);
  EXPECT_EQ(index.Flat(), (std::vector<int64_t>{0, 15, 20, 30}));
  reader.join();
  EXPECT_EQ(read, taken);
}

TEST(LineStartIndex, AssignClearAndAppend) {
  BlockSize forced(2);
  LineStartIndex index;
  EXPECT_TRUE(index.empty());
  index.Splice(0, 0, {0, 4}, 0);  // into an empty table
  EXPECT_EQ(index.Flat(), (std::vector<int64_t>{0, 4}));
  index.Splice(2, 0, {9, 12, 15}, 0);  // appended at the end
  EXPECT_EQ(index.Flat(), (std::vector<int64_t>{0, 4, 9, 12, 15}));
  EXPECT_EQ(index.back(), 15);
  EXPECT_EQ(index.UpperBound(-1), 0u);
  EXPECT_EQ(index.UpperBound(12), 4u);
  EXPECT_EQ(index.UpperBound(99), 5u);
  index.Splice(1, 4, {}, -10);  // removes everything after line 0
  EXPECT_EQ(index.Flat(), (std::vector<int64_t>{0}));
  index.assign(1, 0);
  EXPECT_TRUE(index == (std::vector<int64_t>{0}));
  index.clear();
  EXPECT_EQ(index.size(), 0u);
}

// An index built part by part, each part's entries relative to its own start (the first one,
// the start the part before already gave, skipped), reads and edits as the flat table.
TEST(LineStartIndex, PartsAppendedWithTheirShiftAgreeWithAVector) {
  for (size_t block : {1u, 2u, 1024u}) {
    BlockSize forced(block);
    LineStartIndex index;
    index.AppendShifted({0, 3, 5, 8}, 0, 0);
    index.AppendShifted({0, 2, 6}, 1, 10);
    index.AppendShifted({0}, 1, 20);  // a part that only ends the line before
    index.AppendShifted({0, 1, 4, 9, 11}, 1, 20);
    std::vector<int64_t> model{0, 3, 5, 8, 12, 16, 21, 24, 29, 31};
    ASSERT_EQ(index.Flat(), model) << block;
    ASSERT_EQ(index.size(), model.size()) << block;
    for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(index[i], model[i]) << block << " entry " << i;
    EXPECT_EQ(index.UpperBound(16), 6u) << block;
    // An edit inside the second part: one start removed, two inserted, the rest shifted.
    index.Splice(4, 1, {11, 13}, 3);
    model = {0, 3, 5, 8, 11, 13, 19, 24, 27, 32, 34};
    EXPECT_EQ(index.Flat(), model) << block;
  }
}

}  // namespace

// Whole blocks taken over at any entry, then ordinary splices on the blocks that produced.
TEST(LineStartIndex, InsertedIndexesAgreeWithAVector) {
  for (size_t block : {1u, 3u, 1024u}) {
    BlockSize forced(block);
    std::mt19937_64 rng(block + 7);
    std::vector<int64_t> model{0, 3, 9, 10, 20};
    LineStartIndex index;
    index.Assign(model);
    for (int step = 0; step < 400; ++step) {
      const int64_t pos = int64_t(rng() % uint64_t(model.back() + 5));
      const size_t at = size_t(std::upper_bound(model.begin(), model.end(), pos) - model.begin());
      const int64_t inserted = 1 + int64_t(rng() % 30);
      std::vector<int64_t> relative;
      for (int64_t k = 1; k <= inserted; ++k)
        if (rng() % 3 == 0) relative.push_back(k);
      LineStartIndex fresh;
      fresh.Assign(relative);
      index.InsertIndex(at, std::move(fresh), pos, inserted);
      EXPECT_TRUE(fresh.empty());
      std::vector<int64_t> next(model.begin(), model.begin() + long(at));
      for (int64_t r : relative) next.push_back(pos + r);
      for (size_t i = at; i < model.size(); ++i) next.push_back(model[i] + inserted);
      model = next;
      ASSERT_EQ(index.Flat(), model) << block << " step " << step;
      // Taken out again: the entries come back relative, the rest as before the insert.
      if (step % 3 == 0) {
        const size_t n = relative.size();
        LineStartIndex out = index.ExtractIndex(at, n, pos, -inserted);
        EXPECT_EQ(out.Flat(), relative);
        std::vector<int64_t> kept(model.begin(), model.begin() + long(at));
        for (size_t i = at + n; i < model.size(); ++i) kept.push_back(model[i] - inserted);
        model = kept;
        ASSERT_EQ(index.Flat(), model) << block << " step " << step;
      }
      // An ordinary one-unit edit on top.
      const int64_t p2 = int64_t(rng() % uint64_t(model.back() + 1));
      const size_t after = size_t(std::upper_bound(model.begin(), model.end(), p2) - model.begin());
      index.Splice(after, 0, {p2 + 1}, 1);
      model.insert(model.begin() + long(after), p2 + 1);
      for (size_t i = after + 1; i < model.size(); ++i) model[i] += 1;
      ASSERT_EQ(index.Flat(), model) << block << " step " << step;
      ASSERT_EQ(index.UpperBound(p2), after);
    }
  }
}
