// Table row layouts; see csv_row_layout.h.
#include "view/grid/csv_row_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/session/session_line_head.h"
#include "core/document/settings_record.h"
#include "view/rows/display_text.h"
#include "view/paint/draw_list.h"
#include "view/grid/grid_columns.h"
#include "view/rows/row_mappings.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_lines.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

// At least 1, so boxes and rows keep a height when the line height is 0.
int64_t Lh() { return std::max<int64_t>(1, G_LineHeight); }

// The marks of the gaps where hidden columns lie (red + 256 green + 65536 blue): amber boxes on
// the header row, and an orange one over the gap under the pointer.
constexpr int64_t kColumnMarkerColor = 255 + 256 * 200;
constexpr int64_t kPointedColumnMarkerColor = 255 + 256 * 128;

bool ColumnMarkersShown(const EditorSession* s) { return !TableModeOf(s).CsvHiddenColumns.empty(); }
// At least 1 because the cell text width is divided by it.
int64_t Cw() { return std::max<int64_t>(1, G_CharWidth); }

std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (const char c : std::to_string(v)) out += char16_t(c);
  return out;
}

// The row's background, its caret-row band and its number.
void LayoutRowStart(EditorSession* s, int64_t line, int64_t y, int64_t width, int64_t background, DrawList& list) {
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t gutter = GetGutterWidthPx(s);
  const bool caretRow = line == CaretOf(s).caretLine;
  // A pane no wider than the gutter gets no background, but the row number is still laid out.
  if (width > gutter) {
    list.Box(gutter, y, width - gutter, Lh(), background);
    if (caretRow) list.Box(gutter, y, width - gutter, Lh(), MixColors(background, 7, t.LineNumberColor, 1));
  }
  list.Text(5, y, Decimal(line + 1), caretRow ? MixColors(t.LineNumberColor, 1, t.CaretColor, 2) : t.LineNumberColor);
}

// The display row of a document row for the selection test (the row itself when unmapped).
int64_t SelectionRow(EditorSession* s, int64_t documentRow, int64_t thisRow) {
  // A mapped row wins; an unmapped one stands for itself. A negative document row, such as an
  // anchor that is not set, becomes the row being laid out.
  const int64_t mapped = DocLineToGridRow(s, documentRow);
  const int64_t row = mapped >= 0 ? mapped : documentRow;
  return row < 0 ? thisRow : row;
}

void SortArrow(int64_t x, int64_t width, int64_t y, bool ascending, DrawList& list) {
  const int64_t color = AppConfig.Theme.CsvTextColor;
  // The arrow is 6 pixels wide and ends 5 pixels before the right edge: for x 100 and width 60 it
  // runs from 149 to 155. In a narrow column it starts no further left than x + 4.
  const int64_t ax = std::max(x + width - 11, x + 4), ay = y + Lh() / 2 - 3;
  if (ascending) {
    list.Line(ax, ay + 5, ax + 3, ay, color);
    list.Line(ax + 3, ay, ax + 6, ay + 5, color);
  } else {
    list.Line(ax, ay, ax + 3, ay + 5, color);
    list.Line(ax + 3, ay + 5, ax + 6, ay, color);
  }
}

}  // namespace

// A character width of 8 gives 144 pixels; widths below 3 give the floor of 48.
int64_t GetDefaultCsvColumnWidthPx() { return std::max<int64_t>(48, 18 * G_CharWidth); }

