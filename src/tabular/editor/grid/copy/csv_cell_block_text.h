// The text of a block of grid cells: each cell unquoted and quoted again only where the output
// rule needs it (a quote, LF, CR or the delimiter), cells joined by the delimiter, rows by the
// newline text, no break after the last row.
//
// A counting pass sizes the text exactly and a writing pass fills it in place, so no cell ever
// becomes a string of its own. The rows are read through a reader, so the walk runs on any
// thread; a big block is counted and written in slices on threads of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Document_Core {
struct ClipboardTextBuffer;
}

struct CsvCellBlock {
  std::vector<int64_t> rows;  // the document rows in copy order; empty: firstRow .. firstRow + rowSpan - 1
  int64_t firstRow = 0, rowSpan = 0;
  std::vector<int64_t> columns;  // the data columns in copy order (a negative one copies empty)
  std::u16string delimiter = u",", newline = u"\n";

  int64_t RowCount() const { return rows.empty() ? rowSpan : int64_t(rows.size()); }
  int64_t RowAt(int64_t i) const { return rows.empty() ? firstRow + i : rows[size_t(i)]; }
  int64_t CellCount() const { return RowCount() * int64_t(columns.size()); }
};

// Reads document row `row` into `line`; false when it cannot be read.
using CsvBlockRowReader = std::function<bool(int64_t row, std::u16string& line)>;

// The units of block rows [from, to), with the newline before each row but the block's first;
// -1 when a row could not be read or `stop` answered true.
int64_t CountCsvCellBlockText(const CsvCellBlock& block, int64_t from, int64_t to, const CsvBlockRowReader& read,
                              const std::function<bool()>& stop = {}, std::atomic<int64_t>* rowsDone = nullptr);
// Writes those units at `out` (room for exactly `units`); false when a row could not be read,
// `stop` answered true or the rows no longer give `units` units.
bool WriteCsvCellBlockText(const CsvCellBlock& block, int64_t from, int64_t to, const CsvBlockRowReader& read,
                           char16_t* out, size_t units, const std::function<bool()>& stop = {},
                           std::atomic<int64_t>* rowsDone = nullptr);

// A whole block into a buffer from `makeBuffer`, in up to `slices` slices at once, each with
// the reader `makeReader` gives it. rowsDone counts rows walked over both passes (2 x rows at
// the end); *units (when given) receives the text's size, -1 when the rows could not be counted.
// Null when the text is empty, a row could not be read, the buffer could not be had or `stop`
// answered true.
using CsvBlockBufferMaker = std::function<std::unique_ptr<Document_Core::ClipboardTextBuffer>(size_t units)>;
std::unique_ptr<Document_Core::ClipboardTextBuffer> BuildCsvCellBlockText(
    const CsvCellBlock& block, const std::function<CsvBlockRowReader()>& makeReader, int slices,
    const CsvBlockBufferMaker& makeBuffer, const std::function<bool()>& stop = {},
    std::atomic<int64_t>* rowsDone = nullptr, int64_t* units = nullptr);
