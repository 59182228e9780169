// Streaming search inside compressed files; see archive_search.h.
#include "core/archive/archive_search.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/archive/archive_kinds.h"
#include "core/archive/decompress_stream.h"
#include "core/archive/zip_entry_pipeline.h"
#include "core/buffer/buffer_find.h"
#include "core/buffer/line_feed_scan.h"
#include "core/buffer/mapped/mapped_find.h"
#include "core/buffer/scan_parts.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/regex/regex_bytes.h"
#include "core/text/regex/regex_literal.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"
#include "platform/os/files/regular_open.h"

namespace Platform_Archive {
namespace {

constexpr int64_t kFlagCase = 1, kFlagWord = 2, kFlagRegex = 4;
constexpr uint32_t kCaseless = 8;  // PCRE2_CASELESS

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The state one scan carries: the compiled pattern and the lower-cased pattern for plain search.
struct Search {
  std::u16string pattern;
  std::u16string foldedPattern;
  int64_t flags = 0;
  int64_t regex = 0;
  ArchiveScanCallback callback = nullptr;
  void* userData = nullptr;
  bool patternFailed = false;  // a match ran into an error (match or heap limit)

  Search(std::u16string_view p, int64_t f, ArchiveScanCallback cb, void* ud)
      : pattern(p), flags(f), callback(cb), userData(ud) {
    if ((flags & kFlagRegex) && !pattern.empty())
      regex = RegexCompile(pattern, (flags & kFlagCase) ? 0 : kCaseless, 1);  // 0: searched as plain text
    if (!(flags & kFlagCase)) foldedPattern = Utf16ToLower(pattern);
  }
  ~Search() {
    if (regex) RegexFree(regex);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
};

// Finds, in the bytes of whole lines, the lines that can hold a match, so that only those are
// decoded and matched: the pattern itself (plain search) or the literal every match of the
// expression holds, found in the bytes (core/text/byte_literal.h); else the expression's
// multi-line form in the 8-bit build over well-formed text without lone CRs (a lone CR is inside
// a line here, where that form would end the line). Lines it passes over cannot match, so the
// matches reported are exactly those of matching every line.
class LinePrefilter {
 public:
  explicit LinePrefilter(const Search& s) {
    if (s.pattern.empty() || !Document_Core::G_FindByteRoad) return;
    const bool caseSensitive = (s.flags & kFlagCase) != 0;
    if (!s.regex) {
      PrepareByteLiteral(s.pattern, caseSensitive, literal_);
      return;
    }
    const std::u16string required = RegexRequiredLiteral(s.pattern, !caseSensitive);
    if (required.size() >= 2 && PrepareByteLiteral(required, caseSensitive, literal_)) return;
    if (Document_Core::BlockPrefilterSafe(s.pattern))
      haveBlockForm_ = bytes_.Compile(s.pattern, caseSensitive ? 0 : kCaseless, true) && bytes_.HasBlockForm();
  }
  bool Active() const { return literal_.usable || haveBlockForm_; }

  // Whole lines [from, to) (both just after an LF, or the block's start) are about to be read.
  // False when this stretch must be read line by line.
  bool Begin(const unsigned char* p, int64_t from, int64_t to) {
    base_ = from;
    if (literal_.usable) return true;
    if (Utf8FirstInvalid(std::string_view(reinterpret_cast<const char*>(p + from), size_t(to - from))) >= 0) return false;
    for (const void* cr = std::memchr(p + from, '\r', size_t(to - from)); cr;) {
      const auto at = static_cast<const unsigned char*>(cr) - p;
      if (at + 1 >= to || p[at + 1] != '\n') return false;
      cr = std::memchr(p + at + 1, '\r', size_t(to - at - 1));
    }
    return true;
  }
  // A byte in the first line at or after `from` that can hold a match, or -1 when none can; -2
  // when the rest must be read line by line.
  int64_t Next(const unsigned char* p, int64_t from, int64_t to) {
    if (literal_.usable) return FindByteLiteral(literal_, p, from, to, from, to, nullptr);
    int64_t ms = 0, me = 0;
    const int rc = bytes_.MatchBlock(p + base_, to - base_, from - base_, &ms, &me);
    return rc > 0 ? base_ + ms : rc == 0 ? -1 : -2;
  }

