// The text of a block of grid cells; see csv_cell_block_text.h.
#include "tabular/editor/grid/copy/csv_cell_block_text.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <thread>

#include "core/buffer/clipboard_slot.h"
#include "tabular/grid/csv_row_fields.h"

namespace {

// A cell as it lies in its row: the raw units, unquoted on the fly (a quoted field loses its
// outer quotes and each doubled quote counts once).
struct Cell {
  std::u16string_view raw;
  bool quoted = false;
};

template <typename OnUnit>
void ForEachUnit(const Cell& c, OnUnit unit) {
  if (!c.quoted) {
    for (const char16_t u : c.raw) unit(u);
    return;
  }
  const std::u16string_view inner = c.raw.substr(1, c.raw.size() >= 2 ? c.raw.size() - 2 : 0);
  for (size_t i = 0; i < inner.size(); ++i) {
    unit(inner[i]);
    if (inner[i] == u'"' && i + 1 < inner.size() && inner[i + 1] == u'"') ++i;
  }
}

// The cell's length unquoted, its quotes, and whether it must be quoted: a quote, LF, CR, or the
// delimiter (its one character, else the whole delimiter text starting there).
struct CellShape {
  size_t units = 0, quotes = 0;
  bool needsQuotes = false;
  size_t Written() const { return units + (needsQuotes ? quotes + 2 : 0); }
};

CellShape ShapeOf(const Cell& c, std::u16string_view delimiter) {
  CellShape shape;
  const char16_t d = delimiter.empty() ? u',' : delimiter[0];
  const bool single = delimiter.size() <= 1;
  bool delimiterStart = false;
  ForEachUnit(c, [&](char16_t u) {
    ++shape.units;
    if (u == u'"') ++shape.quotes;
    if (u == u'"' || u == u'\n' || u == u'\r' || (single && u == d)) shape.needsQuotes = true;
    if (u == d) delimiterStart = true;
  });
  if (!shape.needsQuotes && delimiterStart) {  // a longer delimiter: look for its whole text
    std::u16string value;
    ForEachUnit(c, [&](char16_t u) { value += u; });
    shape.needsQuotes = value.find(delimiter) != std::u16string::npos;
  }
  return shape;
}

// Walks rows [from, to): `text` gets each separator, `cell` each cell that the row has.
template <typename OnText, typename OnCell>
bool WalkRows(const CsvCellBlock& b, int64_t from, int64_t to, const CsvBlockRowReader& read,
              const std::function<bool()>& stop, std::atomic<int64_t>* rowsDone, OnText text, OnCell cell) {
  std::vector<CsvGridField> fields;
  std::u16string line;
  for (int64_t i = from; i < to; ++i) {
    if (((i - from) & 4095) == 4095) {
      if (rowsDone) rowsDone->fetch_add(4096, std::memory_order_relaxed);
      if (stop && stop()) return false;
    }
    line.clear();
    if (!read(b.RowAt(i), line)) return false;
    CsvGridLineFields(line, b.delimiter, fields);
    if (i > 0 && !text(b.newline)) return false;
    for (size_t k = 0; k < b.columns.size(); ++k) {
      if (k && !text(b.delimiter)) return false;
      const int64_t c = b.columns[k];
      if (c < 0 || c >= int64_t(fields.size())) continue;
      const CsvGridField& f = fields[size_t(c)];
      const size_t start = size_t(std::max<int64_t>(0, f.start - 1));
      if (start > line.size()) continue;
      if (!cell(Cell{std::u16string_view(line).substr(start, size_t(f.length)), f.quoted != 0})) return false;
    }
  }
  if (rowsDone) rowsDone->fetch_add((to - from) & 4095, std::memory_order_relaxed);
  return true;
}

// A slice of rows and where its units go.
struct Slice {
  int64_t from = 0, to = 0, units = 0;
  size_t offset = 0;
  bool ok = false;
};

// Runs `work` for every slice, the first on this thread and the others on threads of their own
// (or here too when no thread can be had).
template <typename Work>
void ForEachSlice(std::vector<Slice>& slices, Work work) {
  std::vector<std::thread> threads;
  for (size_t k = 1; k < slices.size(); ++k) {
    try {
      threads.emplace_back([&, k] { work(slices[k]); });
    } catch (const std::exception&) {
      work(slices[k]);
    }
  }
  if (!slices.empty()) work(slices[0]);
  for (std::thread& t : threads) t.join();
}

}  // namespace

