// Reading the rows of an export's text copy; see export_read_snapshot.h.
#include "tabular/export/export_read_snapshot.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/os/files/mapped_file.h"
#include "tabular/export/export_job.h"

namespace {
// The longest line a large-file row gives, as the editor shows it.
constexpr int64_t kMaxRowBytes = int64_t(1) << 30;
}  // namespace

// Takes the offsets at 2 * index and 2 * index + 1, copies that range out of the mapping and trims
// its line break. Index 3 uses entries 6 and 7, so rowBytes must hold at least eight.
bool ReadExportSnapshotRowBytes(const ExportReadSnapshot& snapshot, int64_t index, std::string& bytes) {
  bytes.clear();
  if (!snapshot.bytes || index < 0 || size_t(index) * 2 + 1 >= snapshot.rowBytes.size()) return false;
  const int64_t start = std::clamp<int64_t>(snapshot.rowBytes[size_t(index) * 2], 0, snapshot.byteCount);
  // Using start as the lower bound keeps the length from going negative: the pair (50, 40) gives
  // an empty row.
  const int64_t end = std::clamp<int64_t>(snapshot.rowBytes[size_t(index) * 2 + 1], start, snapshot.byteCount);
  int64_t n = std::min(end - start, kMaxRowBytes);
  bytes.resize(size_t(n));
  if (n > 0 && !Platform_Files::CopyMappedBytes(bytes.data(), snapshot.bytes + start, n)) {
    bytes.clear();
    return false;
  }
  // LF goes before CR, so "ab\r\n" shrinks from 4 bytes to 2; a row cut at kMaxRowBytes may have
  // no break to trim.
  if (n >= 1 && bytes[size_t(n - 1)] == '\n') --n;
  if (n >= 1 && bytes[size_t(n - 1)] == '\r') --n;
  bytes.resize(size_t(n));
  return true;
}

bool ReadExportSnapshotRow(const ExportReadSnapshot& snapshot, int64_t index, int64_t docRow, ExportRowReader& reader,
                           std::u16string& text) {
  text.clear();
  // A text store is read by document line, a mapping by output row; the two numbers can differ
  // when the rows are a sorted or filtered view.
  if (snapshot.table) {
    if (docRow < 0 || docRow >= Document_Core::GetLineCount(*snapshot.table)) return false;
    return Document_Core::ReadLineText(*snapshot.table, docRow, reader.cache, text);
  }
  if (!ReadExportSnapshotRowBytes(snapshot, index, reader.bytes)) return false;
  AppendUtf8AsUtf16(text, reader.bytes);
  return true;
}

void ReadExportJobRow(const ExportJob* job, int64_t index, int64_t docRow, ExportRowReader& reader,
                      std::u16string& text) {
  if (job->readSnapshot) {
    // The result is dropped, so an unreadable row does not stop the export here.
    ReadExportSnapshotRow(*job->readSnapshot, index, docRow, reader, text);
    return;
  }
  text = docRow >= 0 && job->session ? GetSessionLine(job->session, docRow) : std::u16string();
}
