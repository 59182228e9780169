#include "tabular/join/csv_join_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <thread>

#include "core/document/document_open.h"
#include "core/document/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/os/regular_open.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

constexpr size_t kBlockBytes = size_t(1) << 20;

void AppendUtf32(std::u16string& out, uint32_t c) {
  if (c >= 0x110000 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c >= 0x10000) {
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
  if (position_ > 0) {
    pending_.erase(0, position_);
    position_ = 0;
  }
  const size_t carried = raw_.size();
  raw_.resize(carried + kBlockBytes);
  ssize_t got;
  do got = read(fd_, raw_.data() + carried, kBlockBytes);
  while (got < 0 && errno == EINTR);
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
    cut = lf ? size_t(static_cast<const char*>(lf) - raw_.data()) + 1 : 0;
    if (cut == 0 && raw_.size() >= kBlockBytes * 4) {  // a very long line: cut before a partial sequence
      cut = raw_.size();
      while (cut > 0 && Utf8IsContinuation(static_cast<unsigned char>(raw_[cut - 1]))) --cut;
      if (cut > 0) --cut;
    }
  } else {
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
      if (end > position_ && pending_[end - 1] == u'\r') --end;
      const size_t start = position_;
      position_ = lf + 1;
      if (skipping_) {
        skipping_ = false;
        continue;
      }
      line = std::u16string_view(pending_).substr(start, end - start);
      return true;
    }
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
    if (!eof_) {
      Refill();
      continue;
    }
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

bool CsvJoin_IsBlankLine(std::u16string_view line) {
  for (const char16_t c : line)
    if (c != u' ') return false;
  return true;
}

namespace {

// Records the lines of text[from, to) (whole lines but maybe the last, at the end of the data).
struct SpanCollector {
  CsvJoinLines& lines;
  int64_t maxLines;
  int64_t read = 0;
  bool header = true;
  bool Full() const { return maxLines >= 1 && int64_t(lines.spans.size()) >= maxLines; }
  void Line(size_t start, size_t end) {
    const std::u16string_view all(lines.text);
    if (end > start && all[end - 1] == u'\r') --end;
    ++read;
    if (header) {
      header = false;
      return;
    }
    if (Full() || CsvJoin_IsBlankLine(all.substr(start, end - start))) return;
    lines.spans.push_back(CsvJoinLines::Span{int64_t(start), int64_t(end - start)});
  }
};

// UTF-8 straight into the side's text: blocks cut after their last LF are decoded at its end and
// their lines recorded where they lie, so nothing is copied twice.
int64_t LoadUtf8Rows(int fd, int64_t size, CsvJoinLines& lines, int64_t maxLines) {
  lines.text.reserve(size_t(size > 0 ? size : 0) + 1);
  SpanCollector collect{lines, maxLines};
  std::string raw;
  size_t lineStart = 0;
  constexpr size_t kBlock = size_t(4) << 20;
  for (bool eof = false; !eof && !collect.Full();) {
    const size_t carried = raw.size();
    raw.resize(carried + kBlock);
    ssize_t got;
    do got = read(fd, raw.data() + carried, kBlock);
    while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    raw.resize(carried + size_t(got));
    eof = got == 0;
    size_t cut = raw.size();
    if (!eof) {
      const void* lf = memrchr(raw.data(), '\n', raw.size());
      if (!lf) continue;  // a line longer than the block: read on
      cut = size_t(static_cast<const char*>(lf) - raw.data()) + 1;
    }
    const size_t from = lines.text.size();
    AppendUtf8AsUtf16(lines.text, std::string_view(raw.data(), cut));
    raw.erase(0, cut);
    const char16_t* const base = lines.text.data();
    for (size_t i = from, end = lines.text.size(); i < end; ++i) {
      if (base[i] != u'\n') continue;
      collect.Line(lineStart, i);
      lineStart = i + 1;
    }
  }
  if (!collect.Full() && lineStart < lines.text.size()) collect.Line(lineStart, lines.text.size());
  return collect.read;
}

}  // namespace

int64_t CsvJoin_LoadFileRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines) {
  lines.clear();
  CsvTextLineReader reader;
  if (!reader.Open(path)) return -1;
  if (reader.IsUtf8()) return LoadUtf8Rows(reader.Descriptor(), reader.FileSize(), lines, maxLines);
  std::u16string_view line;
  int64_t read = 0;
  bool header = true;
  while (reader.Next(line)) {
    ++read;
    if (header) {
      header = false;
      continue;
    }
    if (CsvJoin_IsBlankLine(line)) continue;
    lines.push_back(line);
    if (maxLines >= 1 && int64_t(lines.size()) >= maxLines) break;
  }
  if (reader.Failed()) return -1;
  return read;
}

int64_t CsvJoin_LoadRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines) {
  lines.clear();
  if (EditorSession* session = Document_Core::FindSessionByPath(path)) {
    const int64_t n = GetSessionLineCount(session);
    for (int64_t i = 1; i < n; ++i) {
      const std::u16string line = GetSessionLine(session, i);
      if (CsvJoin_IsBlankLine(line)) continue;
      lines.push_back(line);
      if (maxLines >= 1 && int64_t(lines.size()) >= maxLines) break;
    }
    return n;
  }
  return CsvJoin_LoadFileRows(path, lines, maxLines);
}

void CsvJoin_LoadFilePair(const std::string& firstPath, CsvJoinLines& first, int64_t* firstRead,
                          const std::string& secondPath, CsvJoinLines& second, int64_t* secondRead) {
  bool secondOutOfMemory = false;
  const auto loadSecond = [&] {
    try {
      *secondRead = CsvJoin_LoadFileRows(secondPath, second, -1);
    } catch (const std::bad_alloc&) {
      secondOutOfMemory = true;
    }
  };
  std::thread thread;
  try {
    thread = std::thread(loadSecond);
  } catch (...) {
    loadSecond();
  }
  bool firstOutOfMemory = false;
  try {
    *firstRead = CsvJoin_LoadFileRows(firstPath, first, -1);
  } catch (const std::bad_alloc&) {
    firstOutOfMemory = true;
  }
  if (thread.joinable()) thread.join();
  if (firstOutOfMemory || secondOutOfMemory) throw std::bad_alloc();
}
