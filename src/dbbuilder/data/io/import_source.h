// Import sources: the header and data rows of a file to import, as lists of texts.
//
// Two kinds, told apart by the first byte that is not a blank (after a UTF-8 byte-order mark):
//   - "[": a JSON array of objects. The header is the member names of the first object; each
//     element is one row whose field i is the member named by header i (numbers and booleans as
//     their JSON text, null and missing members as ""). Files over 64 MiB are refused.
//   - anything else: delimited UTF-8 text. The file is read record by record: a record ends at
//     CR, LF or CR LF outside quotes, so a quoted field may hold line breaks. Each record is
//     trimmed of spaces and of a leading U+FEFF; records that are then empty are skipped. The
//     first record is the header. Fields are split by CsvSplitLine.
// Hostile text is refused with a whole sentence naming the physical line (counted from 1):
// bytes that are not UTF-8 ("The file is not valid UTF-8 text (line N)."; a UTF-16 byte-order
// mark is named), and a record longer than 64 MiB, an unclosed quote included ("Line N is
// longer than 64 MiB."). Memory stays within one record (one JSON file) and a read buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Dbb {

inline constexpr int64_t kImportMaxRecordBytes = int64_t(64) << 20;

class ImportSource {
 public:
  virtual ~ImportSource() = default;
  // 1 with the next data row in *fields, 0 at the end, -1 on a refusal (Error() says why).
  // The first call also reads the header.
  virtual int NextRow(std::vector<std::u16string>* fields) = 0;
  // As NextRow with the fields as UTF-8: the same texts, encoded the way SQLite stores them (the
  // delimited source splits its bytes without decoding them at all).
  virtual int NextRowUtf8(std::vector<std::string>* fields);
  // The header names; read on demand. Empty when the file holds no header (or on a refusal).
  virtual const std::vector<std::u16string>& Header() = 0;
  virtual bool IsJson() const { return false; }
  const std::u16string& Error() const { return error_; }

 protected:
  std::u16string error_;

 private:
  std::vector<std::u16string> wide_;  // NextRowUtf8's row before encoding
};

// The source for path, or null when the file cannot be opened (errno tells why).
std::unique_ptr<ImportSource> OpenImportSource(const std::string& path, const std::u16string& delimiter);

}  // namespace Dbb