 private:
  ByteLiteral literal_;
  ByteRegex bytes_;
  bool haveBlockForm_ = false;
  int64_t base_ = 0;
};

// Cuts the bytes of one stream into lines and matches each; bytes are carried, not text. Lines
// that lie whole inside a block go past the prefilter first: the ones it passes over are only
// counted.
class LineCutter {
 public:
  // `prefilter` serves the whole scan (it is prepared once, for thousands of zip entries).
  LineCutter(Search& search, LinePrefilter& prefilter, std::u16string entryName)
      : search_(search), prefilter_(prefilter), entry_(std::move(entryName)) {}

  // false when the callback stopped the scan.
  bool Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    if (!carry_.empty() || skipping_) {  // the line carried from the blocks before
      const void* hit = std::memchr(p, '\n', n);
      const size_t end = hit ? size_t(static_cast<const unsigned char*>(hit) - p) : n;
      Carry(p, end);
      if (!hit) return true;
      if (!EmitCarried()) return false;
      i = end + 1;
    }
    const void* last = i < n ? memrchr(p + i, '\n', n - i) : nullptr;
    if (last) {
      const size_t end = size_t(static_cast<const unsigned char*>(last) - p) + 1;
      if (!WholeLines(p, i, end)) return false;
      i = end;
    }
    Carry(p + i, n - i);
    return true;
  }

  // The last line when the stream did not end with an LF.
  void Finish() {
    if (!carry_.empty() || skipping_) EmitCarried();
  }

 private:
  void Carry(const unsigned char* p, size_t n) {
    if (skipping_) return;
    const size_t room = kMaxCarriedLine - carry_.size();
    carry_.append(reinterpret_cast<const char*>(p), std::min(room, n));
    if (n > room) skipping_ = true;  // the line goes on past the cap: skip to its LF
  }

  bool EmitCarried() {
    if (!carry_.empty() && carry_.back() == '\r' && !skipping_) carry_.pop_back();
    const bool go = Emit(carry_.data(), carry_.size());
    carry_.clear();
    skipping_ = false;
    return go;
  }

  // One line's bytes, without its LF (and, when it lies whole in a block, with its CR).
  bool Emit(const char* bytes, size_t n) {
    line_.clear();
    AppendUtf8AsUtf16(line_, std::string_view(bytes, n));
    const int go = MatchLine(line_, lineIndex_, search_.pattern, search_.flags, search_.regex, entry_,
                             search_.callback, search_.userData);
    ++lineIndex_;
    if (go < 0) search_.patternFailed = true;  // the reason stays in this thread's RegexLastError()
    return go > 0;
  }

  bool EmitWhole(const unsigned char* p, size_t from, size_t lf) {
    size_t to = lf;
    if (to > from && p[to - 1] == '\r') --to;
    return Emit(reinterpret_cast<const char*>(p + from), to - from);
  }

  // The whole lines [from, end) of a block, end just after an LF.
  bool WholeLines(const unsigned char* p, size_t from, size_t end) {
    size_t at = from;
    if (prefilter_.Active() && prefilter_.Begin(p, int64_t(from), int64_t(end))) {
      while (at < end) {
        const int64_t c = prefilter_.Next(p, int64_t(at), int64_t(end));
        if (c == -2) break;  // the rest line by line
        if (c < 0) {
          lineIndex_ += LargeFile_Buffer::CountLineFeeds(p, int64_t(at), int64_t(end));
          return true;
        }
        size_t ls = size_t(c);
        while (ls > at && p[ls - 1] != '\n') --ls;
        lineIndex_ += LargeFile_Buffer::CountLineFeeds(p, int64_t(at), int64_t(ls));
        const size_t lf = size_t(static_cast<const unsigned char*>(std::memchr(p + c, '\n', end - size_t(c))) - p);
        if (!EmitWhole(p, ls, lf)) return false;
        at = lf + 1;
      }
    }
    while (at < end) {
      const size_t lf = size_t(static_cast<const unsigned char*>(std::memchr(p + at, '\n', end - at)) - p);
      if (!EmitWhole(p, at, lf)) return false;
      at = lf + 1;
    }
    return true;
  }

