// Reading the entries of a zip archive in their stored order, with the small ones decoded ahead
// on helper threads.
//
// An archive of thousands of small files costs its reader mostly inflating, entry after entry,
// and the entries do not depend on each other: helpers decode the next entries whole into memory
// (each through its own reads of the archive's descriptor) while the calling thread walks the
// list and reads the entries already decoded, in order. The calling thread decodes an entry
// itself when no helper has taken it yet, so it never waits on work that has not started. What
// is held decoded ahead is bounded (kZipAheadBytes, kZipAheadEntries); an entry too big to hold
// whole is handed over as a stream and read in its turn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/archive/decompress_stream.h"

namespace Platform_Archive {

// Entries from this declared size on are read as a stream in their turn, not decoded ahead.
inline constexpr uint64_t kZipWholeBelow = uint64_t(4) << 20;
inline constexpr uint64_t kZipAheadBytes = uint64_t(64) << 20;
inline constexpr size_t kZipAheadEntries = 1024;
// Threads that read one archive at most: past a few, the helpers wait on each other and on the
// one thread that walks the list (a source archive of 24,000 entries read faster on 3 or 4 than
// on 8 on a busy machine).
inline constexpr int kZipScanParts = 4;

// One entry, as the reader gets it.
struct ZipEntryRead {
  std::u16string name;           // the full stored name
  std::u16string_view whyNot;    // not empty: the entry cannot be read (nothing else is set)
  // A small entry: its bytes, decoded whole, and how its stream ended (End, or Corrupt/Failed
  // with the bytes it gave before the damage).
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  StreamStatus status = StreamStatus::End;
  // A big entry: its stream, to read to its end (bytes stay null).
  std::unique_ptr<DecompressStream> stream;
  uint64_t declaredSize = 0;
};

// Walks `zip` (open, not yet walked) and hands every file entry whose full stored name `wanted`
// accepts to `read`, in order, on the calling thread; `fd` is the archive open for reading.
// `parts` threads take part (1: all on the calling thread). False when `read` answered false
// (the walk stops there), true when the walk reached its end.
bool ReadZipEntries(ZipWalker& zip, int fd, int parts, const std::function<bool(const std::u16string&)>& wanted,
                    const std::function<bool(ZipEntryRead&)>& read);

}  // namespace Platform_Archive
