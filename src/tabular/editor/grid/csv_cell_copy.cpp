// The grid's cell block as delimited text; see csv_cell_copy.h.
#include "tabular/editor/grid/csv_cell_copy.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/buffer/clipboard_slot.h"
#include "core/document/editor_session.h"
#include "tabular/csv_cells.h"
#include "tabular/csv_fields.h"
#include "tabular/editor/rows/csv_projections.h"
#include "tabular/grid/csv_row_fields.h"
#include "tabular/grid/csv_table_format.h"
#include "view/editing/caret_editing.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "view/wiring/view_slots.h"

namespace {

bool InModelGrid(const EditorSession* s) {
  const SessionTableMode& t = s->table;
  return (t.JsonGridMode && t.jsonGridModel) || t.ParquetGridMode || t.NdjsonGridMode;
}

int64_t GridRowCount(EditorSession* s) {
  if (InModelGrid(s) && G_ViewTabularSlots.jsonGridRecordCount) {
    const int64_t n = G_ViewTabularSlots.jsonGridRecordCount(s);
    if (n >= 0) return n;
  }
  return GetSessionLineCountOrZero(s);
}

std::u16string RowText(EditorSession* s, int64_t row) {
  if (InModelGrid(s) && G_CsvGridModelRowTextSlot) return G_CsvGridModelRowTextSlot(s, row);
  return GetSessionLine(s, row);
}

// The block's corners in order, its data columns, and the document rows it takes in order.
struct Block {
  std::vector<int64_t> rows;
  std::vector<int64_t> columns;
  std::u16string delimiter, newline;
};

bool ReadBlock(EditorSession* s, Block* b) {
  if (!s || !s->table.CsvTableMode || !s->table.CsvGridView) return false;
  const int64_t count = GridRowCount(s);
  if (count < 1) return false;
  const SessionTableMode& t = s->table;
  const auto clampRow = [&](int64_t r) { return std::min(std::max<int64_t>(0, r), count - 1); };
  const int64_t r0 = std::min(clampRow(t.CsvAnchorRow), clampRow(t.CsvCursorRow));
  const int64_t r1 = std::max(clampRow(t.CsvAnchorRow), clampRow(t.CsvCursorRow));
  const int64_t c0 = std::max<int64_t>(0, std::min(t.CsvAnchorColumn, t.CsvCursorColumn));
  const int64_t c1 = std::max<int64_t>(0, std::max(t.CsvAnchorColumn, t.CsvCursorColumn));
  for (int64_t c = c0; c <= c1; ++c) b->columns.push_back(CsvDisplayToDataColumn(s, c));
  const int64_t v0 = DocLineToGridRow(s, r0), v1 = DocLineToGridRow(s, r1);
  if (v0 >= 0 && v1 >= 0) {
    for (int64_t v = std::min(v0, v1); v <= std::max(v0, v1); ++v) {
      const int64_t row = Tabular::CsvViewRowToDocRow(s, v);
      if (row >= 0 && row < count) b->rows.push_back(row);
    }
  } else {
    for (int64_t row = r0; row <= r1; ++row) b->rows.push_back(row);
  }
  b->delimiter = GetSessionDelimiter(s);
  b->newline = GetSessionNewline(s);
  return true;
}

// Whether the unquoted value at `text` must be quoted: a quote, LF, CR or the delimiter.
bool NeedsQuotes(std::u16string_view value, std::u16string_view delimiter) {
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'"' || c == u'\n' || c == u'\r') return true;
    if (!delimiter.empty() && c == delimiter[0] &&
        (delimiter.size() == 1 || value.substr(i, delimiter.size()) == delimiter))
      return true;
  }
  return false;
}

// A cell as it lies in its row: the raw units, unquoted on the fly (a quoted field loses its
// outer quotes and each doubled quote counts once), so no cell becomes a string of its own.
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
  const std::u16string_view inner = c.raw.substr(1, c.raw.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    unit(inner[i]);
    if (inner[i] == u'"' && i + 1 < inner.size() && inner[i + 1] == u'"') ++i;
  }
}

