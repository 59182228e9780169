// The mapped line streamer of regular-expression rewrites; see line_replace_stream.h.
#include "core/files/line_replace_stream.h"

#include <algorithm>
#include <cstring>

#include "core/buffer/line_feed_scan.h"
#include "core/files/document_writer.h"
#include "core/text/byte_literal.h"
#include "core/text/regex.h"
#include "core/text/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/mapped_file.h"

namespace {

constexpr size_t kOutputChunk = size_t(1) << 20;

// Writes through the pending replacement in large pieces.
class Output {
 public:
  explicit Output(Platform_Files::PendingReplacement* pending) : pending_(pending) {}
  bool Add(const char* p, size_t n) {
    if (!pending_) return true;
    buffer_.append(p, n);
    return buffer_.size() < kOutputChunk || Flush();
  }
  bool Add(const std::string& s) { return Add(s.data(), s.size()); }
  bool Flush() {
    if (!pending_ || buffer_.empty()) return true;
    const bool ok = Platform_Files::WriteReplacement(*pending_, buffer_.data(), int64_t(buffer_.size())).ok;
    buffer_.clear();
    return ok;
  }

 private:
  Platform_Files::PendingReplacement* pending_;
  std::string buffer_;
};

// The bytes of one line and its break, in the file's code units.
struct LineSpan {
  int64_t start, length, breakLength;
};

// Splits the mapped bytes at LF, CR LF and a lone CR (as the editor does), in the file's code
// units (a byte, or a unit of two bytes in UTF-16). The next LF found is remembered, so a file of
// lone CRs is not searched to its end for every line.
class LineSplitter {
 public:
  LineSplitter(const unsigned char* p, int64_t size, int unit, bool bigEndian)
      : p_(p), size_(size), unit_(unit), bigEndian_(bigEndian) {}

  LineSpan Next(int64_t pos) {
    if (unit_ == 1) return NextByteLine(pos);
    auto unitAt = [&](int64_t i) { return bigEndian_ ? (p_[i] << 8 | p_[i + 1]) : (p_[i + 1] << 8 | p_[i]); };
    for (int64_t i = pos; i + 1 < size_; i += 2) {
      const int u = unitAt(i);
      if (u == '\n') return {pos, i - pos, 2};
      if (u == '\r') return {pos, i - pos, i + 3 < size_ && unitAt(i + 2) == '\n' ? 4 : 2};
    }
    return {pos, size_ - pos, 0};
  }

 private:
  LineSpan NextByteLine(int64_t pos) {
    if (nextLf_ < pos) {
      const void* hit = std::memchr(p_ + pos, '\n', size_t(size_ - pos));
      nextLf_ = hit ? static_cast<const unsigned char*>(hit) - p_ : size_;
    }
    const void* cr = std::memchr(p_ + pos, '\r', size_t(nextLf_ - pos));
    if (cr) {
      const int64_t at = static_cast<const unsigned char*>(cr) - p_;
      return {pos, at - pos, at + 1 == nextLf_ && nextLf_ < size_ ? 2 : 1};
    }
    if (nextLf_ == size_) return {pos, size_ - pos, 0};
    return {pos, nextLf_ - pos, 1};
  }

  const unsigned char* p_;
  int64_t size_;
  int unit_;
  bool bigEndian_;
  int64_t nextLf_ = -1;
};

constexpr int64_t kReleaseStep = int64_t(8) << 20;

// The lines in [from, to) of a piece that ends just after a line break, counted as LineSplitter
// splits them: every LF, and every CR not followed by an LF.
int64_t CountLines(const unsigned char* p, int64_t size, int64_t from, int64_t to) {
  int64_t lines = LargeFile_Buffer::CountLineFeeds(p, from, to);
  for (int64_t i = from; i < to;) {
    const void* cr = std::memchr(p + i, '\r', size_t(to - i));
    if (!cr) break;
    i = static_cast<const unsigned char*>(cr) - p + 1;
    if (i >= size || p[i] != '\n') ++lines;
  }
  return lines;
}

// Where the line holding byte `at` begins, looking back no further than `from`.
int64_t LineStartBefore(const unsigned char* p, int64_t from, int64_t at) {
  const void* lf = memrchr(p + from, '\n', size_t(at - from));
  const void* cr = memrchr(p + from, '\r', size_t(at - from));
  const unsigned char* last = std::max(static_cast<const unsigned char*>(lf), static_cast<const unsigned char*>(cr));
  return last ? last - p + 1 : from;
}

// The encoding as a whole-file read detects it (DetectTextEncodingFromBuffer), checked window by
// window with each window's pages given back after, so that the check of a large file does not
// leave all of it resident. Windows end before a byte that starts a character, so no sequence is
// cut. Runs inside the caller's guard.
TextEncodingId DetectInWindows(const Platform_Files::MappedFileView& view, int64_t size, int64_t* mark) {
  const unsigned char* p = view.viewAddress;
  const TextEncodingId marked = DetectTextEncodingFromBuffer(p, std::min<int64_t>(size, 3), mark);
  if (*mark > 0) return marked;
  for (int64_t at = 0; at < size;) {
    int64_t end = std::min(size, at + kReleaseStep);
    for (int k = 0; k < 3 && end < size && end > at && (p[end] & 0xC0) == 0x80; ++k) --end;
    const bool valid = Utf8FirstInvalid(std::string_view(reinterpret_cast<const char*>(p + at), size_t(end - at))) < 0;
    Platform_Files::ReleaseMappedPages(view, at, end);
    if (!valid) return 4;
    at = end;
  }
  return 1;
}

}  // namespace

