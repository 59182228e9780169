/*
 * Turns a file or an open tab into the spans and UTF-8 text of one side. UTF-8 files go through
 * LoadUtf8Rows, which records lines where the bytes land; UTF-16 and UTF-32 files go through
 * CsvTextLineReader, where Next pulls decoded text from Refill until a line ends. All roads hand
 * their lines to a RowKeeper, which decides what stays. CsvJoin_LoadFilePair runs two file loads
 * side by side under one shared stop flag. Failure and cancellation come back as different
 * negative answers, while memory running out travels as std::bad_alloc.
 */
#include "tabular/join/csv_join_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/os/files/regular_open.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

void AppendUtf32(std::u16string& out, uint32_t c) {
  // Surrogate codes and values past U+10FFFF are no characters, so U+FFFD stands in for them.
  if (c >= 0x110000 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c >= 0x10000) {
    // U+1F600 leaves 0xF600 here: the upper ten bits give 0xD83D, the lower ten 0xDE00.
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(char16_t(c));
  }
}

}  // namespace

CsvTextLineReader::~CsvTextLineReader() {
  if (fd_ >= 0) close(fd_);
}

bool CsvTextLineReader::Open(const std::string& path) {
  fd_ = Platform_Files::OpenRegularForRead(path);
  if (fd_ < 0) return false;
  struct stat st {};
  size_ = fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
  switch (ReadBomFormatDefaultUtf8(fd_)) {
    case BomFormat::Utf8: format_ = 0; break;
    case BomFormat::Utf16Le: format_ = 1; break;
    case BomFormat::Utf16Be: format_ = 2; break;
    case BomFormat::Utf32Le: format_ = 3; break;
    case BomFormat::Utf32Be: format_ = 4; break;
  }
  return true;
}

// Appends whole units only: an incomplete one at the end is dropped, so Refill carries such bytes
// over until the end of the file.
void CsvTextLineReader::DecodeBlock(const char* bytes, size_t count) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  if (format_ == 0) {
    AppendUtf8AsUtf16(pending_, std::string_view(bytes, count));
  } else if (format_ <= 2) {
    for (size_t i = 0; i + 1 < count; i += 2)
      pending_.push_back(format_ == 1 ? char16_t(b[i] | (b[i + 1] << 8)) : char16_t((b[i] << 8) | b[i + 1]));
  } else {
    for (size_t i = 0; i + 3 < count; i += 4)
      AppendUtf32(pending_, format_ == 3 ? uint32_t(b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (uint32_t(b[i + 3]) << 24))
                                         : uint32_t((uint32_t(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]));
  }
}

// Decodes the next block onto the pending text. UTF-8 is cut after its last LF byte (an LF is
// never inside a sequence), the others at a whole code unit; the rest waits for the next block.
bool CsvTextLineReader::Refill() {
  if (eof_ || fd_ < 0) return false;
  // Erasing the consumed units moves the text, which is why a line handed out earlier dies with
  // the next call to Next.
  if (position_ > 0) {
    pending_.erase(0, position_);
    position_ = 0;
  }
  const size_t carried = raw_.size();
  raw_.resize(carried + kBlockBytes);
  ssize_t got;
  do got = read(fd_, raw_.data() + carried, kBlockBytes);
  while (got < 0 && errno == EINTR);
  // A failed read also ends the data, and what was carried is still handed out; callers tell the
  // two apart by asking Failed() once Next answers false.
  if (got < 0) failed_ = true;
  raw_.resize(carried + size_t(got > 0 ? got : 0));
  if (got <= 0) {
    eof_ = true;
    DecodeBlock(raw_.data(), raw_.size());  // what is left, incomplete units dropped
    raw_.clear();
    return true;
  }
  size_t cut = raw_.size();
  if (format_ == 0) {
    const void* lf = memrchr(raw_.data(), '\n', raw_.size());
    // Without an LF nothing is decoded and the bytes pile up in raw_, until four blocks are held
    // and the cut below is forced.
    cut = lf ? size_t(static_cast<const char*>(lf) - raw_.data()) + 1 : 0;
    if (cut == 0 && raw_.size() >= kBlockBytes * 4) {  // a very long line: cut before a partial sequence
      cut = raw_.size();
      while (cut > 0 && Utf8IsContinuation(static_cast<unsigned char>(raw_[cut - 1]))) --cut;
      // The loop stops right after a lead or ASCII byte, and this steps before it. Bytes ending in
      // 61 E2 82 are cut after 61, and E2 82 wait for the rest of their sequence.
      if (cut > 0) --cut;
    }
  } else {
    // A surrogate pair may be split between blocks; its halves meet again in pending_, as each
    // block is appended there.
    cut -= cut % (format_ <= 2 ? 2 : 4);
  }
  DecodeBlock(raw_.data(), cut);
  raw_.erase(0, cut);
  return true;
}