int64_t CountCsvCellBlockText(const CsvCellBlock& b, int64_t from, int64_t to, const CsvBlockRowReader& read,
                              const std::function<bool()>& stop, std::atomic<int64_t>* rowsDone) {
  int64_t total = 0;
  const bool ok = WalkRows(
      b, from, to, read, stop, rowsDone,
      [&](std::u16string_view t) {
        total += int64_t(t.size());
        return true;
      },
      [&](const Cell& c) {
        total += int64_t(ShapeOf(c, b.delimiter).Written());
        return true;
      });
  return ok ? total : -1;
}

bool WriteCsvCellBlockText(const CsvCellBlock& b, int64_t from, int64_t to, const CsvBlockRowReader& read,
                           char16_t* out, size_t units, const std::function<bool()>& stop,
                           std::atomic<int64_t>* rowsDone) {
  char16_t* p = out;
  char16_t* const end = out + units;
  const bool ok = WalkRows(
      b, from, to, read, stop, rowsDone,
      [&](std::u16string_view t) {
        if (size_t(end - p) < t.size()) return false;
        p = std::copy(t.begin(), t.end(), p);
        return true;
      },
      [&](const Cell& c) {
        const CellShape shape = ShapeOf(c, b.delimiter);
        if (size_t(end - p) < shape.Written()) return false;
        if (!shape.needsQuotes) {
          if (!c.quoted) p = std::copy(c.raw.begin(), c.raw.end(), p);
          else ForEachUnit(c, [&](char16_t u) { *p++ = u; });
          return true;
        }
        *p++ = u'"';
        ForEachUnit(c, [&](char16_t u) {
          if (u == u'"') *p++ = u'"';
          *p++ = u;
        });
        *p++ = u'"';
        return true;
      });
  return ok && p == end;
}

std::unique_ptr<Document_Core::ClipboardTextBuffer> BuildCsvCellBlockText(
    const CsvCellBlock& b, const std::function<CsvBlockRowReader()>& makeReader, int sliceCount,
    const CsvBlockBufferMaker& makeBuffer, const std::function<bool()>& stop, std::atomic<int64_t>* rowsDone, int64_t* units) {
  if (units) *units = -1;
  const int64_t rows = b.RowCount();
  if (rows <= 0) return nullptr;
  // Slices of at least 16,384 rows: fewer threads than that cost more than they save.
  const int64_t n = std::clamp<int64_t>(std::min<int64_t>(sliceCount, rows / 16384), 1, 64);
  std::vector<Slice> slices(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) {
    slices[size_t(k)].from = rows * k / n;
    slices[size_t(k)].to = rows * (k + 1) / n;
  }
  std::vector<CsvBlockRowReader> readers;
  for (int64_t k = 0; k < n; ++k) readers.push_back(makeReader());
  ForEachSlice(slices, [&](Slice& s) {
    s.units = CountCsvCellBlockText(b, s.from, s.to, readers[size_t(&s - slices.data())], stop, rowsDone);
  });
  size_t total = 0;
  for (Slice& s : slices) {
    if (s.units < 0) return nullptr;
    s.offset = total;
    total += size_t(s.units);
  }
  if (units) *units = int64_t(total);
  if (total == 0) return nullptr;
  std::unique_ptr<Document_Core::ClipboardTextBuffer> buffer = makeBuffer(total);
  if (!buffer || buffer->Size() != total) return nullptr;
  char16_t* const text = buffer->Units();
  ForEachSlice(slices, [&](Slice& s) {
    s.ok = WriteCsvCellBlockText(b, s.from, s.to, readers[size_t(&s - slices.data())], text + s.offset,
                                 size_t(s.units), stop, rowsDone);
  });
  for (const Slice& s : slices)
    if (!s.ok) return nullptr;
  return buffer;
}
