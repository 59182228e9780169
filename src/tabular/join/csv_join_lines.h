// The data lines of one join or compare side, and reading a text file line by line as UTF-16.
//
// A side is held as its UTF-8 bytes with the offset and length of each line, so a million lines
// cost one allocation, a UTF-8 file is read straight into it with nothing decoded, and keys are
// views into it; a row becomes UTF-16 only when it is written out. Files are decoded by their
// byte-order mark (UTF-8 without one; others are turned into UTF-8); only LF ends a line, and a
// CR right before it (or at the very end of the data) is not part of the line.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

struct CsvJoinLines {
  // 12 bytes a line, as a side of a million narrow rows keeps one for each: a line of 4 GiB or
  // more is refused (std::bad_alloc, as memory running out would).
  struct __attribute__((packed)) Span {
    int64_t start = 0;
    uint32_t length = 0;
  };
  static Span SpanOf(size_t start, size_t length) {
    if (length > UINT32_MAX) throw std::bad_alloc();
    return Span{int64_t(start), uint32_t(length)};
  }
  std::string text;  // UTF-8
  std::vector<Span> spans;

  size_t size() const { return spans.size(); }
  bool empty() const { return spans.empty(); }
  std::string_view operator[](size_t i) const {
    return std::string_view(text).substr(size_t(spans[i].start), size_t(spans[i].length));
  }
  // Line i as UTF-16.
  std::u16string Wide(size_t i) const;
  void push_back(std::string_view utf8Line) {
    spans.push_back(SpanOf(text.size(), utf8Line.size()));
    text.append(utf8Line);
  }
  void push_back(std::u16string_view line);
  void clear() {
    text.clear();
    text.shrink_to_fit();
    spans.clear();
    spans.shrink_to_fit();
  }
};

// Asked between blocks of a load with the lines read so far; true stops it (kCsvLoadCanceled).
using CsvLoadCancel = std::function<bool(int64_t linesRead)>;
inline constexpr int64_t kCsvLoadCanceled = -2;

// Reads an open regular file as UTF-16 lines. One thread owns a reader.
class CsvTextLineReader {
 public:
  CsvTextLineReader() = default;
  CsvTextLineReader(const CsvTextLineReader&) = delete;
  CsvTextLineReader& operator=(const CsvTextLineReader&) = delete;
  ~CsvTextLineReader();

  // true when the file is open; the byte-order mark is read and skipped.
  bool Open(const std::string& path);
  // The file's length in bytes (byte-order mark included).
  int64_t FileSize() const { return size_; }
  // The next line, valid until the next call; false at the end of the data or on a read error.
  // A line longer than maxLineUnits (when above 0) is handed out cut at that length, and the rest
  // of it is skipped.
  bool Next(std::u16string_view& line, int64_t maxLineUnits = 0);
  // true when a read of the file failed.
  bool Failed() const { return failed_; }
  // For a reader of its own: the file (after the mark) and whether it is UTF-8, before any Next.
  bool IsUtf8() const { return format_ == 0; }
  int Descriptor() const { return fd_; }

 private:
  bool Refill();
  void DecodeBlock(const char* bytes, size_t count);

  int fd_ = -1;
  int format_ = 0;  // 0 UTF-8, 1 UTF-16LE, 2 UTF-16BE, 3 UTF-32LE, 4 UTF-32BE
  int64_t size_ = 0;
  bool eof_ = false, failed_ = false, skipping_ = false;
  std::string raw_;        // undecoded bytes carried to the next block
  std::u16string pending_; // decoded text not yet handed out
  size_t position_ = 0;    // first unread unit of pending_
  std::u16string line_;    // a line handed out from a copy
};

// Fills `lines` with the data lines of `path`: from its open tab when one holds the path (the tab's
// current text; GUI thread only), else from the file. The header and lines that are blank once
// spaces are trimmed are left out; maxLines >= 1 caps the lines kept. Answers the number of lines
// read (0 or more), -1 when the file cannot be read, or kCsvLoadCanceled.
int64_t CsvJoin_LoadRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines,
                         const CsvLoadCancel& cancel = {});
// The same from the file alone, never from a tab: any thread may call it. An allocation that
// fails throws std::bad_alloc.
int64_t CsvJoin_LoadFileRows(const std::string& path, CsvJoinLines& lines, int64_t maxLines,
                             const CsvLoadCancel& cancel = {});
// Two files at once, the second on a thread of its own (on the calling thread when none can be
// made): the answers of CsvJoin_LoadFileRows for each. Only the calling thread asks `cancel`; a
// stop ends both loads. std::bad_alloc from either is thrown here.
void CsvJoin_LoadFilePair(const std::string& firstPath, CsvJoinLines& first, int64_t* firstRead,
                          const std::string& secondPath, CsvJoinLines& second, int64_t* secondRead,
                          const CsvLoadCancel& cancel = {});
// 1 when the line holds nothing but spaces.
bool CsvJoin_IsBlankLine(std::u16string_view line);
bool CsvJoin_IsBlankLine(std::string_view line);
