// The line streamer of regular-expression rewrites; see line_replace_stream.h.
#include "core/files/stream/line_replace_stream.h"

#include <algorithm>
#include <cstring>

#include "core/buffer/line_feed_scan.h"
#include "core/files/document_writer.h"
#include "core/files/stream/forward_reader.h"
#include "core/text/byte_literal.h"
#include "core/text/regex/regex.h"
#include "core/text/regex/regex_budget.h"
#include "core/text/encodings/text_decoding.h"
#include "core/text/text_utf.h"
#include "platform/os/files/fd_io.h"

namespace {

constexpr size_t kOutputChunk = size_t(1) << 20;  // small pieces are gathered up to this
constexpr int64_t kWritebackStep = int64_t(8) << 20;

// Writes through the pending replacement: small pieces gathered, large runs of unchanged bytes
// straight from the input's buffer. Every few MiB the written bytes are handed to the disk's
// writeback, so the commit's fsync waits for little more than the last piece.
class Output {
 public:
  explicit Output(Platform_Files::PendingReplacement* pending) : pending_(pending) {
    if (pending_) buffer_.reserve(kOutputChunk);
  }
  bool Add(const char* p, size_t n) {
    if (!pending_) return true;
    if (n >= kOutputChunk / 4) return Flush() && Write(p, n);
    buffer_.append(p, n);
    return buffer_.size() < kOutputChunk || Flush();
  }
  bool Add(const unsigned char* p, int64_t n) { return Add(reinterpret_cast<const char*>(p), size_t(n)); }
  bool Add(const std::string& s) { return Add(s.data(), s.size()); }
  bool Flush() {
    if (!pending_ || buffer_.empty()) return true;
    const bool ok = Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  bool Write(const char* p, size_t n) {
    if (!Platform_Files::WriteReplacement(*pending_, p, int64_t(n)).ok) return false;
    written_ += int64_t(n);
    if (written_ - handedOver_ >= kWritebackStep) {
      Platform_Files::StartWriteback(pending_->fd, off_t(handedOver_), off_t(written_ - handedOver_));
      handedOver_ = written_;
    }
    return true;
  }

  Platform_Files::PendingReplacement* pending_;
  std::string buffer_;
  int64_t written_ = 0, handedOver_ = 0;
};

// The bytes of one line and its break, in the file's code units.
struct LineSpan {
  int64_t start, length, breakLength;
};

// Splits a piece of whole lines at LF, CR LF and a lone CR (as the editor does), in the file's
// code units (a byte, or a unit of two bytes in UTF-16). The next LF found is remembered, so a
// piece of lone CRs is not searched to its end for every line.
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

// The lines in [from, to) of a piece of whole lines, counted as LineSplitter splits them: every
// LF, and every CR not followed by an LF.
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
  const int64_t afterLf = lf ? static_cast<const unsigned char*>(lf) - p + 1 : from;
  const void* cr = memrchr(p + afterLf, '\r', size_t(at - afterLf));  // only a CR after it can be later
  return cr ? static_cast<const unsigned char*>(cr) - p + 1 : afterLf;
}

// Where the break of the line holding byte `at` begins (`to` when the piece ends first), and its
// length.
int64_t LineEndAfter(const unsigned char* p, int64_t at, int64_t to, int64_t* breakLength) {
  const void* lf = std::memchr(p + at, '\n', size_t(to - at));
  const int64_t lfAt = lf ? static_cast<const unsigned char*>(lf) - p : to;
  const void* cr = std::memchr(p + at, '\r', size_t(lfAt - at));
  if (cr) {
    const int64_t crAt = static_cast<const unsigned char*>(cr) - p;
    *breakLength = crAt + 1 == lfAt && lfAt < to ? 2 : 1;
    return crAt;
  }
  *breakLength = lfAt < to ? 1 : 0;
  return lfAt;
}

// The encoding as a whole-file read detects it (DetectTextEncodingFromBuffer): the mark, else
// well-formed UTF-8 in every window, else ANSI. Windows end before a byte that continues a
// character, so no sequence is cut. False when the file cannot be read.
bool DetectEncoding(ForwardReader& reader, size_t window, TextEncodingId* encoding, int64_t* mark) {
  const int64_t size = reader.Size();
  if (!reader.Load(0, window)) return false;
  *encoding = DetectTextEncodingFromBuffer(reader.Data(), std::min<int64_t>(size, 3), mark);
  if (*mark > 0) return true;
  *encoding = 1;
  for (int64_t at = 0; at < size;) {
    if (!reader.Load(at, window)) return false;
    const unsigned char* p = reader.Data();
    int64_t n = reader.Length();
    if (!reader.ReachesEnd()) {
      // The last sequence may go on in the next window: it is checked there, whole.
      int64_t cut = n - 1;
      for (int k = 0; k < 3 && cut > 0 && (p[cut] & 0xC0) == 0x80; ++k) --cut;
      if (cut > 0) n = cut;
    }
    if (Utf8FirstInvalid(std::string_view(reinterpret_cast<const char*>(p), size_t(n))) >= 0) {
      *encoding = 4;
      return true;
    }
    at += n;
  }
  return true;
}

// One run over a file: the state the pieces share.
class Streamer {
 public:
  Streamer(const LineReplaceRun& run, LineReplaceStats& stats, TextEncodingId encoding)
      : run_(run), stats_(stats), out_(run.out), encoding_(encoding) {
    unit_ = encoding == 2 || encoding == 3 ? 2 : 1;
    bigEndian_ = encoding == 3;
    const bool asciiLiteral = std::all_of(run.requiredLiteral.begin(), run.requiredLiteral.end(),
                                          [](char16_t c) { return c < 0x80; });
    skipping_ = unit_ == 1 && !run.requiredLiteral.empty() && (encoding == 1 || asciiLiteral) &&
                PrepareByteLiteral(run.requiredLiteral, run.literalCaseless ? 0 : 1, literal_) &&
                literal_.fixedBytes && !literal_.never;
    // A plain text replaced by a plain text in well-formed UTF-8: the bytes are the text's own, so
    // a byte match is a match of the decoded line at the same place (UTF-8 synchronises itself).
    bytesOnly_ = skipping_ && encoding == 1 && !run.plainFrom.empty() && run.plainFrom != run.plainTo &&
                 Utf16ToUtf8(run.requiredLiteral) == run.plainFrom && !run.literalCaseless && !run.changedLine;
  }