// Here row is the display row, used for the selection test, while line is the row whose data,
// number and colours are shown, with 0 as the header. The order of the list calls matters, since
// later items cover earlier ones: row background, cell boxes, text, sort arrow, border, and the
// gap marks last.
void LayoutCsvGridRow(EditorSession* s, int64_t row, int64_t y, int64_t width, int64_t line, const std::u16string& text,
                      DrawList& list) {
  if (!s) return;
  const ThemeConfig& t = AppConfig.Theme;
  TableState& tm = TableModeOf(s);
  const ViewTabularSlots& slots = G_ViewTabularSlots;
  const int status = line > 0 && slots.compareRowStatus ? slots.compareRowStatus(s, line - 1) : 0;
  std::u16string recordText;  // a record grid's row; a document row is read where it is
  if (ShownRecordGrid(s) != kNoGrid) recordText = RecordGridRowText(s, line);
  // A reference, so a document row is not copied. recordText is declared outside the if because it
  // must live as long as this reference.
  const std::u16string& rowText = ShownRecordGrid(s) != kNoGrid ? recordText : text;
  // The first case that applies wins, so the cursor row hides the added or removed colour. Status
  // 1 does not colour the row; it colours changed cells in the loop below.
  int64_t background = t.CsvRowBgColor;
  if (line == 0) background = t.CsvHeaderBgColor;
  else if (line == tm.CsvCursorRow) background = t.CsvSelectedRowBgColor;
  else if (status == 2) background = t.CsvDiffAddedBgColor;
  else if (status == 3) background = t.CsvDiffRemovedBgColor;
  // Without the slot that splits a row, the row still gets its background and number.
  if (!slots.csvRowFields) {
    LayoutRowStart(s, line, y, width, background, list);
    return;
  }
  const CsvFieldList fields = slots.csvRowFields(s, line, rowText);
  if (fields.empty()) return;
  const int64_t fieldCount = int64_t(fields.size());
  // Grows to the widest row laid out and is not lowered here. The Tab key uses it as the column
  // count when the visible list is empty.
  tm.CsvGridColumnCount = std::max(tm.CsvGridColumnCount, fieldCount);
  const int64_t gutter = GetGutterWidthPx(s);
  // The cells laid out even when they pass the right edge. With width 1040, a gutter of 40 and a
  // default column of 144, that is 1000 / 144 = 6, plus 2, so 8.
  const int64_t minimum = std::max<int64_t>(1, std::max<int64_t>(1, width - gutter) / GetDefaultCsvColumnWidthPx()) + 2;
  const int64_t first = std::max<int64_t>(0, tm.CsvScrollColumn);
  const int64_t gridColumns = slots.csvGridColumnCount ? slots.csvGridColumnCount(s) : tm.CsvGridColumnCount;
  // The count covers the widest known row, this row, the cursor, the pointer and the scroll
  // position. Ten more are allowed, but the visible column count caps the result.
  const int64_t columns = std::max({gridColumns, fieldCount, tm.CsvCursorColumn + 1, tm.CsvHoverColumn + 1, first + 1});
  const int64_t limit = std::min(columns + 10, GetVisibleCsvColumnCount(s));
  LayoutRowStart(s, line, y, width, background, list);
  // The selected span in display positions, in either direction: anchor 5 and cursor 2 give 2 to
  // 5. A negative anchor means the cursor column alone.
  const int64_t c0 = std::min(tm.CsvAnchorColumn < 0 ? tm.CsvCursorColumn : tm.CsvAnchorColumn,
                              std::max<int64_t>(0, tm.CsvCursorColumn));
  const int64_t c1 = std::max(tm.CsvAnchorColumn < 0 ? tm.CsvCursorColumn : tm.CsvAnchorColumn,
                              std::max<int64_t>(0, tm.CsvCursorColumn));
  // Both ends are mapped to display rows before the comparison, because row is a display row and
  // its order can differ from the document's.
  const int64_t a = SelectionRow(s, tm.CsvAnchorRow, row), b = SelectionRow(s, tm.CsvCursorRow, row);
  const bool rowSelected = row >= std::min(a, b) && row <= std::max(a, b);
  const bool markers = line == 0 && ColumnMarkersShown(s);
  std::vector<int64_t> markerXs;  // drawn over the cells, whose boxes would cover their right part
  // The gap before the first column has no cell to its left, so the loop cannot find it. It shows
  // only while the grid is not scrolled sideways.
  if (markers && first == 0 && HasCsvColumnMarkerAt(s, 0)) markerXs.push_back(gutter);
  int64_t x = gutter, drawn = 0;
  for (int64_t p = first; p < limit; ++p) {
    // From here p is the display position, used for width, selection, hover and borders, while
    // data is the column in the file, used for fields, compare, edit and sort. Mixing them goes
    // wrong as soon as a column is hidden.
    const int64_t data = CsvDisplayToDataColumn(s, p);
    // A position the visible list holds is shown, even a hidden column: when every column is
    // hidden the list holds data column 0 alone, and the grid shows it.
    if (p >= int64_t(tm.CsvVisibleColumns.size()) && tm.CsvHiddenColumns.count(data)) continue;
    const int64_t w = std::max<int64_t>(36, GetCsvColumnWidthPx(s, p));
    if (x >= width && drawn >= minimum) break;
    // The cell being edited gets neither the change colour nor its text here.
    const bool edited = tm.CsvEditModeActive && tm.CsvEditRow == line && tm.CsvEditColumn == data;
    if (status == 1 && slots.compareCellChanged && slots.compareCellChanged(s, line - 1, data) && !edited)
      list.Box(x + 1, y + 1, w - 2, Lh() - 2, t.CsvDiffModifiedCellColor);
    // The selection wins over the hover colour, and either is drawn over the colour of a changed
    // cell.
    if (rowSelected && p >= c0 && p <= c1) list.Box(x + 1, y + 1, w - 2, Lh() - 2, t.CsvCellHighlightColor);
    else if (line == tm.CsvHoverRow && p == tm.CsvHoverColumn) list.Box(x + 1, y + 1, w - 2, Lh() - 2, t.CsvHoverCellColor);
    // A row with fewer fields than the grid has columns leaves the remaining cells empty; the test
    // also keeps the index inside fields. A width of 144 with characters of 8 gives the text (144
    // - 6) / 8 = 17 characters.
    if (data < fieldCount && !edited && slots.csvCellText)
      list.Text(x + 4, y, slots.csvCellText(s, rowText, fields[size_t(data)], std::max<int64_t>(1, (w - 6) / Cw())),
                t.CsvTextColor);
    if (line == 0 && tm.CsvSortActive && tm.CsvSortColumn == data) SortArrow(x, w, y, tm.CsvSortAscending != 0, list);
    int64_t border = t.CsvGridColor;
    if (line == 0 && tm.CsvResizeActive && tm.CsvResizeColumn == p) border = t.CsvResizeBoundaryActiveColor;
    else if (line == 0 && tm.CsvHoverSeparator == p) border = t.CsvResizeBoundaryHoverColor;
    // The gap after position p has index p + 1. Its mark takes the place of the border line.
    if (markers && HasCsvColumnMarkerAt(s, p + 1)) markerXs.push_back(x + w - 1);
    else list.Line(x + w - 1, y, x + w - 1, y + Lh() - 1, border);
    x += w;
    ++drawn;
    if (x > width && drawn >= minimum) break;
  }
  // Each mark starts on the last pixel of its column and reaches two pixels into the next.
  for (const int64_t at : markerXs) list.Box(at, y, 3, Lh(), kColumnMarkerColor);
}

