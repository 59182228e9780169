// ExportSourceFile (see export_source_file.h).
#include "tabular/export_source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/text/number_text.h"
#include "core/text/text_utf.h"
#include "platform/os/regular_open.h"

// The reader is freed before the descriptor it reads from is closed, and each is released only if
// Open got it.
ExportSourceFile::~ExportSourceFile() {
  if (ready_) BufLineReader_Free(&reader_);
  if (fd_ >= 0) ::close(fd_);
}

bool ExportSourceFile::Open(const std::string& path) {
  fd_ = Platform_Files::OpenRegularForRead(path);
  if (fd_ < 0) return false;
  // When this fails, fd_ stays open until the destructor closes it, and ready_ stays false, so
  // Next answers kEnd.
  ready_ = BufLineReader_Init(&reader_, fd_, kExportReaderBytes) == 1;
  return ready_;
}

ExportSourceFile::Step ExportSourceFile::Next(std::u16string& text) {
  text.clear();
  if (!ready_) return kEnd;
  const char* line;
  int64_t length;
  const int got = BufLineReader_NextWhole(&reader_, spill_, kExportMaxLineBytes, &line, &length);
  if (got == 0) return kEnd;
  // Counted before the length check, so that TooLongText names the line that failed; the end of
  // the file is not counted.
  ++lineNumber_;
  if (got < 0) {
    spill_ = std::string();  // give the memory back now
    return kTooLong;
  }
  AppendUtf8AsUtf16(text, std::string_view(line, size_t(length)));
  return kLine;
}

std::u16string ExportSourceFile::TooLongText() const {
  return u"Line " + FormatIntU16(lineNumber_) + u" is too long to export (over 64 MiB).";
}
