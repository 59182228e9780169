// Import sources: delimited text read record by record, and JSON arrays of objects.
#include "dbbuilder/data/io/import_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <nlohmann/json.hpp>

#include "core/text/text_utf.h"
#include "dbbuilder/data/expr/value_format.h"
#include "tabular/fields/csv_fields.h"

namespace Dbb {

namespace {

// Turns a file into rows of fields, from delimited text or from a JSON array. OpenImportSource
// looks at the first bytes and picks the source; a file that opens but is refused still gives one,
// whose NextRow returns -1. DelimitedSource reads through a buffer of this size, cuts records in
// NextRecord and then splits them, while JsonSource parses the whole text in its constructor and
// hands out objects by index. A row returns 1, the end 0 and an error -1, with the reason in
// error_.
constexpr size_t kReadBuffer = 1 << 16;

std::u16string LineText(int64_t line) { return AsciiToUtf16(std::to_string(line)); }

std::u16string NotUtf8(int64_t line) { return u"The file is not valid UTF-8 text (line " + LineText(line) + u")."; }

// Line breaks (CR, LF, CR LF each once) in bytes[0, end).
int64_t LineBreaks(const std::string& bytes, size_t end) {
  // A CR before an LF is left to the LF to count. The look ahead uses the whole of bytes, so an
  // end that falls between the two does not count the CR either.
  int64_t n = 0;
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') ++n;
    else if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) ++n;
  }
  return n;
}

// Bytes that end a run of plain record bytes: a quote and the line breaks.
struct RecordStops {
  bool stop[256] = {};
  constexpr RecordStops() { stop[uint8_t('"')] = stop[uint8_t('\r')] = stop[uint8_t('\n')] = true; }
};
constexpr RecordStops kStops;