void LayoutFrozenCsvHeader(EditorSession* s, int64_t width, DrawList& list) {
  if (!s) return;
  // The header line as the rows read it: of a very long one only the head the grid keeps.
  std::u16string text;
  // For a record grid the text stays empty, since LayoutCsvGridRow reads the record's row itself.
  if (ShownRecordGrid(s) == kNoGrid)
    text = GetDisplayLineLength(0, s) > kGridRowHeadUnits ? ViewportLineHead(s, 0, kGridRowHeadUnits + 1)
                                                          : GetViewportLineText(s, 0);
  // Covers whatever was laid out at the top, the gutter included, which the row background of
  // LayoutRowStart leaves out.
  list.Box(0, 0, width, Lh(), AppConfig.Theme.BgColor);
  LayoutCsvGridRow(s, PaneStateOf(s).TopLineValue, 0, width, 0, text, list);
  const int64_t marker = TableModeOf(s).CsvColumnMarkerIndex;
  if (!ColumnMarkersShown(s) || marker < 0) return;
  // The left edge of the column after the gap, or the right edge of the last column.
  const int64_t count = std::max<int64_t>(1, GetVisibleCsvColumnCount(s));
  // With 4 visible columns, marker 4 is the gap after the last one, so x is the right edge of
  // position 3.
  const int64_t x = marker < count ? GetCsvColumnX(s, marker)
                                   : GetCsvColumnX(s, count - 1) + GetCsvColumnWidthPx(s, count - 1);
  if (x >= GetGutterWidthPx(s) && x <= width) list.Box(x - 1, 0, 2, Lh(), kPointedColumnMarkerColor);
}

void LayoutCsvTableRow(EditorSession* s, const std::u16string& text, int64_t y, int64_t width, int64_t line,
                       DrawList& list) {
  if (!s) return;
  const ThemeConfig& t = AppConfig.Theme;
  const int64_t gutter = GetGutterWidthPx(s);
  const int64_t column = std::max<int64_t>(32, 18 * G_CharWidth);
  // The inner maximum keeps one column even when the pane is narrower than that. These columns
  // have a fixed width and ignore scrolling, hidden columns and selection.
  const int64_t shown = std::max<int64_t>(1, std::max(column, width - gutter) / column);
  LayoutRowStart(s, line, y, width, line == 0 ? t.CsvHeaderBgColor : t.CsvRowBgColor, list);
  if (!G_ViewTabularSlots.csvSplitLine) return;
  const std::vector<std::u16string> fields = G_ViewTabularSlots.csvSplitLine(s, text);
  for (int64_t i = 0; i < int64_t(fields.size()) && i < shown; ++i) {
    const int64_t x = gutter + i * column;
    std::u16string shown = fields[size_t(i)];
    // A field of up to 17 characters is shown whole; a longer one keeps 14 and three dots, again
    // 17. This shown is the field's text, while the loop condition uses the outer count.
    if (shown.size() > 17) shown.replace(14, std::u16string::npos, u"...");
    list.Text(x + 4, y, std::move(shown), t.CsvTextColor);
    list.Line(x + column - 1, y, x + column - 1, y + Lh() - 1, t.CsvGridColor);
  }
}
