// The records of a delimited source file as the export writers read them: whole lines (a line
// longer than the reader's buffer is gathered from its pieces, so that one record stays one row;
// a line break inside a quoted field joins the next line to the record, as it was written; rows
// that end in a lone CR are read so also when the cells' line breaks are LFs),
// decoded from UTF-8, numbered from 1 for the messages. A line longer than 64 MiB stops the
// export with "Line N is too long to export (over 64 MiB).", which bounds the memory one row
// can take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tabular/buf_line_reader.h"

inline constexpr int64_t kExportReaderBytes = 262144;
inline constexpr int64_t kExportMaxLineBytes = int64_t(64) << 20;

class ExportSourceFile {
 public:
  enum Step { kLine, kEnd, kTooLong };

  ExportSourceFile() = default;
  ExportSourceFile(const ExportSourceFile&) = delete;
  ExportSourceFile& operator=(const ExportSourceFile&) = delete;
  ~ExportSourceFile();

  // False when the file cannot be opened or the reader's buffer cannot be had. A quote opens a
  // quoted field only at the start of a field, after the delimiter (the job's first character).
  bool Open(const std::string& path, std::u16string_view delimiter = u",");
  // The next line, decoded, in `text` (cleared first).
  Step Next(std::u16string& text);
  // The next line's UTF-8 bytes as they stand in the file (a record over several lines joined by
  // LF), valid until the next call.
  Step NextBytes(std::string_view& record);
  // 1-based number of the line Next() read last (the one that was too long, after kTooLong).
  int64_t LineNumber() const { return lineNumber_; }
  // The sentence for a line over the bound.
  std::u16string TooLongText() const;

 private:
  int fd_ = -1;
  BufLineReader reader_;
  bool ready_ = false;
  std::string spill_;   // a long line's gathered pieces
  std::string record_;  // a record over several lines, gathered
  int64_t lineNumber_ = 0;
  char delimiter_ = ',';
};
