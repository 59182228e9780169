// ExportSourceFile (see export_source_file.h).
#include "tabular/export/export_source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/text/encodings/text_decoding.h"
#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/files/regular_open.h"

ExportSourceFile::~ExportSourceFile() {
  if (ready_) BufLineReader_Free(&reader_);
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Carries the quoted-field state of a record over one more line: true when the line ends inside
// a quoted field.
bool EndsInsideQuotes(std::string_view line, char delimiter, bool inQuotes) {
  if (!inQuotes && !std::memchr(line.data(), '"', line.size())) return false;  // most lines
  bool fieldStart = !inQuotes;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c != '"') continue;
      if (i + 1 < line.size() && line[i + 1] == '"') {
        ++i;
        continue;
      }
      inQuotes = false;
    } else if (c == '"' && fieldStart) {
      inQuotes = true;
      fieldStart = false;
    } else {
      fieldStart = c == delimiter;
    }
  }
  return inQuotes;
}

// Whether the records of a CSV text whose first bytes (after its mark) are `head` end in a lone
// CR although LFs stand in it: every LF, and every CR LF, is inside a quoted field (a spreadsheet
// program that ends its rows in CR writes a line break in a cell as LF).
bool RecordsEndInLoneCrAroundQuotedLfs(std::string_view head, char delimiter) {
  bool inQuotes = false, loneCr = false;
  for (size_t from = 0;;) {
    const size_t at = head.find_first_of("\r\n", from);
    if (at == std::string_view::npos) break;
    inQuotes = EndsInsideQuotes(head.substr(from, at - from), delimiter, inQuotes);
    from = at + 1;
    if (inQuotes) continue;  // a line break inside a value
    if (head[at] == '\n') return false;
    if (at + 1 == head.size()) break;  // its LF may follow the head
    if (head[at + 1] == '\n') return false;
    loneCr = true;
  }
  return loneCr;
}

}  // namespace

bool ExportSourceFile::Open(const std::string& path, std::u16string_view delimiter) {
  delimiter_ = !delimiter.empty() && delimiter[0] < 0x80 ? char(delimiter[0]) : ',';
  fd_ = Platform_Files::OpenRegularForRead(path);
  if (fd_ < 0) return false;
  ready_ = BufLineReader_Init(&reader_, fd_, kExportReaderBytes) == 1;
  if (!ready_) return false;
  // The reader's own test of the line ends counts every LF; a CSV's LFs inside quotes do not.
  std::string head(size_t(kExportReaderBytes), '\0');
  ssize_t got;
  do got = ::pread(fd_, head.data(), head.size(), 0);
  while (got < 0 && errno == EINTR);
  head.resize(size_t(std::max<ssize_t>(got, 0)));
  const size_t mark = size_t(Utf8MarkLength(reinterpret_cast<const unsigned char*>(head.data()), int64_t(head.size())));
  const bool loneCr = !LinesEndInLoneCr(head.data() + mark, int64_t(head.size() - mark)) &&
                      RecordsEndInLoneCrAroundQuotedLfs(std::string_view(head).substr(mark), delimiter_);
  // A mark is not data; the reader's test may still find lines that end in a lone CR.
  BufLineReader_BeginText(&reader_, !loneCr);
  if (loneCr) reader_.lineEnd = '\r';
  return true;
}

ExportSourceFile::Step ExportSourceFile::Next(std::u16string& text) {
  text.clear();
  std::string_view record;
  const Step step = NextBytes(record);
  if (step == kLine) AppendUtf8AsUtf16(text, record);
  return step;
}

ExportSourceFile::Step ExportSourceFile::NextBytes(std::string_view& record) {
  record = {};
  if (!ready_) return kEnd;
  const char* line;
  int64_t length;
  const int got = BufLineReader_NextWhole(&reader_, spill_, kExportMaxLineBytes, &line, &length);
  if (got == 0) return kEnd;
  ++lineNumber_;
  if (got < 0) {
    spill_ = std::string();  // give the memory back now
    return kTooLong;
  }
  bool inQuotes = EndsInsideQuotes(std::string_view(line, size_t(length)), delimiter_, false);
  if (!inQuotes) {
    record = std::string_view(line, size_t(length));
    return kLine;
  }
  // A quoted field goes on over the line break: gather the record, within the same bound.
  record_.assign(line, size_t(length));
  while (inQuotes) {
    const bool breakHadCr = reader_.endedWithCr != 0;  // how the line inside the quotes ended
    const int more = BufLineReader_NextWhole(&reader_, spill_, kExportMaxLineBytes, &line, &length);
    if (more == 0) break;  // an unclosed quote at the end: what there is
    ++lineNumber_;
    if (more < 0 || int64_t(record_.size()) + 2 + length > kExportMaxLineBytes) {
      spill_ = std::string();
      record_ = std::string();
      return kTooLong;
    }
    // The line break inside the quotes is part of the field's value: kept as it was written.
    record_ += reader_.lineEnd == '\r' ? "\r" : breakHadCr ? "\r\n" : "\n";
    record_.append(line, size_t(length));
    inQuotes = EndsInsideQuotes(std::string_view(line, size_t(length)), delimiter_, true);
  }
  record = record_;
  return kLine;
}

std::u16string ExportSourceFile::TooLongText() const {
  return u"Line " + FormatIntU16(lineNumber_) + u" is too long to export (over 64 MiB).";
}
