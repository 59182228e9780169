// ExportSourceFile (see export_source_file.h).
#include "tabular/export/export_source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

bool ExportSourceFile::Open(const std::string& path, std::u16string_view delimiter) {
  delimiter_ = !delimiter.empty() && delimiter[0] < 0x80 ? char(delimiter[0]) : ',';
  fd_ = Platform_Files::OpenRegularForRead(path);
  if (fd_ < 0) return false;
  ready_ = BufLineReader_Init(&reader_, fd_, kExportReaderBytes) == 1;
  BufLineReader_BeginText(&reader_);  // a mark is not data; lines may end in a lone CR
  return ready_;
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