  Search& search_;
  LinePrefilter& prefilter_;
  std::u16string entry_;
  std::string carry_;
  std::u16string line_;
  bool skipping_ = false;
  int64_t lineIndex_ = 0;
};

// Decodes and cuts in turn on this thread, through one block of `bytes`.
int DrainHere(DecompressStream& stream, LineCutter& cutter, std::vector<unsigned char>& bytes) {
  for (;;) {
    size_t size = 0;
    const StreamStatus rc = stream.Read(bytes.data(), bytes.size(), size);
    if (rc == StreamStatus::End) {
      cutter.Finish();
      return kScanDone;
    }
    if (rc != StreamStatus::Ok) return kScanCorrupt;
    if (!cutter.Feed(bytes.data(), size)) return kScanStopped;
  }
}

// Entries up to this size are decoded on the calling thread: a helper thread and its hand-overs
// cost more than a few blocks of inflating (a source archive holds thousands of small files).
constexpr uint64_t kDecodeHereBelow = 4u << 20;

// Reads a stream to its end through a cutter, in blocks of `blockSize` bytes. Decoding runs on a
// helper thread a few blocks ahead of the cutter, which stays on the calling thread with the
// callback (as `tool -dc | grep` runs in two processes); a stream known to be small
// (`expectedBytes` below kDecodeHereBelow), or one without a thread to be had, runs here.
// Returns a scan result.
int Drain(DecompressStream& stream, LineCutter& cutter, size_t blockSize, uint64_t expectedBytes = UINT64_MAX) {
  if (expectedBytes < kDecodeHereBelow) {
    thread_local std::vector<unsigned char> block;
    block.resize(blockSize);
    return DrainHere(stream, cutter, block);
  }
  constexpr size_t kBlocksAhead = 4;
  struct Block {
    std::vector<unsigned char> bytes;
    size_t size = 0;
  };
  std::vector<Block> blocks(kBlocksAhead);
  for (Block& b : blocks) b.bytes.resize(blockSize);
  std::mutex m;
  std::condition_variable changed;
  std::deque<size_t> empty{0, 1, 2, 3}, full;
  StreamStatus last = StreamStatus::Ok;  // End, Corrupt or Failed once decoding is over
  bool over = false, stop = false;
  auto decode = [&] {
    for (;;) {
      size_t k = 0;
      {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return stop || !empty.empty(); });
        if (stop) return;
        k = empty.front();
        empty.pop_front();
      }
      const StreamStatus rc = stream.Read(blocks[k].bytes.data(), blockSize, blocks[k].size);
      std::lock_guard lock(m);
      if (rc == StreamStatus::Ok) {
        full.push_back(k);
      } else {
        last = rc;
        over = true;
      }
      changed.notify_all();
      if (rc != StreamStatus::Ok) return;
    }
  };
  std::thread helper;
  try {
    helper = std::thread(decode);
  } catch (...) {
    return DrainHere(stream, cutter, blocks[0].bytes);  // no thread: decode and cut in turn
  }
  int result = kScanDone;
  for (;;) {
    size_t k = 0;
    {
      std::unique_lock lock(m);
      changed.wait(lock, [&] { return over || !full.empty(); });
      if (full.empty()) break;  // decoding is over and every block was cut
      k = full.front();
      full.pop_front();
    }
    const bool go = cutter.Feed(blocks[k].bytes.data(), blocks[k].size);
    std::lock_guard lock(m);
    empty.push_back(k);
    changed.notify_all();
    if (!go) {
      stop = true;
      result = kScanStopped;
      break;
    }
  }
  helper.join();
  if (result == kScanStopped) return result;
  if (last != StreamStatus::End) return kScanCorrupt;
  cutter.Finish();
  return kScanDone;
}

constexpr std::u16string_view kDamagedData = u"damaged data";

