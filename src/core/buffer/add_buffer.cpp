// The chunked add buffer; see add_buffer.h.
#include "core/buffer/add_buffer.h"

#include <algorithm>

namespace Document_Core {

void AddBuffer::clear() {
  sealed_.clear();
  open_ = std::u16string();
  openStart_ = 0;
}

int64_t AddBuffer::Append(const std::u16string& text) {
  if (!open_.empty() && open_.size() + text.size() > kOpenChunkUnits) SealOpenChunk();
  const int64_t at = size();
  // A chunk that many edits fill (a script rewriting line after line) takes its whole room at
  // once: doubling up to it would copy what it holds each time, into memory never touched before.
  const size_t want = open_.size() + text.size();
  if (want > open_.capacity() && want > kOpenChunkUnits / 64) open_.reserve(std::max(want, kOpenChunkUnits));
  open_ += text;
  return at;
}

void AddBuffer::SealOpenChunk() {
  if (open_.empty()) return;
  const int64_t end = size();
  sealed_.push_back(Chunk{openStart_, std::make_shared<const std::u16string>(std::move(open_))});
  open_ = std::u16string();
  openStart_ = end;
}

int64_t AddBuffer::Adopt(std::shared_ptr<const std::u16string> text) {
  if (!text || text->empty()) return size();
  const int64_t at = size();
  SealOpenChunk();
  sealed_.push_back(Chunk{at, std::move(text)});
  openStart_ = at + int64_t(sealed_.back().text->size());
  return at;
}

const AddBuffer::Chunk& AddBuffer::SealedAt(int64_t start) const {
  const auto it = std::upper_bound(sealed_.begin(), sealed_.end(), start,
                                   [](int64_t pos, const Chunk& c) { return pos < c.start; });
  return *(it - 1);
}

const char16_t* AddBuffer::Units(int64_t start) const {
  if (start < 0 || start >= size()) return nullptr;
  if (start >= openStart_) return open_.data() + (start - openStart_);
  const Chunk& c = SealedAt(start);
  return c.text->data() + (start - c.start);
}

void AddBuffer::AppendUnits(int64_t start, int64_t count, std::u16string& out) const {
  // A piece lies in one chunk, but a range over several is read chunk by chunk all the same.
  count = std::min(count, size() - start);
  while (count > 0 && start >= 0) {
    const char16_t* units = Units(start);
    if (!units) return;
    int64_t chunkEnd = size();
    if (start < openStart_) {
      const Chunk& c = SealedAt(start);
      chunkEnd = c.start + int64_t(c.text->size());
    }
    const int64_t take = std::min(count, chunkEnd - start);
    out.append(units, size_t(take));
    start += take;
    count -= take;
  }
}

int64_t AddBuffer::DropChunksBefore(int64_t start) {
  size_t gone = 0;
  while (gone < sealed_.size() && sealed_[gone].start + int64_t(sealed_[gone].text->size()) <= start) ++gone;
  const bool all = gone == sealed_.size() && start >= size();  // the open chunk too
  const int64_t dropped = all ? size() : gone < sealed_.size() ? sealed_[gone].start : openStart_;
  if (dropped <= 0) return 0;
  sealed_.erase(sealed_.begin(), sealed_.begin() + long(gone));
  for (Chunk& c : sealed_) c.start -= dropped;
  if (all) open_ = std::u16string();
  openStart_ = all ? 0 : openStart_ - dropped;
  return dropped;
}

std::u16string AddBuffer::Flat() const {
  std::u16string out;
  out.reserve(size_t(size()));
  for (const Chunk& c : sealed_) out += *c.text;
  out += open_;
  return out;
}

}  // namespace Document_Core
