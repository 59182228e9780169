// NDJSON rows for a worker; see ndjson_worker_rows.h.
#include "datagrids/json/ndjson_worker_rows.h"

#include <cstring>
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/buffer/piece_table_copy.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "datagrids/json/ndjson_grid.h"
#include "datagrids/json/ndjson_line_cells.h"
#include "tabular/sort/csv_sort_source.h"

namespace {

// The lines of a second mapping of the file, read forward (a step back starts over).
struct MappedLines {
  // Keeps the view mapped for as long as `text` points into it.
  std::shared_ptr<const Platform_Files::MappedFileView> mapping;
  const char* text = nullptr;
  int64_t size = 0;
  int64_t line = 0;  // the line that starts at `at`
  int64_t at = 0;

  // Walks line feeds from the last position, so rising row numbers cost one pass over the file in
  // total. With "a\nb\n", Line(1) moves `at` to 2 and returns "b"; Line(2) moves it to 4, the
  // size, and returns an empty string.
  std::u16string Line(int64_t wanted) {
    if (wanted < line) line = 0, at = 0;
    while (line < wanted && at < size) {
      const void* lf = std::memchr(text + at, '\n', size_t(size - at));
      at = lf ? static_cast<const char*>(lf) - text + 1 : size;
      ++line;
    }
    if (line != wanted || at >= size) return {};
    const void* lf = std::memchr(text + at, '\n', size_t(size - at));
    int64_t end = lf ? static_cast<const char*>(lf) - text : size;
    // Drops the CR of a CRLF ending; the test against `at` keeps an empty line from reading the
    // byte before it.
    if (end > at && text[end - 1] == '\r') --end;
    return Utf8ToUtf16(std::string_view(text + at, size_t(end - at)));
  }
};

}  // namespace

// The rows work on copies of the columns and header, so they don't touch the grid model after this
// returns. The row count is the one at the call and doesn't follow a running index scan. Without a
// grid or its text the result is empty.
NdjsonWorkerRows NdjsonGrid_WorkerRows(EditorSession* s) {
  NdjsonWorkerRows rows;
  NdjsonGrid* grid = SessionNdjsonGrid(s);
  if (!grid) return rows;
  auto columns = std::make_shared<const std::vector<NdjsonColumn>>(grid->columns);
  auto header = std::make_shared<const std::u16string>(NdjsonGrid_HeaderText(*columns));
  rows.rowCount = NdjsonGrid_RowCount(grid);
  if (IsMappedLargeFile(s)) {
    auto lines = std::make_shared<MappedLines>();
    lines->mapping = ShareMappedFile(s->largeIndex.view);
    if (!lines->mapping || !lines->mapping->viewAddress) return {};
    const int64_t start = std::min<int64_t>(s->largeIndex.textStart, lines->mapping->size);
    // Line offsets count from textStart, not from the start of the file; the clamp keeps the size
    // from going negative when the mapping is shorter.
    lines->text = reinterpret_cast<const char*>(lines->mapping->viewAddress) + start;
    lines->size = lines->mapping->size - start;
    // Copies of this function share one `lines` cursor, which each call moves, so they must not
    // run at the same time.
    rows.rowText = [columns, header, lines](int64_t row) {
      return row == 0 ? *header : NdjsonGrid_RenderLine(*columns, lines->Line(row - 1));
    };
    return rows;
  }
  std::shared_ptr<const Document_Core::PieceTable> table = Document_Core::CopyTextStoreForReading(s->text);
  if (!table) return {};
  auto cache = std::make_shared<Document_Core::MappedLocateCache>();
  auto line = std::make_shared<std::u16string>();
  rows.rowText = [columns, header, table, cache, line](int64_t row) {
    if (row == 0) return *header;
    // The buffer is reused between calls; without the clear a failed read would show the previous
    // row again.
    if (!Document_Core::ReadLineText(*table, row - 1, *cache, *line)) line->clear();
    return NdjsonGrid_RenderLine(*columns, *line);
  };
  return rows;
}

bool NdjsonGrid_WorkerSource(EditorSession* s, InPlaceSqlRowSource& source) {
  source = InPlaceSqlRowSource{};
  NdjsonGrid* grid = SessionNdjsonGrid(s);
  if (!grid) return false;
  auto columns = std::make_shared<const std::vector<NdjsonColumn>>(grid->columns);
  // Each call makes a new reader, because a reader keeps the state of its current line; only the
  // constant columns are shared.
  source.lineReader = [columns] { return std::make_unique<NdjsonLineCells>(columns); };
  source.headerLine = false;
  source.lineCount = NdjsonGrid_RowCount(grid);
  if (IsMappedLargeFile(s)) {
    std::shared_ptr<const Platform_Files::MappedFileView> mapping = ShareMappedFile(s->largeIndex.view);
    if (!mapping || !mapping->viewAddress) return false;
    const int64_t start = std::min<int64_t>(s->largeIndex.textStart, mapping->size);
    source.bytes = reinterpret_cast<const unsigned char*>(mapping->viewAddress) + start;
    source.byteCount = mapping->size - start;
    source.keepAlive = std::move(mapping);
    return true;
  }
  std::shared_ptr<const Document_Core::PieceTable> table = Document_Core::CopyTextStoreForReading(s->text);
  if (!table) return false;
  // A bare pointer, valid only while keepAlive holds the table; it is taken before the move below
  // empties `table`.
  source.table = table.get();
  source.keepAlive = std::move(table);
  return true;
}