void NoteUnreadable(UnreadableEntries* unreadable, const std::u16string& entry, std::u16string_view why) {
  if (unreadable) unreadable->Add(entry, why);
}

int ScanSingle(const std::string& path, int64_t kind, size_t blockSize, std::u16string_view pattern, int64_t flags,
               ArchiveScanCallback callback, void* userData, UnreadableEntries* unreadable) {
  if (!callback) return kScanFailed;
  std::unique_ptr<DecompressStream> stream = OpenDecompressStream(path, kind);
  if (!stream) return kScanFailed;
  Search search(pattern, flags, callback, userData);
  LinePrefilter prefilter(search);
  const std::u16string entry = Utf8ToUtf16(InnerFileName(path));
  LineCutter cutter(search, prefilter, entry);
  const int rc = Drain(*stream, cutter, blockSize);
  if (search.patternFailed) return kScanPatternError;
  if (rc == kScanCorrupt) NoteUnreadable(unreadable, entry, kDamagedData);
  return rc;
}

}  // namespace

int MatchLine(const std::u16string& line, int64_t lineIndex, std::u16string_view pattern, int64_t flags,
              int64_t regexHandle, const std::u16string& entryName, ArchiveScanCallback callback, void* userData) {
  if (pattern.empty() || !callback) return 1;
  const int64_t n = int64_t(line.size());
  if ((flags & kFlagRegex) && regexHandle) {
    int64_t start = 0;
    while (true) {
      int64_t pos = 0, len = 0;
      const int rc = RegexMatchRange(regexHandle, line, start, &pos, &len);
      if (rc < 0) return -1;
      if (rc != 1) break;
      const int64_t column = pos - 1;
      if (len < 1) len = 1;
      if (!callback(userData, entryName, lineIndex, column, line, len, column)) return 0;
      start = column + len;
      if (start >= n) break;
    }
    return 1;
  }
  const bool caseSensitive = flags & kFlagCase;
  const std::u16string folded = caseSensitive ? std::u16string() : Utf16ToLower(line);
  const std::u16string& hay = caseSensitive ? line : folded;
  const std::u16string needle = caseSensitive ? std::u16string(pattern) : Utf16ToLower(pattern);
  const int64_t m = int64_t(needle.size());
  for (size_t at = hay.find(needle); at != std::u16string::npos; at = hay.find(needle, at + size_t(m))) {
    const int64_t p = int64_t(at);
    if (flags & kFlagWord) {
      if ((p > 0 && IsWordChar(line[size_t(p - 1)])) || (p + m < n && IsWordChar(line[size_t(p + m)]))) continue;
    }
    if (!callback(userData, entryName, lineIndex, p, line, m, p)) return 0;
  }
  return 1;
}

int MatchesInnerMask(std::u16string_view entryName, std::u16string_view maskIn) {
  size_t b = 0, e = maskIn.size();
  while (b < e && (maskIn[b] == u' ' || maskIn[b] == u'\t')) ++b;
  while (e > b && (maskIn[e - 1] == u' ' || maskIn[e - 1] == u'\t')) --e;
  const std::u16string_view mask = maskIn.substr(b, e - b);
  if (mask.empty() || mask == u"*" || mask == u"*.*") return 1;
  const size_t slash = entryName.find_last_of(u"/\\");
  const std::u16string name = Utf16ToLower(slash == std::u16string_view::npos ? entryName : entryName.substr(slash + 1));
  const std::u16string m = Utf16ToLower(mask);
  const size_t dot = name.find_last_of(u'.');
  if (m.size() > 2 && m.compare(0, 2, u"*.") == 0 && dot != std::u16string::npos && m.substr(2) == name.substr(dot + 1))
    return 1;
  if (name == m) return 1;
  const bool comma = m.find(u',') != std::u16string::npos;
  if (comma || m.find(u';') != std::u16string::npos) {
    const char16_t sep = comma ? u',' : u';';
    size_t start = 0;
    while (start <= m.size()) {
      size_t end = m.find(sep, start);
      if (end == std::u16string::npos) end = m.size();
      if (end > start && MatchesInnerMask(entryName, std::u16string_view(m).substr(start, end - start))) return 1;
      start = end + 1;
    }
  }
  return 0;
}

