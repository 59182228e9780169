// Rows of a mapped large file for another thread; see csv_mapped_rows.h.
#include "tabular/editor/grid/copy/csv_mapped_rows.h"

#include <algorithm>
#include <string>

#include "core/buffer/line_feed_scan.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/session/editor_session.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// Where a reader is: the next row and its first byte; bytes are scanned through a window copied
// with the guarded read, so a file cut short ends the rows instead of the program.
struct Cursor {
  std::shared_ptr<const CsvMappedRows> rows;
  int64_t row = -1, at = 0;
  std::string window;
  int64_t windowAt = 0;

  // The offset of the first CR or LF at or after `from` (size when none); -1 when the bytes are
  // gone.
  int64_t FindBreak(int64_t from) {
    while (from < rows->size) {
      if (!Load(from)) return -1;
      const auto* w = reinterpret_cast<const unsigned char*>(window.data());
      const int64_t off = from - windowAt, n = int64_t(window.size());
      const int64_t hit = LargeFile_Buffer::FindLineBreak(w, off, n);
      if (hit < n) return windowAt + hit;
      from = windowAt + n;
    }
    return rows->size;
  }

  // Where the next row starts after the break at `at` (a CR LF is one break, as in the index);
  // -1 when the bytes are gone.
  int64_t AfterBreak(int64_t at) {
    if (!Load(at)) return -1;
    if (window[size_t(at - windowAt)] != '\r' || at + 1 >= rows->size) return at + 1;
    if (!Load(at + 1)) return -1;
    return window[size_t(at + 1 - windowAt)] == '\n' ? at + 2 : at + 1;
  }

  // The window holds `at` (< size) after this; false when the bytes are gone.
  bool Load(int64_t at) {
    if (at >= windowAt && at < windowAt + int64_t(window.size())) return true;
    const int64_t n = std::min<int64_t>(65536, rows->size - at);
    window.resize(size_t(n));
    if (!Platform_Files::CopyMappedBytes(window.data(), rows->mapping->viewAddress + at, n)) return false;
    windowAt = at;
    return true;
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
        const int64_t brk = FindBreak(at);
        if (brk < 0 || brk >= r.size || (at = AfterBreak(brk)) < 0) return false;
        ++this->row;
      }
    }
    const int64_t brk = FindBreak(at);
    if (brk < 0) return false;
    const int64_t n = brk - at;
    line = LargeFile_Buffer::DecodeMappedLine(r.mapping->viewAddress + at, n, at, r.chunks.empty() ? nullptr : &r.chunks);
    at = brk < r.size ? AfterBreak(brk) : brk + 1;
    if (at < 0) return false;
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
