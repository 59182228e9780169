// Block-by-block decoding of one compressed file (gzip, zstd, bzip2, xz) or one zip entry, with
// fixed buffers: the one decoding loop behind decompressing to a temp file, extracting to
// memory and searching inside compressed files. Concatenated gzip, bzip2 and xz streams are read
// as one. The xz decoder has a memory limit, so a hostile header cannot make it allocate without
// bound; reaching it is reported as corrupt data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Platform_Archive {

enum class StreamStatus { Ok, End, Corrupt, Failed };

inline constexpr uint64_t kXzMemoryLimit = uint64_t(256) << 20;

class DecompressStream {
 public:
  virtual ~DecompressStream() = default;
  // Fills up to `capacity` bytes at `out`; `produced` is set to how many. Ok with produced 0
  // does not happen: a call either produces bytes, reaches the end, or fails.
  virtual StreamStatus Read(unsigned char* out, size_t capacity, size_t& produced) = 0;
};

// A decoder for a single-stream kind (1 gzip, 3 zstd, 4 bzip2, 5 xz); null when the kind is
// another or the file or the decoder cannot be opened.
std::unique_ptr<DecompressStream> OpenDecompressStream(const std::string& path, int64_t kind);

// The entry of a zip archive whose full name, or whose last path component, equals entryName
// (case-sensitive; an empty name takes the first entry). `declaredSize` receives the entry's
// uncompressed size as the archive states it. Null when no entry matches or it cannot be opened
// (an encrypted entry, or one stored with a method other than deflate or none, cannot).
// A zip entry's stream never gives more than its declared size: data that goes on past it, ends
// before it, or does not match the stored checksum ends the stream as Corrupt.
std::unique_ptr<DecompressStream> OpenZipEntryStream(const std::string& path, const std::string& entryName,
                                                     int64_t& declaredSize);

// What the central record of a zip entry states about its data, and where that data begins in
// the archive: enough to read the entry apart from the walk that found it.
struct ZipEntrySpan {
  uint64_t dataStart = 0;       // file offset of the entry's compressed bytes
  int method = 0;               // 0 stored, 8 deflated
  uint64_t declaredSize = 0;    // uncompressed bytes
  uint64_t compressedSize = 0;
  uint32_t crc = 0;
};

// The entry `span` of the zip archive open as `fd`, read through the descriptor (pread: any
// number of these may read one descriptor at once, on any threads), held to its record as the
// walker's streams are. Null when the decoder cannot be made.
std::unique_ptr<DecompressStream> OpenZipSpanStream(int fd, const ZipEntrySpan& span);

// Walks the entries of a zip archive in their stored order and opens each one as a stream.
class ZipWalker {
 public:
  ZipWalker();
  ~ZipWalker();
  ZipWalker(const ZipWalker&) = delete;
  ZipWalker& operator=(const ZipWalker&) = delete;
  bool Open(const std::string& path);
  // Moves to the first entry, then to each next one; false when there is none left. `name` is
  // the entry's full stored name.
  bool Next(std::string& name);
  // Once Next() answered false: how many of the entries the archive states it holds the walk
  // could not reach because a record of its list is damaged (0 when the list was read whole).
  int64_t Unreached() const { return unreached_; }
  // The uncompressed size the current entry's record states (its stream never gives more).
  uint64_t CurrentDeclaredSize() const { return currentDeclared_; }
  // The current entry's bytes; null when it cannot be opened, and then `whyNot` says why in a
  // short phrase ("encrypted", "unsupported compression method", …). Valid until the next Next().
  // An entry whose compressed bytes overlap those of an entry opened before, or reach past the
  // end of the file, is corrupt (a crafted archive would make every record inflate one stream
  // again) and is not opened either.
  std::unique_ptr<DecompressStream> OpenCurrent(std::u16string_view& whyNot);
  // The same checks, and where the current entry's data lies for OpenZipSpanStream; false with
  // `whyNot` set when it cannot be read. Each entry's span is to be asked for once, as OpenCurrent.
  bool CurrentSpan(ZipEntrySpan& span, std::u16string_view& whyNot);

 private:
  bool OpenCurrentChecked(ZipEntrySpan& span, std::u16string_view& whyNot);

  void* zip_ = nullptr;
  bool started_ = false;
  int64_t fileSize_ = 0;
  uint64_t currentCompressed_ = 0;
  uint64_t currentDeclared_ = 0;  // uncompressed size the record states
  uint32_t currentCrc_ = 0;
  int currentMethod_ = 0;
  int64_t visited_ = 0;
  int64_t unreached_ = 0;
  std::u16string_view currentRefusal_;  // why the current entry cannot be read at all, or empty
  std::map<uint64_t, uint64_t> extents_;  // start -> end of the compressed bytes of opened entries
};

}  // namespace Platform_Archive