bool CsvTextLineReader::Next(std::u16string_view& line, int64_t maxLineUnits) {
  for (;;) {
    const size_t lf = pending_.find(u'\n', position_);
    if (lf != std::u16string::npos) {
      size_t end = lf;
      // The check against position_ keeps an empty line from losing a CR that belongs to earlier
      // text. For "a,b\r\nc" the line is units 0 to 2 and reading goes on at 5.
      if (end > position_ && pending_[end - 1] == u'\r') --end;
      const size_t start = position_;
      position_ = lf + 1;
      // This LF ends a line whose beginning was already handed out cut, so its tail is swallowed
      // and the search starts over.
      if (skipping_) {
        skipping_ = false;
        continue;
      }
      line = std::u16string_view(pending_).substr(start, end - start);
      return true;
    }
    // No LF is pending here, so all remaining units belong to one line: its beginning is copied to
    // line_, the rest is dropped, and skipping_ discards what later blocks add to it.
    if (maxLineUnits > 0 && int64_t(pending_.size() - position_) > maxLineUnits) {
      if (skipping_) {
        position_ = pending_.size();
      } else {
        line_.assign(pending_, position_, size_t(maxLineUnits));
        position_ = pending_.size();
        skipping_ = true;
        line = line_;
        return true;
      }
    }
    // A refill may add no text at all while a long line is being carried, so the loop runs until
    // an LF turns up or the data ends.
    if (!eof_) {
      Refill();
      continue;
    }
    // Data ending in LF leaves nothing here, so no empty last line is made up.
    if (position_ >= pending_.size()) return false;
    size_t end = pending_.size();
    if (pending_[end - 1] == u'\r') --end;
    const size_t start = position_;
    position_ = pending_.size();
    if (skipping_) return false;
    line = std::u16string_view(pending_).substr(start, end - start);
    return true;
  }
}

std::u16string CsvJoinLines::Wide(size_t i) const { return Utf8ToUtf16((*this)[i]); }

void CsvJoinLines::push_back(std::u16string_view line) {
  // The start is taken before appending, since the UTF-8 length is known only afterwards.
  const int64_t start = int64_t(text.size());
  AppendUtf16AsUtf8(text, line);
  spans.push_back(SpanOf(size_t(start), text.size() - size_t(start)));
}

// An empty line counts as blank; a tab or a lone delimiter does not.
bool CsvJoin_IsBlankLine(std::u16string_view line) {
  for (const char16_t c : line)
    if (c != u' ') return false;
  return true;
}

bool CsvJoin_IsBlankLine(std::string_view line) {
  for (const char c : line)
    if (c != ' ') return false;
  return true;
}