bool StreamReplaceLines(const std::string& path, const LineReplaceRun& run, LineReplaceStats& stats) {
  stats = LineReplaceStats{};
  Platform_Files::MappedFileView view;
  if (!Platform_Files::MapFileView(path, view)) return false;
  const unsigned char* p = view.viewAddress;
  const int64_t size = view.viewAddress ? view.size : 0;
  stats.size = size;

  int64_t mark = 0;
  TextEncodingId encoding = 1;
  bool readable = Platform_Files::GuardedMappedRead([&] { encoding = DetectInWindows(view, size, &mark); });
  const int unit = encoding == 2 || encoding == 3 ? 2 : 1;
  const bool bigEndian = encoding == 3;

  LineSplitter splitter(p, size, unit, bigEndian);
  Output out(run.out);
  LineReplaceError error = LineReplaceError::None;
  // Mapped bytes are only touched by guarded copies and scans (no allocation inside a guard):
  // a file truncated meanwhile ends the run as unreadable.
  std::string raw;
  if (readable && mark) {
    raw.resize(size_t(mark));
    readable = Platform_Files::CopyMappedBytes(raw.data(), p, mark);
    if (readable && !out.Add(raw)) error = LineReplaceError::Write;
  }
  int64_t pos = mark;
  int64_t released = 0;  // the bytes before this have been given back
  // The byte road: the lines before the next hit of the required literal are copied as they are.
  ByteLiteral literal;
  const bool asciiLiteral = std::all_of(run.requiredLiteral.begin(), run.requiredLiteral.end(),
                                        [](char16_t c) { return c < 0x80; });
  const bool skipping = unit == 1 && !run.requiredLiteral.empty() && (encoding == 1 || asciiLiteral) &&
                        PrepareByteLiteral(run.requiredLiteral, run.literalCaseless ? 0 : 1, literal) &&
                        literal.fixedBytes && !literal.never;
  std::u16string line, replaced;
  std::string encoded;
  while (readable && pos < size && error == LineReplaceError::None) {
    if (run.cancel && *run.cancel) {
      stats.canceled = true;
      break;
    }
    if (skipping) {
      // Whole lines before the next hit, at most one release step at a time (cancel stays quick).
      const int64_t window = std::min(size, pos + kReleaseStep);
      int64_t skipTo = pos;
      readable = Platform_Files::GuardedMappedRead([&] {
        const int64_t hit = FindByteLiteral(literal, p, 0, size, pos, window, nullptr);
        skipTo = hit >= 0 ? LineStartBefore(p, pos, hit) : window == size ? size : LineStartBefore(p, pos, window);
      });
      if (!readable) break;
      if (skipTo > pos) {
        raw.resize(size_t(skipTo - pos));
        if (!(readable = Platform_Files::CopyMappedBytes(raw.data(), p + pos, skipTo - pos))) break;
        int64_t lines = 0;
        readable = Platform_Files::GuardedMappedRead([&] {
          lines = CountLines(p, size, pos, skipTo);
          if (skipTo == size && p[size - 1] != '\n' && p[size - 1] != '\r') ++lines;  // a last line without a break
        });
        if (!readable) break;
        stats.linesRead += lines;
        if (!out.Add(raw)) error = LineReplaceError::Write;
        pos = skipTo;
        if (pos - released >= kReleaseStep) released = Platform_Files::ReleaseMappedPages(view, released, pos);
        if (run.progress) run.progress(pos, size, stats.linesChanged);
        continue;
      }
    }
    LineSpan span{};
    readable = Platform_Files::GuardedMappedRead([&] { span = splitter.Next(pos); });
    if (!readable) break;
    const int64_t lineNumber = stats.linesRead + 1;
    if (span.length > run.maxLineBytes) {
      error = LineReplaceError::LineTooLong;
      stats.errorLine = lineNumber;
      break;
    }
    raw.resize(size_t(span.length + span.breakLength));
    if (!(readable = Platform_Files::CopyMappedBytes(raw.data(), p + span.start, int64_t(raw.size())))) break;
    stats.linesRead = lineNumber;
    line.clear();
    DecodeBytesWithEncoding(encoding, std::string_view(raw.data(), size_t(span.length)), line);
    int64_t at = 0, len = 0;
    const int matched = RegexMatchRange(run.regexHandle, line, 0, &at, &len);
    if (matched < 0 ||
        (matched == 1 && RegexReplaceEx(run.regexHandle, line, run.replacement, Regex_SubstituteAll, &replaced) < 0)) {
      error = LineReplaceError::Match;
      stats.errorText = RegexErrorText(run.regexHandle);
      break;
    }
    if (matched == 1 && replaced != line) {
      ++stats.linesChanged;
      if (run.changedLine) run.changedLine(lineNumber, line, replaced);
      if (run.out) {
        bool lossy = false;
        encoded.clear();
        if (!EncodeTextForEncoding(replaced, encoding, encoded, &lossy) || lossy) {
          error = LineReplaceError::Encode;
          stats.errorLine = lineNumber;
          break;
        }
        encoded.append(raw, size_t(span.length), std::string::npos);  // the line's own break
        if (!out.Add(encoded)) error = LineReplaceError::Write;
      }
    } else if (!out.Add(raw)) {
      error = LineReplaceError::Write;  // an unchanged line goes out byte for byte
    }
    pos = span.start + span.length + span.breakLength;
    // One pass: what is behind is never read again.
    if (pos - released >= kReleaseStep) released = Platform_Files::ReleaseMappedPages(view, released, pos);
    if (run.progress) run.progress(pos, size, stats.linesChanged);
  }
  Platform_Files::UnmapFileView(view);
  stats.position = pos;
  if (!readable) error = LineReplaceError::Unreadable;
  if (error == LineReplaceError::None && !stats.canceled && !out.Flush()) error = LineReplaceError::Write;
  stats.error = error;
  return true;
}