int ScanGz(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
           void* userData, UnreadableEntries* unreadable) {
  return ScanSingle(path, kCompressionGzip, 65536, pattern, flags, callback, userData, unreadable);
}

int ScanZstd(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
             void* userData, UnreadableEntries* unreadable) {
  return ScanSingle(path, kCompressionZstd, 131072, pattern, flags, callback, userData, unreadable);
}

int ScanBz2(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
            void* userData, UnreadableEntries* unreadable) {
  return ScanSingle(path, kCompressionBzip2, 131072, pattern, flags, callback, userData, unreadable);
}

int ScanXz(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
           void* userData, UnreadableEntries* unreadable) {
  return ScanSingle(path, kCompressionXz, 262144, pattern, flags, callback, userData, unreadable);
}

int ScanZip(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
            ArchiveScanCallback callback, void* userData, UnreadableEntries* unreadable) {
  if (!callback) return kScanFailed;
  ZipWalker zip;
  if (!zip.Open(path)) return kScanFailed;
  const int fd = Platform_Files::OpenRegularForRead(path);
  if (fd < 0) return kScanFailed;
  struct stat st {};
  const int64_t fileBytes = fstat(fd, &st) == 0 ? int64_t(st.st_size) : 0;
  Search search(pattern, flags, callback, userData);
  LinePrefilter prefilter(search);
  int result = kScanDone;
  const auto wanted = [&](const std::u16string& entry) { return MatchesInnerMask(entry, innerMask) != 0; };
  const auto read = [&](ZipEntryRead& entry) {
    if (!entry.whyNot.empty()) {
      result = kScanCorrupt;  // an entry that cannot be read is damage to report, not to skip
      NoteUnreadable(unreadable, entry.name, entry.whyNot);
      return true;
    }
    LineCutter cutter(search, prefilter, entry.name);
    int rc = kScanDone;
    if (entry.stream) {
      rc = Drain(*entry.stream, cutter, 65536, entry.declaredSize);
    } else if (!cutter.Feed(entry.bytes, entry.size)) {
      rc = kScanStopped;
    } else if (entry.status == StreamStatus::End) {
      cutter.Finish();
    } else {
      rc = kScanCorrupt;
    }
    if (search.patternFailed) {
      result = kScanPatternError;
      return false;
    }
    if (rc == kScanStopped) {
      result = kScanStopped;
      return false;
    }
    if (rc == kScanCorrupt) {  // the following entries are still searched
      result = kScanCorrupt;
      NoteUnreadable(unreadable, entry.name, kDamagedData);
    }
    return true;
  };
  // Each part decodes entries; small archives are read on this thread alone.
  const int parts = std::min(kZipScanParts, LargeFile_Buffer::ScanPartCount(fileBytes));
  const bool completed = ReadZipEntries(zip, fd, parts, wanted, read);
  close(fd);
  if (!completed) return result;
  if (zip.Unreached() > 0) {  // their names are lost with the list, so no mask can pick them
    result = kScanCorrupt;
    if (unreadable) unreadable->Add(zip.Unreached(), std::u16string(), u"the archive's list of entries is damaged");
  }
  return result;
}

int Scan(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
         ArchiveScanCallback callback, void* userData, UnreadableEntries* unreadable) {
  const RegexBudgetScope budget;  // every entry and line of the file is one search
  switch (CompressionKind(path)) {
    case kCompressionGzip: return ScanGz(path, pattern, flags, callback, userData, unreadable);
    case kCompressionZip: return ScanZip(path, pattern, flags, innerMask, callback, userData, unreadable);
    case kCompressionZstd: return ScanZstd(path, pattern, flags, callback, userData, unreadable);
    case kCompressionBzip2: return ScanBz2(path, pattern, flags, callback, userData, unreadable);
    case kCompressionXz: return ScanXz(path, pattern, flags, callback, userData, unreadable);
    default: return kScanFailed;
  }
}

}  // namespace Platform_Archive