std::u16string CellValue(const Cell& c) {
  std::u16string value;
  ForEachUnit(c, [&](char16_t u) { value += u; });
  return value;
}

// The cell's length unquoted, its quotes, and whether it must be quoted.
struct CellShape {
  size_t units = 0, quotes = 0;
  bool needsQuotes = false;
};

CellShape ShapeOf(const Cell& c, std::u16string_view delimiter) {
  CellShape shape;
  const char16_t d = delimiter.empty() ? u',' : delimiter[0];
  ForEachUnit(c, [&](char16_t u) {
    ++shape.units;
    if (u == u'"') ++shape.quotes;
    if (u == u'"' || u == u'\n' || u == u'\r' || (u == d && delimiter.size() <= 1)) shape.needsQuotes = true;
  });
  if (!shape.needsQuotes && delimiter.size() > 1) shape.needsQuotes = NeedsQuotes(CellValue(c), delimiter);
  return shape;
}

void AppendCell(std::u16string& out, const Cell& c, std::u16string_view delimiter) {
  const CellShape shape = ShapeOf(c, delimiter);
  if (!shape.needsQuotes) {
    if (!c.quoted) out.append(c.raw);
    else ForEachUnit(c, [&](char16_t u) { out += u; });
    return;
  }
  out += u'"';
  ForEachUnit(c, [&](char16_t u) {
    if (u == u'"') out += u'"';
    out += u;
  });
  out += u'"';
}

// Walks the block and hands each cell to `cell`, with the separators before it to `text`.
// Answers the rows taken.
template <typename OnText, typename OnCell>
int64_t WalkBlock(EditorSession* s, const Block& b, OnText text, OnCell cell) {
  std::vector<CsvGridField> fields;
  int64_t taken = 0;
  for (const int64_t row : b.rows) {
    const std::u16string line = RowText(s, row);
    CsvGridLineFields(line, b.delimiter, fields);
    if (fields.empty()) continue;
    if (taken++) text(b.newline);
    for (size_t i = 0; i < b.columns.size(); ++i) {
      if (i) text(b.delimiter);
      const int64_t c = b.columns[i];
      if (c < 0 || c >= int64_t(fields.size())) continue;
      const CsvGridField& f = fields[size_t(c)];
      cell(Cell{std::u16string_view(line).substr(size_t(f.start - 1), size_t(f.length)), f.quoted != 0});
    }
  }
  return taken;
}

}  // namespace

int CopyCsvSelectionToClipboard(EditorSession* s, int64_t* rows) {
  if (rows) *rows = 0;
  Block b;
  if (!ReadBlock(s, &b)) return 0;
  size_t total = 0;
  const int64_t taken = WalkBlock(
      s, b, [&](std::u16string_view t) { total += t.size(); },
      [&](const Cell& c) {
        const CellShape shape = ShapeOf(c, b.delimiter);
        total += shape.units + (shape.needsQuotes ? shape.quotes + 2 : 0);
      });
  if (rows) *rows = taken;
  if (total == 0 || taken == 0) return 0;
  std::u16string out;
  try {
    out.reserve(total);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  WalkBlock(
      s, b, [&](std::u16string_view t) { out.append(t); },
      [&](const Cell& c) { AppendCell(out, c, b.delimiter); });
  if (!Document_Core::G_SetClipboardText || !Document_Core::G_SetClipboardText(std::move(out))) return -1;
  s->rect.clipboardState = 0;
  s->rect.lastCopiedText.clear();
  return 1;
}

std::u16string CopyCsvSelectionAsText(EditorSession* s, int64_t* rows) {
  if (rows) *rows = 0;
  Block b;
  if (!ReadBlock(s, &b)) return {};
  std::u16string out;
  const int64_t taken = WalkBlock(
      s, b, [&](std::u16string_view t) { out.append(t); },
      [&](const Cell& c) { AppendCell(out, c, b.delimiter); });
  if (rows) *rows = taken;
  return out;
}
