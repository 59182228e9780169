// Rows of a mapped large file for another thread; see csv_mapped_rows.h.
#include "tabular/editor/grid/copy/csv_mapped_rows.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// Where a reader is: the next row and its first byte; bytes are scanned through a window copied
// with the guarded read, so a file cut short ends the rows instead of the program.
struct Cursor {
  std::shared_ptr<const CsvMappedRows> rows;
  int64_t row = -1, at = 0;
  std::string window;
  int64_t windowAt = 0;

  // The offset of the first LF at or after `from` (size when none); -1 when the bytes are gone.
  int64_t FindLineFeed(int64_t from) {
    const unsigned char* base = rows->mapping->viewAddress;
    while (from < rows->size) {
      if (from < windowAt || from >= windowAt + int64_t(window.size())) {
        const int64_t n = std::min<int64_t>(65536, rows->size - from);
        window.resize(size_t(n));
        if (!Platform_Files::CopyMappedBytes(window.data(), base + from, n)) return -1;
        windowAt = from;
      }
      const size_t off = size_t(from - windowAt);
      const void* hit = std::memchr(window.data() + off, '\n', window.size() - off);
      if (hit) return windowAt + (static_cast<const char*>(hit) - window.data());
      from = windowAt + int64_t(window.size());
    }
    return rows->size;
  }

  bool Read(int64_t row, std::u16string& line) {
    const CsvMappedRows& r = *rows;
    if (row < r.firstRow || row >= r.firstRow + r.rowCount) return false;
    if (row != this->row) {  // from the nearest sample at or before the row
      const int64_t k = (row - r.firstRow) / kCsvMappedRowSample;
      if (k >= int64_t(r.samples.size())) return false;
      this->row = r.firstRow + k * kCsvMappedRowSample;
      at = r.samples[size_t(k)];
      while (this->row < row) {
        const int64_t lf = FindLineFeed(at);
        if (lf < 0 || lf >= r.size) return false;
        at = lf + 1;
        ++this->row;
      }
    }
    const int64_t lf = FindLineFeed(at);
    if (lf < 0) return false;
    int64_t n = lf - at;
    if (lf < r.size && n > 0) {  // a CR before the LF belongs to the break
      unsigned char c = 0;
      if (!Platform_Files::CopyMappedBytes(&c, r.mapping->viewAddress + lf - 1, 1)) return false;
      if (c == '\r') --n;
    }
    line = LargeFile_Buffer::DecodeMappedLine(r.mapping->viewAddress + at, n, at, r.chunks.empty() ? nullptr : &r.chunks);
    at = lf + 1;
    this->row = row + 1;
    return true;
  }
};

}  // namespace

std::shared_ptr<const CsvMappedRows> TakeCsvMappedRows(EditorSession* s, int64_t firstRow, int64_t rowCount) {
  if (!s || !IsMappedLargeFile(s) || firstRow < 0 || rowCount <= 0) return nullptr;
  MappedLineIndex& index = s->largeIndex;
  const int64_t last = firstRow + rowCount - 1;
  if (!LargeFile_Buffer::EnsureLineIndexed(index, last)) return nullptr;
  auto rows = std::make_shared<CsvMappedRows>();
  rows->firstRow = firstRow;
  rows->rowCount = rowCount;
  rows->size = index.view.size;
  for (int64_t row = firstRow; row <= last; row += kCsvMappedRowSample)
    rows->samples.push_back(LargeFile_Buffer::GetLineStart(index, row));
  rows->chunks = s->largeFile.chunks;
  rows->mapping = ShareMappedFile(index.view);
  if (!rows->mapping || rows->mapping->size < rows->size) return nullptr;
  return rows;
}

CsvBlockRowReader MakeCsvMappedRowReader(std::shared_ptr<const CsvMappedRows> rows) {
  auto cursor = std::make_shared<Cursor>();
  cursor->rows = std::move(rows);
  return [cursor](int64_t row, std::u16string& line) { return cursor->Read(row, line); };
}