  Output& Out() { return out_; }
  int Unit() const { return unit_; }
  bool BigEndian() const { return bigEndian_; }

  // Rewrites the piece [0, n) of whole lines that begins at file offset `base`. `last`: the
  // file ends with it. False when the run stops (an error or a cancel, in the stats).
  bool Piece(const unsigned char* c, int64_t n, int64_t base, bool last) {
    base_ = base;
    last_ = last;
    return bytesOnly_ ? PlainPiece(c, n) : LinePiece(c, n);
  }
  LineReplaceError Error() const { return error_; }

 private:
  bool Canceled() {
    if (!run_.cancel || !*run_.cancel) return false;
    stats_.canceled = true;
    return true;
  }
  void Progress(int64_t at) {
    stats_.position = base_ + at;
    if (run_.progress) run_.progress(base_ + at, stats_.size, stats_.linesChanged);
  }
  bool Fail(LineReplaceError error) {
    error_ = error;
    return false;
  }
  // The lines of c[from, to), with a last line without a break when the file ends there.
  int64_t LinesIn(const unsigned char* c, int64_t n, int64_t from, int64_t to) const {
    int64_t lines = CountLines(c, n, from, to);
    if (last_ && to == n && to > from && c[n - 1] != '\n' && c[n - 1] != '\r') ++lines;
    return lines;
  }

  // Every hit of the plain text replaced in the bytes; the lines between are copied as they are.
  bool PlainPiece(const unsigned char* c, int64_t n) {
    const std::string& to = run_.plainTo;
    const int64_t width = int64_t(run_.plainFrom.size());
    int64_t i = 0, counted = 0;  // i: a line start; the lines before `counted` are in the stats
    while (i < n && !Canceled()) {
      const int64_t hit = FindByteLiteral(literal_, c, 0, n, i, n, nullptr);
      if (hit < 0) break;
      const int64_t start = LineStartBefore(c, i, hit);
      int64_t breakLength = 0;
      const int64_t end = LineEndAfter(c, hit + width, n, &breakLength);
      stats_.linesRead += LinesIn(c, n, counted, start);
      counted = start;
      const int64_t lineNumber = stats_.linesRead + 1;
      if (end - start > run_.maxLineBytes) {
        stats_.errorLine = lineNumber;
        return Fail(LineReplaceError::LineTooLong);
      }
      if (!out_.Add(c + i, hit - i)) return Fail(LineReplaceError::Write);
      for (int64_t at = hit; at >= 0;) {
        const int64_t from = at + width;
        at = FindByteLiteral(literal_, c, 0, n, from, end, nullptr);  // the next hit on this line
        const int64_t upTo = at >= 0 ? at : end + breakLength;
        if (!out_.Add(to) || !out_.Add(c + from, upTo - from)) return Fail(LineReplaceError::Write);
        ++stats_.replacements;
      }
      ++stats_.linesChanged;
      i = end + breakLength;
      Progress(i);
    }
    if (stats_.canceled) {
      stats_.linesRead += LinesIn(c, n, counted, i);
      return false;
    }
    if (!out_.Add(c + i, n - i)) return Fail(LineReplaceError::Write);
    stats_.linesRead += LinesIn(c, n, counted, n);
    Progress(n);
    return true;
  }