// A record's bytes trimmed of spaces and of a leading U+FEFF.
std::string_view TrimRecord(std::string_view bytes) {
  // Tabs stay, so tab-delimited text does not lose its empty outer fields.
  auto trim = [](std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return v;
  };
  std::string_view view = trim(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view = trim(view.substr(3));
  return view;
}

// Owns fd and closes it in the destructor. NextRecord hands out a view of record_, which holds
// only until the next call, so the callers split it at once.
class DelimitedSource final : public ImportSource {
 public:
  DelimitedSource(int fd, std::u16string delimiter) : fd_(fd), delimiter_(std::move(delimiter)) {
    buffer_.resize(kReadBuffer);
    const char16_t d = CsvDelimiterChar(delimiter_);
    // A surrogate half splits UTF-16 where no UTF-8 byte sequence can: such a delimiter is split
    // on the decoded text.
    splitsBytes_ = d < 0xD800 || d > 0xDFFF;
    if (splitsBytes_) delimiterUtf8_ = Utf16ToUtf8(std::u16string_view(&d, 1));
  }
  ~DelimitedSource() override { close(fd_); }

  int NextRow(std::vector<std::u16string>* fields) override {
    // The first record is the header whether or not the caller asked for it, so it is not returned
    // as a row. In an empty file ReadHeader gives 0 and NextRecord then gives 0 again.
    if (!headerRead_ && ReadHeader() < 0) return -1;
    std::string_view bytes;
    const int got = NextRecord(&bytes);
    if (got <= 0) return got;
    CsvSplitLine(Utf8ToUtf16(bytes), delimiter_, *fields);
    return 1;
  }

  int NextRowUtf8(std::vector<std::string>* fields) override {
    // The base version calls NextRow, which splits the decoded text, and converts the fields.
    if (!splitsBytes_) return ImportSource::NextRowUtf8(fields);
    if (!headerRead_ && ReadHeader() < 0) return -1;
    std::string_view bytes;
    const int got = NextRecord(&bytes);
    if (got <= 0) return got;
    CsvSplitLineUtf8(bytes, delimiterUtf8_, *fields);
    return 1;
  }

  const std::vector<std::u16string>& Header() override {
    // An error met here gives an empty header; it stays in error_, and the next row call returns
    // -1.
    if (!headerRead_) ReadHeader();
    return header_;
  }

 private:
  int ReadHeader() {
    // Set before the read, so that a header that failed is not tried again.
    headerRead_ = true;
    std::string_view bytes;
    const int got = NextRecord(&bytes);
    if (got > 0) CsvSplitLine(Utf8ToUtf16(bytes), delimiter_, header_);
    return got;
  }

  // Refills the buffer when it is used up; false at the end (a failed read counts as the end,
  // reported once).
  bool Fill() {
    if (pos_ < filled_) return true;
    if (eof_) return false;
    ssize_t n;
    do n = read(fd_, buffer_.data(), buffer_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      eof_ = true;
      if (n < 0) readFailed_ = true;
      return false;
    }
    filled_ = size_t(n);
    pos_ = 0;
    return true;
  }
  // Next byte of the file; -1 at the end.
  int NextByte() { return Fill() ? static_cast<unsigned char>(buffer_[pos_++]) : -1; }
  // May refill the buffer, which is how a CR that ends one read is still paired with the LF that
  // begins the next.
  int PeekByte() { return Fill() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }

  // The next non-empty record, trimmed, as a view of record_: 1, 0 at the end, -1 on a refusal.
  int NextRecord(std::string_view* text) {
    for (;;) {
      if (error_.size()) return -1;
      std::string& bytes = record_;
      bytes.clear();
      // A quoted record can span lines, so messages count from the line it began on.
      const int64_t startLine = line_;
      bool inQuotes = false, ended = false;
      auto tooLong = [&] {
        error_ = u"Line " + LineText(startLine) + u" is longer than 64 MiB.";
        return -1;
      };
      if (firstByte_ && Fill()) {
        firstByte_ = false;  // a file's first read holds its first two bytes when it has them
        const int b = static_cast<unsigned char>(buffer_[pos_]);
        const int next = pos_ + 1 < filled_ ? static_cast<unsigned char>(buffer_[pos_ + 1]) : -1;
        // Caught before the UTF-8 test, so the message names the cause and not just an invalid
        // line.
        if ((b == 0xFF && next == 0xFE) || (b == 0xFE && next == 0xFF)) {
          error_ = u"The file is not valid UTF-8 text (line 1): it begins with a UTF-16 byte-order mark.";
          return -1;
        }
      }
      for (;;) {
        if (!Fill()) break;
        // A run of plain bytes is copied at once.
        const char* run = buffer_.data() + pos_;
        const char* const stop = buffer_.data() + filled_;
        const char* x = run;
        while (x < stop && !kStops.stop[static_cast<unsigned char>(*x)]) ++x;
        if (x > run) {
          const size_t n = size_t(x - run);
          // Tested before the append, so the record does not outgrow the limit. One of exactly
          // kImportMaxRecordBytes passes, here and in the single-byte test below.
          if (int64_t(bytes.size() + n) > kImportMaxRecordBytes) return tooLong();
          bytes.append(run, n);
          pos_ += n;
          continue;
        }
        const int b = NextByte();
        if (!inQuotes && (b == '\r' || b == '\n')) {
          if (b == '\r' && PeekByte() == '\n') NextByte();
          ++line_;
          ended = true;
          break;
        }
        // A doubled quote inside a field flips the state twice and so leaves it quoted. Breaks
        // within quotes are kept as data.
        if (b == '"') inQuotes = !inQuotes;
        // A break gets here only inside quotes; a CR LF pair counts once, at its LF.
        if (b == '\n' || (b == '\r' && PeekByte() != '\n')) ++line_;
        if (int64_t(bytes.size()) >= kImportMaxRecordBytes) return tooLong();
        bytes.push_back(char(b));
      }
      // Checked before the record is used, so one cut short by a read error is not returned as a
      // row.
      if (readFailed_) {
        error_ = u"Cannot read the source file.";
        return -1;
      }
      // A last record without a line break holds bytes and is still returned; the call after it
      // finds nothing and gives 0.
      if (!ended && bytes.empty()) return 0;
      const int64_t bad = Utf8FirstInvalid(bytes);
      if (bad >= 0) {
        error_ = NotUtf8(startLine + LineBreaks(bytes, size_t(bad)));
        return -1;
      }
      *text = TrimRecord(bytes);
      if (!text->empty()) return 1;
      // A blank record is skipped by going round again, unless the file ended with it.
      if (!ended) return 0;
    }
  }

  int fd_;
  std::u16string delimiter_;
  std::string delimiterUtf8_;
  bool splitsBytes_ = true;
  std::string buffer_, record_;
  size_t pos_ = 0, filled_ = 0;
  bool eof_ = false, readFailed_ = false, firstByte_ = true, headerRead_ = false;
  int64_t line_ = 1;
  std::vector<std::u16string> header_;
};

// Strings come without quotes and other values as compact JSON, such as true or [1,2]. Null gives
// empty text, the same as a missing member in NextRow.
std::u16string JsonText(const nlohmann::ordered_json& v) {
  if (v.is_null()) return u"";
  if (v.is_string()) return Utf8ToUtf16(v.get_ref<const std::string&>());
  return Utf8ToUtf16(v.dump());
}

class JsonSource final : public ImportSource {
 public:
  explicit JsonSource(std::string bytes) {
    const int64_t bad = Utf8FirstInvalid(bytes);
    if (bad >= 0) {
      error_ = NotUtf8(1 + LineBreaks(bytes, size_t(bad)));
      return;
    }
    root_ = nlohmann::ordered_json::parse(bytes, nullptr, false);
    bool ok = root_.is_array();
    // NextRow looks up members without checking the element, so one element that is not an object
    // refuses the file. A failed parse gives a discarded value, which is no array.
    for (size_t i = 0; ok && i < root_.size(); ++i) ok = root_[i].is_object();
    if (!ok) {
      error_ = u"The JSON file must hold an array of objects.";
      root_ = nullptr;
      return;
    }
    // Columns come from the first object: if it has a and b and the second has b and c, the second
    // row gets an empty a, its b and no c. An empty array has no columns and no rows.
    if (!root_.empty())
      for (const auto& member : root_[0].items()) {
        names_.push_back(member.key());
        header_.push_back(Utf8ToUtf16(member.key()));
      }
  }

  int NextRow(std::vector<std::u16string>* fields) override {
    if (!error_.empty()) return -1;
    if (next_ >= root_.size()) return 0;
    const auto& object = root_[next_++];
    // Reset to empty texts, so a missing member does not keep the previous row's value.
    fields->assign(names_.size(), std::u16string());
    for (size_t i = 0; i < names_.size(); ++i) {
      const auto found = object.find(names_[i]);
      if (found != object.end()) (*fields)[i] = JsonText(*found);
    }
    return 1;
  }

  const std::vector<std::u16string>& Header() override { return header_; }
  bool IsJson() const override { return true; }

 private:
  nlohmann::ordered_json root_;
  std::vector<std::string> names_;
  std::vector<std::u16string> header_;
  size_t next_ = 0;
};

// Carries the message of a file that opened but cannot be used; a null source is left to mean that
// open failed.
class RefusedSource final : public ImportSource {
 public:
  explicit RefusedSource(std::u16string error) { error_ = std::move(error); }
  int NextRow(std::vector<std::u16string>*) override { return -1; }
  const std::vector<std::u16string>& Header() override { return header_; }

 private:
  std::vector<std::u16string> header_;
};

// True when the first byte that is not a blank, after a UTF-8 byte-order mark, is "[".
bool StartsAsJsonArray(int fd) {
  char head[256];
  ssize_t n;
  // pread leaves the file offset at 0, so DelimitedSource can read from the start through the same
  // descriptor.
  do n = pread(fd, head, sizeof head, 0);
  while (n < 0 && errno == EINTR);
  size_t i = 0;
  if (n >= 3 && memcmp(head, "\xEF\xBB\xBF", 3) == 0) i = 3;
  while (i < size_t(n > 0 ? n : 0) && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  return n > 0 && i < size_t(n) && head[i] == '[';
}

}  // namespace

int ImportSource::NextRowUtf8(std::vector<std::string>* fields) {
  // At the end or on an error fields is left as the caller passed it.
  const int got = NextRow(&wide_);
  if (got <= 0) return got;
  fields->resize(wide_.size());
  for (size_t i = 0; i < wide_.size(); ++i) (*fields)[i] = Utf16ToUtf8(wide_[i]);
  return 1;
}

std::unique_ptr<ImportSource> OpenImportSource(const std::string& path, const std::u16string& delimiter) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // DelimitedSource takes over fd here; on the JSON path it is closed below, once the bytes are
  // read.
  if (!StartsAsJsonArray(fd)) return std::make_unique<DelimitedSource>(fd, delimiter);
  struct stat st {};
  std::string bytes;
  std::u16string error;
  if (fstat(fd, &st) != 0) {
    error = u"Cannot read the source file.";
  } else if (st.st_size > kImportMaxRecordBytes) {
    error = u"The JSON file is larger than 64 MiB.";
  } else {
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    // pread may return fewer bytes than asked, so reading goes on from got. If the file ends
    // early, the buffer is cut to what was read.
    while (got < bytes.size()) {
      const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    bytes.resize(got);
  }
  close(fd);
  if (!error.empty()) return std::make_unique<RefusedSource>(std::move(error));
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  return std::make_unique<JsonSource>(std::move(bytes));
}

}  // namespace Dbb
