// A list of results kept in blocks of up to kBlock items: appending moves nothing once the last
// block holds kBlock (a smaller last block grows as a vector does, so items are not pinned), and
// a block made elsewhere (a worker's share of a million results) is taken over whole, its items
// never moved one by one. Indexing looks its
// block up by binary search over the blocks' first indices; iterating walks block after block.
// Erasing moves the rest of the item's own block only. Not thread-safe: the owner's lock guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

template <class T>
class BlockList {
 public:
  static constexpr size_t kBlock = 4096;

  BlockList() = default;
  BlockList(std::initializer_list<T> items) {
    for (const T& item : items) push_back(item);
  }

  template <class List, class Item>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Item*;
    using reference = Item&;
    Iterator() = default;
    Iterator(List* list, size_t block, size_t at) : list_(list), block_(block), at_(at) {}
    reference operator*() const { return list_->blocks_[block_][at_]; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      if (++at_ == list_->blocks_[block_].size()) {
        ++block_;
        at_ = 0;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++*this;
      return was;
    }
    bool operator==(const Iterator& o) const { return block_ == o.block_ && at_ == o.at_; }
    bool operator!=(const Iterator& o) const { return !(*this == o); }

   private:
    List* list_ = nullptr;
    size_t block_ = 0, at_ = 0;
  };
  using iterator = Iterator<BlockList, T>;
  using const_iterator = Iterator<const BlockList, const T>;

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, blocks_.size(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, blocks_.size(), 0); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t BlockCount() const { return blocks_.size(); }

  T& operator[](size_t i) {
    const size_t b = BlockOf(i);
    return blocks_[b][i - starts_[b]];
  }
  const T& operator[](size_t i) const {
    const size_t b = BlockOf(i);
    return blocks_[b][i - starts_[b]];
  }
  T& back() { return blocks_.back().back(); }
  const T& back() const { return blocks_.back().back(); }

  void push_back(const T& item) { SpaceAtEnd().push_back(item); ++size_; }
  void push_back(T&& item) { SpaceAtEnd().push_back(std::move(item)); ++size_; }

  // Appends a whole block, its items kept where they are (an empty one is dropped).
  void Adopt(std::vector<T>&& block) {
    if (block.empty()) return;
    starts_.push_back(size_);
    size_ += block.size();
    blocks_.push_back(std::move(block));
  }

  void EraseAt(size_t i) {
    const size_t b = BlockOf(i);
    std::vector<T>& block = blocks_[b];
    block.erase(block.begin() + std::ptrdiff_t(i - starts_[b]));
    for (size_t k = b + 1; k < starts_.size(); ++k) --starts_[k];
    --size_;
    if (block.empty()) {
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(b));
      starts_.erase(starts_.begin() + std::ptrdiff_t(b));
    }
  }

  // Frees the last block (a big list is freed a block at a time).
  void PopBlock() {
    if (blocks_.empty()) return;
    size_ -= blocks_.back().size();
    blocks_.pop_back();
    starts_.pop_back();
  }

  // Frees up to n items from the end, the last block once it is empty (a big list is freed in
  // pieces small enough for a deadline to be kept).
  void PopItems(size_t n) {
    if (blocks_.empty()) return;
    std::vector<T>& block = blocks_.back();
    const size_t k = std::min(n, block.size());
    block.erase(block.end() - std::ptrdiff_t(k), block.end());
    size_ -= k;
    if (block.empty()) {
      blocks_.pop_back();
      starts_.pop_back();
    }
  }

  void clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
  }
  void swap(BlockList& o) noexcept {
    blocks_.swap(o.blocks_);
    starts_.swap(o.starts_);
    std::swap(size_, o.size_);
  }

 private:
  size_t BlockOf(size_t i) const {
    if (blocks_.size() == 1) return 0;
    return size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
  }
  // The block the next item goes to: the last while it has room or is below kBlock (a small
  // list grows as a vector does), else a new one of kBlock.
  std::vector<T>& SpaceAtEnd() {
    if (blocks_.empty() || (blocks_.back().size() == blocks_.back().capacity() && blocks_.back().size() >= kBlock)) {
      starts_.push_back(size_);
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
    }
    return blocks_.back();
  }

  std::vector<std::vector<T>> blocks_;
  std::vector<size_t> starts_;  // the list index of each block's first item
  size_t size_ = 0;
};
