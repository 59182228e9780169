// Streaming search inside compressed files; see archive_search.h.
#include "core/archive/archive_search.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/archive/archive_kinds.h"
#include "core/archive/decompress_stream.h"
#include "core/text/regex.h"
#include "core/text/text_case.h"
#include "core/text/text_utf.h"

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

// Cuts the bytes of one stream into lines and matches each; bytes are carried, not text.
class LineCutter {
 public:
  LineCutter(Search& search, std::u16string entryName) : search_(search), entry_(std::move(entryName)) {}

  // false when the callback stopped the scan.
  bool Feed(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
      const void* hit = std::memchr(p + i, '\n', n - i);
      const size_t end = hit ? size_t(static_cast<const unsigned char*>(hit) - p) : n;
      if (!skipping_) {
        const size_t room = kMaxCarriedLine - carry_.size();
        carry_.append(reinterpret_cast<const char*>(p + i), std::min(room, end - i));
        if (end - i > room) skipping_ = true;  // the line goes on past the cap: skip to its LF
      }
      if (!hit) return true;
      if (!EmitLine()) return false;
      i = end + 1;
    }
    return true;
  }

  // The last line when the stream did not end with an LF.
  void Finish() {
    if (!carry_.empty() || skipping_) EmitLine();
  }

 private:
  bool EmitLine() {
    if (!carry_.empty() && carry_.back() == '\r' && !skipping_) carry_.pop_back();
    std::u16string line = Utf8ToUtf16(carry_);
    carry_.clear();
    skipping_ = false;
    const int go = MatchLine(line, lineIndex_, search_.pattern, search_.flags, search_.regex, entry_,
                             search_.callback, search_.userData);
    ++lineIndex_;
    return go != 0;
  }

  Search& search_;
  std::u16string entry_;
  std::string carry_;
  bool skipping_ = false;
  int64_t lineIndex_ = 0;
};

// Reads a stream to its end through a cutter. Returns a scan result.
int Drain(DecompressStream& stream, LineCutter& cutter, std::vector<unsigned char>& block) {
  for (;;) {
    size_t produced = 0;
    const StreamStatus rc = stream.Read(block.data(), block.size(), produced);
    if (rc == StreamStatus::End) {
      cutter.Finish();
      return kScanDone;
    }
    if (rc != StreamStatus::Ok) return kScanCorrupt;
    if (!cutter.Feed(block.data(), produced)) return kScanStopped;
  }
}

int ScanSingle(const std::string& path, int64_t kind, size_t blockSize, std::u16string_view pattern, int64_t flags,
               ArchiveScanCallback callback, void* userData) {
  if (!callback) return kScanFailed;
  std::unique_ptr<DecompressStream> stream = OpenDecompressStream(path, kind);
  if (!stream) return kScanFailed;
  Search search(pattern, flags, callback, userData);
  LineCutter cutter(search, Utf8ToUtf16(InnerFileName(path)));
  std::vector<unsigned char> block(blockSize);
  return Drain(*stream, cutter, block);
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
      if (RegexMatchRange(regexHandle, line, start, &pos, &len) != 1) break;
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
           void* userData) {
  return ScanSingle(path, kCompressionGzip, 65536, pattern, flags, callback, userData);
}

int ScanZstd(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
             void* userData) {
  return ScanSingle(path, kCompressionZstd, 131072, pattern, flags, callback, userData);
}

int ScanBz2(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
            void* userData) {
  return ScanSingle(path, kCompressionBzip2, 131072, pattern, flags, callback, userData);
}

int ScanXz(const std::string& path, std::u16string_view pattern, int64_t flags, ArchiveScanCallback callback,
           void* userData) {
  return ScanSingle(path, kCompressionXz, 262144, pattern, flags, callback, userData);
}

int ScanZip(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
            ArchiveScanCallback callback, void* userData) {
  if (!callback) return kScanFailed;
  ZipWalker zip;
  if (!zip.Open(path)) return kScanFailed;
  Search search(pattern, flags, callback, userData);
  std::vector<unsigned char> block(65536);
  int result = kScanDone;
  std::string name;
  while (zip.Next(name)) {
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
    const std::u16string entry = Utf8ToUtf16(name);
    if (!MatchesInnerMask(entry, innerMask)) continue;
    std::unique_ptr<DecompressStream> stream = zip.OpenCurrent();
    if (!stream) continue;
    LineCutter cutter(search, entry);
    const int rc = Drain(*stream, cutter, block);
    if (rc == kScanStopped) return kScanStopped;
    if (rc == kScanCorrupt) result = kScanCorrupt;  // the following entries are still searched
  }
  return result;
}

int Scan(const std::string& path, std::u16string_view pattern, int64_t flags, std::u16string_view innerMask,
         ArchiveScanCallback callback, void* userData) {
  switch (CompressionKind(path)) {
    case kCompressionGzip: return ScanGz(path, pattern, flags, callback, userData);
    case kCompressionZip: return ScanZip(path, pattern, flags, innerMask, callback, userData);
    case kCompressionZstd: return ScanZstd(path, pattern, flags, callback, userData);
    case kCompressionBzip2: return ScanBz2(path, pattern, flags, callback, userData);
    case kCompressionXz: return ScanXz(path, pattern, flags, callback, userData);
    default: return kScanFailed;
  }
}

}  // namespace Platform_Archive
