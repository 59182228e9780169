// The grid header's column menu; see csv_column_menu.h.
#include "shell/grid/csv_column_menu.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_menus.h"
#include "shell/window/control_numbers.h"
#include "tabular/fields/csv_fields.h"
#include "tabular/editor/grid/csv_grid_geometry.h"
#include "tabular/editor/grid/csv_table_mode.h"
#include "tabular/editor/sidecar/csv_sidecar.h"
#include "tabular/grid/csv_column_layout.h"
#include "view/grid/grid_columns.h"
#include "view/rows/split_panes.h"

namespace {

// Builds the header menu for the place pressed, shows it as a popup and applies the chosen item to
// the session's hidden columns. The menu record carries the pressed data column from building to
// applying, while a Show item carries its column in its own number. Display positions change as
// columns are hidden or reordered, so actions work on data columns.
std::u16string Decimal(int64_t v) {
  std::u16string out;
  for (const char c : std::to_string(v)) out += char16_t(c);
  return out;
}

// Trims spaces only. A blank or missing header cell gives a name counted from 1: data column 2
// becomes "Column 3".
std::u16string ColumnName(const std::vector<std::u16string>& header, int64_t column) {
  std::u16string name = column < int64_t(header.size()) ? header[size_t(column)] : std::u16string();
  const size_t a = name.find_first_not_of(u' '), b = name.find_last_not_of(u' ');
  name = a == std::u16string::npos ? std::u16string() : name.substr(a, b - a + 1);
  return name.empty() ? u"Column " + Decimal(column + 1) : name;
}

// The hidden data columns in the column order between the visible neighbours of a gap.
std::vector<int64_t> HiddenInGap(EditorSession* s, int64_t gap) {
  const TableState& t = TableModeOf(s);
  const std::vector<int64_t>& order = t.CsvColumnOrder;
  const int64_t shown = int64_t(t.CsvVisibleColumns.size());
  const auto at = [&](int64_t dataColumn) {
    return int64_t(std::find(order.begin(), order.end(), dataColumn) - order.begin());
  };
  // Gap g lies before visible column g; the first gap starts at the beginning of the order and the
  // last runs to its end. With order 0 1 2 3 and columns 1 and 2 hidden, gap 1 covers positions 1
  // up to 3 and yields both.
  const int64_t from = gap == 0 ? 0 : at(t.CsvVisibleColumns[size_t(gap - 1)]) + 1;
  const int64_t to = gap >= shown ? int64_t(order.size()) : at(t.CsvVisibleColumns[size_t(gap)]);
  std::vector<int64_t> hidden;
  for (int64_t p = from; p < to && p < int64_t(order.size()); ++p)
    if (t.CsvHiddenColumns.count(order[size_t(p)])) hidden.push_back(order[size_t(p)]);
  return hidden;
}

}  // namespace

CsvColumnMenu BuildCsvColumnMenu(EditorSession* s, int64_t x) {
  CsvColumnMenu menu;
  if (!s) return menu;
  std::vector<std::u16string> header;
  // The first line supplies the names; without lines the header stays empty and names fall back to
  // numbers.
  if (GetSessionLineCount(s) > 0) CsvSplitLineCopy(GetSessionLine(s, 0), GetSessionDelimiter(s), header);
  const auto show = [&](int64_t c) {
    menu.items.push_back({int(kCsvMenuShowFirst + c), u"Show: \"" + ColumnName(header, c) + u"\""});
  };
  // Tested before the column hit, because a press on a gap offers only the columns hidden there
  // and leaves menu.column at -1.
  menu.boundary = CsvHiddenColumnGapAt(s, x);
  if (menu.boundary >= 0) {
    for (const int64_t c : HiddenInGap(s, menu.boundary)) show(c);
    menu.items.push_back({0, {}});
    menu.items.push_back({kCsvMenuShowAll, u"Show all columns"});
    return menu;
  }
  const int64_t count = Tabular::GetVisibleCsvColumnCount(s);
  const int64_t position = std::clamp<int64_t>(Tabular::HitTestCsvColumn(s, x), 0, count - 1);
  // The hit is a position among the visible columns, but hiding is recorded by data column.
  menu.column = CsvDisplayToDataColumn(s, position);
  menu.items.push_back({kCsvMenuHideColumn, u"Hide column \"" + ColumnName(header, menu.column) + u"\""});
  if (TableModeOf(s).CsvHiddenColumns.empty()) return menu;
  menu.items.push_back({0, {}});
  for (const auto& [c, flag] : TableModeOf(s).CsvHiddenColumns) show(c);
  menu.items.push_back({0, {}});
  menu.items.push_back({kCsvMenuShowAll, u"Show all columns"});
  return menu;
}

void ApplyCsvColumnMenuChoice(EditorSession* s, const CsvColumnMenu& menu, int id) {
  if (!s || id <= 0) return;
  // The column test keeps a boundary menu, whose column is -1, from hiding anything. Otherwise an
  // id such as 3012 shows data column 3012 - 3010 = 2.
  if (id == kCsvMenuHideColumn && menu.column >= 0) HideCsvColumn(s, menu.column, 1);
  else if (id == kCsvMenuShowAll) ClearHiddenCsvColumns(s);
  else if (id >= kCsvMenuShowFirst) HideCsvColumn(s, id - kCsvMenuShowFirst, 0);
  else return;
  // The hidden set has changed by now, so the visible columns are rebuilt from it before the
  // sidecar is written and the session marked.
  RebuildCsvVisibleColumns(s);
  WriteCsvSidecar(s);
  MarkSessionChanged(s, 1);
}

void ShowCsvColumnMenu(EditorSession* s, int x, int y) {
  if (!s) return;
  // Kept while the popup is open, so the choice applies to the column that was pressed.
  const CsvColumnMenu menu = BuildCsvColumnMenu(s, x);
  const int popup = Ui::CreatePopupMenu();
  for (const CsvColumnMenuItem& item : menu.items) {
    if (item.id == 0) Ui::AddMenuSeparator(popup);
    else Ui::AddMenuItem(popup, item.id, item.text);
  }
  // The popup is placed in window coordinates, so the canvas position is added to the canvas
  // point.
  const int cx = x + (Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetX(Gadget_EditorCanvas) : 0);
  const int cy = y + (Ui::IsGadget(Gadget_EditorCanvas) ? Ui::GadgetY(Gadget_EditorCanvas) : 0);
  const int chosen = Ui::DisplayPopupMenu(popup, kMainWindow, cx, cy);
  Ui::FreeMenu(popup);
  ApplyCsvColumnMenuChoice(s, menu, chosen);
}