namespace {

constexpr int64_t kCancelEveryLines = 65536;

// Keeps the data lines of a side: the header and blank lines are left out, the cap is honoured.
struct RowKeeper {
  CsvJoinLines& lines;
  int64_t maxLines;
  // Counts the header and blank lines too, so it can exceed the number of spans.
  int64_t read = 0;
  bool header = true;
  // A cap below 1 means no cap.
  bool Full() const { return maxLines >= 1 && int64_t(lines.spans.size()) >= maxLines; }
  // Bytes [start, end) of the side's text, the LF excluded.
  void Line(size_t start, size_t end) {
    if (end > start && lines.text[end - 1] == '\r') --end;
    ++read;
    if (header) {
      header = false;
      return;
    }
    // A line left out only gets no span; its bytes stay in the text, as the offsets of other spans
    // depend on them.
    if (Full() || CsvJoin_IsBlankLine(std::string_view(lines.text).substr(start, end - start))) return;
    lines.spans.push_back(CsvJoinLines::SpanOf(start, end - start));
  }
  // Takes a line whose ending is already gone; false tells the caller that the cap is reached and
  // reading can stop.
  bool Keep(std::u16string_view line) {
    ++read;
    if (header) {
      header = false;
      return true;
    }
    if (!CsvJoin_IsBlankLine(line)) lines.push_back(line);
    return !Full();
  }
};

// A UTF-8 file read in blocks straight into the side's text (one buffer of the file's size unless
// a cap keeps it short); each block's lines are recorded where they lie, and the cancel is asked
// between blocks.
int64_t LoadUtf8Rows(int fd, int64_t size, CsvJoinLines& lines, int64_t maxLines, const CsvLoadCancel& cancel) {
  constexpr size_t kBlock = size_t(4) << 20;
  // The descriptor already stands after any byte-order mark, so only the bytes from there on are
  // expected.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const size_t expected = size_t(std::max<int64_t>(0, size - (at > 0 ? int64_t(at) : 0)));
  std::string& text = lines.text;
  // One byte over the size, so the read that finds the end needs no larger buffer.
  text.resize(maxLines >= 1 ? std::min(expected, kBlock) + 1 : expected + 1);
  RowKeeper keep{lines, maxLines};
  // Offsets, not pointers, because growing the text may move it.
  size_t filled = 0, lineStart = 0;
  for (;;) {
    // Reached under a cap, or when the file holds more than its size promised.
    if (filled == text.size()) text.resize(std::max(text.size() + text.size() / 2, filled + kBlock));
    ssize_t got;
    do got = read(fd, text.data() + filled, std::min(kBlock, text.size() - filled));
    while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    if (got == 0) break;
    // Only new bytes are searched, while lineStart may lie in an earlier block. After "id,n\n1,a"
    // comes "b\n": the search starts at 8, finds the LF at 9 and records [5, 9), "1,ab".
    for (size_t from = filled, to = filled + size_t(got); from < to;) {
      const void* lf = memchr(text.data() + from, '\n', to - from);
      if (!lf) break;
      const size_t end = size_t(static_cast<const char*>(lf) - text.data());
      keep.Line(lineStart, end);
      lineStart = from = end + 1;
      if (keep.Full()) break;
    }
    filled += size_t(got);
    if (keep.Full()) break;
    if (cancel && cancel(keep.read)) return kCsvLoadCanceled;
  }
  // A last line without an LF is still a line.
  if (!keep.Full() && lineStart < filled) keep.Line(lineStart, filled);
  text.resize(filled);
  // Memory is given back only when the slack passes a quarter of the text plus one block, as
  // shrinking may copy everything.
  if (text.capacity() > filled + filled / 4 + kBlock) text.shrink_to_fit();
  return keep.read;
}

}  // namespace

int64_t CsvJoin_LoadFileRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines,
                             const CsvLoadCancel& cancel) {
  lines.clear();
  CsvTextLineReader reader;
  if (!reader.Open(path)) return -1;
  // Reads the descriptor directly, which works only because Next has not yet taken bytes from it.
  if (reader.IsUtf8()) {
    const int64_t read = LoadUtf8Rows(reader.Descriptor(), reader.FileSize(), lines, maxLines, cancel);
    if (read < 0) lines.clear();
    return read;
  }
  // UTF-16 and UTF-32 files are turned into UTF-8 line by line.
  lines.text.reserve(size_t(reader.FileSize() > 0 ? reader.FileSize() : 0) / 2 + 1);
  RowKeeper keep{lines, maxLines};
  std::u16string_view line;
  while (reader.Next(line)) {
    if (!keep.Keep(line)) break;
    if (cancel && keep.read % kCancelEveryLines == 0 && cancel(keep.read)) {
      lines.clear();
      return kCsvLoadCanceled;
    }
  }
  // Next ends the same way on a read error as at the end of the data, so a partly read side is
  // thrown away here.
  if (reader.Failed()) {
    lines.clear();
    return -1;
  }
  return keep.read;
}

