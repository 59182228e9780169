// The add buffer of a piece table: every unit ever inserted, in the order it came, never removed
// while the document lives.
//
// It reads as one sequence of units, but it is stored as chunks: typed and small inserted texts
// are appended to an open chunk, and a large text prepared elsewhere (a paste normalised on a
// worker) is adopted whole as a chunk of its own, shared and never copied. A piece of the table
// always lies inside one chunk (each insert appends one text to one chunk), so Units() gives the
// piece's text in place. GUI thread only, like the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Document_Core {

class AddBuffer {
 public:
  int64_t size() const { return openStart_ + int64_t(open_.size()); }
  bool empty() const { return size() == 0; }
  void clear();
  // Appends the text to the open chunk; answers where it starts. An open chunk that would grow
  // past kOpenChunkUnits is sealed first, so many small edits never copy all that was added
  // before them each time the chunk grows.
  int64_t Append(const std::u16string& text);
  static constexpr size_t kOpenChunkUnits = size_t(1) << 20;
  // Takes the text over as a chunk of its own (no copy); answers where it starts. Appends after it
  // open a new chunk, so the adopted text never moves.
  int64_t Adopt(std::shared_ptr<const std::u16string> text);
  // The units from `start` to the end of the chunk holding it (null past the end).
  const char16_t* Units(int64_t start) const;
  // Appends units [start, start + count) (inside one chunk) to `out`.
  void AppendUnits(int64_t start, int64_t count, std::u16string& out) const;
  // Drops the chunks that end at or before `start` (no piece refers to them any more) and moves
  // what is left to the front; answers the units dropped, which every piece start of the buffer
  // must lose. A text kept only its end (a rolling log) so stops costing the memory of all it was.
  int64_t DropChunksBefore(int64_t start);
  // The whole buffer as one string (snapshots copy it).
  std::u16string Flat() const;
  // Turns the open chunk into a sealed one (no copy), so that a copy of the buffer shares it
  // instead of copying what was typed; appends go to a new open chunk.
  void SealOpenChunk();

 private:
  struct Chunk {
    int64_t start = 0;
    std::shared_ptr<const std::u16string> text;
  };
  // The sealed chunk holding `start` (0 <= start < openStart_).
  const Chunk& SealedAt(int64_t start) const;
  std::vector<Chunk> sealed_;  // in order, before the open chunk
  std::u16string open_;
  int64_t openStart_ = 0;
};

}  // namespace Document_Core