  // Line by line through the expression; with a required literal, the lines before its next hit
  // are copied through undecoded.
  bool LinePiece(const unsigned char* c, int64_t n) {
    LineSplitter splitter(c, n, unit_, bigEndian_);
    for (int64_t pos = 0; pos < n;) {
      if (Canceled()) return false;
      if (skipping_) {
        const int64_t hit = FindByteLiteral(literal_, c, 0, n, pos, n, nullptr);
        const int64_t skipTo = hit >= 0 ? LineStartBefore(c, pos, hit) : n;
        if (skipTo > pos) {
          stats_.linesRead += LinesIn(c, n, pos, skipTo);
          if (!out_.Add(c + pos, skipTo - pos)) return Fail(LineReplaceError::Write);
          pos = skipTo;
          Progress(pos);
          continue;
        }
      }
      const LineSpan span = splitter.Next(pos);
      const int64_t lineNumber = stats_.linesRead + 1;
      if (span.length > run_.maxLineBytes) {
        stats_.errorLine = lineNumber;
        return Fail(LineReplaceError::LineTooLong);
      }
      stats_.linesRead = lineNumber;
      if (!ReplaceLine(c + span.start, span.length, span.breakLength, lineNumber)) return false;
      pos = span.start + span.length + span.breakLength;
      Progress(pos);
    }
    return true;
  }

  bool ReplaceLine(const unsigned char* raw, int64_t length, int64_t breakLength, int64_t lineNumber) {
    line_.clear();
    DecodeBytesWithEncoding(encoding_, std::string_view(reinterpret_cast<const char*>(raw), size_t(length)), line_);
    int64_t at = 0, len = 0;
    const int matched = RegexMatchRange(run_.regexHandle, line_, 0, &at, &len);
    int64_t count = 0;
    if (matched < 0 || (matched == 1 && (count = RegexReplaceEx(run_.regexHandle, line_, run_.replacement,
                                                                Regex_SubstituteAll, &replaced_)) < 0)) {
      stats_.errorText = RegexErrorText(run_.regexHandle);
      return Fail(LineReplaceError::Match);
    }
    if (matched != 1 || replaced_ == line_)  // an unchanged line goes out byte for byte
      return out_.Add(raw, length + breakLength) || Fail(LineReplaceError::Write);
    ++stats_.linesChanged;
    stats_.replacements += count;
    if (run_.changedLine) run_.changedLine(lineNumber, line_, replaced_);
    if (!run_.out) return true;
    bool lossy = false;
    encoded_.clear();
    if (!EncodeTextForEncoding(replaced_, encoding_, encoded_, &lossy) || lossy) {
      stats_.errorLine = lineNumber;
      return Fail(LineReplaceError::Encode);
    }
    encoded_.append(reinterpret_cast<const char*>(raw + length), size_t(breakLength));  // the line's own break
    return out_.Add(encoded_) || Fail(LineReplaceError::Write);
  }

  const LineReplaceRun& run_;
  LineReplaceStats& stats_;
  Output out_;
  TextEncodingId encoding_;
  int unit_ = 1;
  bool bigEndian_ = false;
  ByteLiteral literal_;
  bool skipping_ = false, bytesOnly_ = false;
  int64_t base_ = 0;
  bool last_ = false;
  LineReplaceError error_ = LineReplaceError::None;
  std::u16string line_, replaced_;
  std::string encoded_;
};

}  // namespace

bool StreamReplaceLines(const std::string& path, const LineReplaceRun& run, LineReplaceStats& stats) {
  stats = LineReplaceStats{};
  // Every line of the file is one search (or part of the caller's, as a file of Replace in Files).
  const RegexBudgetScope budget;
  ForwardReader reader;
  if (!reader.Open(path)) return false;
  const int64_t size = reader.Size();
  stats.size = size;
  const size_t window = size_t(std::max<int64_t>(run.windowBytes, 16));

  int64_t mark = 0;
  TextEncodingId encoding = 1;
  bool readable = DetectEncoding(reader, window, &encoding, &mark);
  Streamer streamer(run, stats, encoding);
  LineReplaceError error = LineReplaceError::None;
  // From the start again: the mark is written as it was.
  if (readable) readable = reader.Load(0, window);
  if (readable && mark && !streamer.Out().Add(reader.Data(), mark)) error = LineReplaceError::Write;
  int64_t pos = mark;
  stats.position = pos;
  size_t capacity = window;
  while (readable && pos < size && error == LineReplaceError::None) {
    if (!(readable = reader.Load(pos, capacity))) break;
    const unsigned char* c = reader.Data();
    const int64_t n = reader.Length();
    const bool last = reader.ReachesEnd();
    const int64_t whole = WholeLinesEnd(c, n, last, streamer.Unit(), streamer.BigEndian());
    if (whole == 0) {
      // One line fills the buffer: it grows to hold the line, up to the longest line allowed (the
      // buffer may end in a CR and half a unit of its break).
      if (n - 4 > run.maxLineBytes) {
        stats.errorLine = stats.linesRead + 1;
        error = LineReplaceError::LineTooLong;
        break;
      }
      capacity = size_t(std::min<int64_t>(int64_t(capacity) * 2, size - pos));
      continue;
    }
    if (!streamer.Piece(c, whole, pos, last)) {
      error = streamer.Error();
      break;
    }
    pos += whole;
    capacity = window;
  }
  if (readable && error == LineReplaceError::None && !stats.canceled) stats.position = pos;
  if (!readable) error = LineReplaceError::Unreadable;
  if (error == LineReplaceError::None && !stats.canceled && !streamer.Out().Flush()) error = LineReplaceError::Write;
  stats.error = error;
  return true;
}