int64_t CsvJoin_LoadRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines,
                         const CsvLoadCancel& cancel) {
  lines.clear();
  if (EditorSession* session = Document_Core::FindSessionByPath(path)) {
    const int64_t n = GetSessionLineCount(session);
    RowKeeper keep{lines, maxLines};
    for (int64_t i = 0; i < n; ++i) {
      if (!keep.Keep(GetSessionLine(session, i))) break;
      if (cancel && keep.read % kCancelEveryLines == 0 && cancel(keep.read)) {
        lines.clear();
        return kCsvLoadCanceled;
      }
    }
    return n;
  }
  return CsvJoin_LoadFileRows(path, lines, maxLines, cancel);
}

void CsvJoin_LoadFilePair(const std::string& firstPath, CsvJoinLines& first, int64_t* firstRead,
                          const std::string& secondPath, CsvJoinLines& second, int64_t* secondRead,
                          const CsvLoadCancel& cancel) {
  // The caller's cancel is asked on this thread only; the second load watches the flag it sets.
  std::atomic<bool> stop{false}, secondDone{false};
  const CsvLoadCancel asked = [&](int64_t read) {
    if (stop.load(std::memory_order_relaxed)) return true;
    if (cancel && cancel(read)) stop.store(true);
    return stop.load(std::memory_order_relaxed);
  };
  const CsvLoadCancel watched = [&](int64_t) { return stop.load(std::memory_order_relaxed); };
  bool secondOutOfMemory = false;
  // An exception leaving a thread's function would end the process, so running out of memory is
  // noted in a flag and thrown again after the join.
  const auto loadSecond = [&](const CsvLoadCancel& secondCancel) {
    try {
      *secondRead = CsvJoin_LoadFileRows(secondPath, second, -1, secondCancel);
    } catch (const std::bad_alloc&) {
      secondOutOfMemory = true;
    }
    secondDone.store(true);
  };
  std::thread thread;
  try {
    // The thread refers to locals of this function, so it must be joined before any way out.
    thread = std::thread(loadSecond, std::cref(watched));
  } catch (...) {
    // No thread could be made: the second side loads first, on this thread, and may therefore ask
    // the caller's cancel itself.
    loadSecond(asked);
  }
  bool firstOutOfMemory = false;
  try {
    *firstRead = CsvJoin_LoadFileRows(firstPath, first, -1, asked);
  } catch (const std::bad_alloc&) {
    firstOutOfMemory = true;
    // Lets the second load stop early, as its result will not be used.
    stop.store(true);
  }
  if (thread.joinable()) {
    // The first side is done: keep asking while the second one reads.
    while (!secondDone.load()) {
      // Testing stop first also keeps *firstRead from being read when the first load threw before
      // setting it.
      if (cancel && !stop.load() && cancel(*firstRead)) stop.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread.join();
  }
  // stop is also set when the first side runs out of memory, which must not pass for a cancel. On
  // a real one, answers of 500 and -1 become -2 and -1: an unreadable side keeps its error.
  if (stop.load() && !firstOutOfMemory && !secondOutOfMemory) {
    // Canceled: neither side is kept half read.
    if (*firstRead >= 0 || *firstRead == kCsvLoadCanceled) *firstRead = kCsvLoadCanceled;
    if (*secondRead >= 0 || *secondRead == kCsvLoadCanceled) *secondRead = kCsvLoadCanceled;
  }
  if (firstOutOfMemory || secondOutOfMemory) throw std::bad_alloc();
}
