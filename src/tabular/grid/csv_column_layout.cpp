// The column model; see csv_column_layout.h.
#include "tabular/grid/csv_column_layout.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "tabular/fields/csv_cells.h"

namespace {

// Maintains three linked pieces of session state: CsvColumnOrder holds every data column,
// CsvHiddenColumns marks the hidden ones, and CsvVisibleColumns is derived from both by
// RebuildCsvVisibleColumns. Hiding edits the marks, rebuilds the list and then clamps cursor,
// anchor and scroll, which are display positions. Moving goes the other way: it rearranges the
// visible list and then applies that to the order. ClearHiddenCsvColumns empties the marks alone,
// so the visible list is stale until a rebuild.
void ClampIntoVisible(EditorSession* s) {
  TableState& t = TableModeOf(s);
  const int64_t last = Tabular::GetVisibleCsvColumnCount(s) - 1;
  t.CsvCursorColumn = std::clamp<int64_t>(t.CsvCursorColumn, 0, last);
  t.CsvAnchorColumn = std::clamp<int64_t>(t.CsvAnchorColumn, 0, last);
  t.CsvScrollColumn = std::clamp<int64_t>(t.CsvScrollColumn, 0, last);
}

}  // namespace

int64_t GetCsvColumnCountAtLeastOne(EditorSession* s) {
  return s ? std::max<int64_t>(1, GetCsvColumnCount(s, 0)) : 1;
}

// Not a pure read: a stored count below 1 is raised to 1 in the session.
int64_t GetCsvGridColumnCount(EditorSession* s) {
  if (!s) return 1;
  if (TableModeOf(s).CsvGridColumnCount < 1) TableModeOf(s).CsvGridColumnCount = 1;
  return TableModeOf(s).CsvGridColumnCount;
}

int64_t Tabular::GetVisibleCsvColumnCount(EditorSession* s) {
  if (!s) return 1;
  const int64_t order = int64_t(TableModeOf(s).CsvColumnOrder.size());
  // An order of fewer than two entries counts as unset, the same test RebuildCsvVisibleColumns
  // uses before it fills the order.
  const int64_t columns = order >= 2 ? order : GetCsvColumnCountAtLeastOne(s);
  return std::max<int64_t>(1, columns - int64_t(TableModeOf(s).CsvHiddenColumns.size()));
}

int64_t NextVisibleCsvColumn(EditorSession* s, int64_t dataColumn) {
  if (!s) return -1;
  const std::vector<int64_t>& shown = TableModeOf(s).CsvVisibleColumns;
  const auto it = std::find(shown.begin(), shown.end(), dataColumn);
  // The end test must come first, since `it + 1` is valid only for an element that was found.
  if (it == shown.end() || it + 1 == shown.end()) return -1;
  return *(it + 1);
}

int64_t FindVisibleCsvColumn(EditorSession* s, int64_t column, int64_t direction, int64_t limit) {
  if (!s) return -1;
  if (limit < 0) limit = GetCsvGridColumnCount(s) + 4096;
  if (direction >= 0) {
    // A negative start is moved to column 0, and the limit itself is still examined.
    for (int64_t c = std::max<int64_t>(column, 0); c <= limit; ++c)
      if (!CsvHiddenColumnsHas(s, c)) return c;
    return -1;
  }
  // A start above the limit is pulled down to it; a negative start skips the loop and gives -1.
  for (int64_t c = std::min(column, limit); c >= 0; --c)
    if (!CsvHiddenColumnsHas(s, c)) return c;
  return -1;
}

int IsCsvColumnHidden(EditorSession* s, int64_t dataColumn) { return CsvHiddenColumnsHas(s, dataColumn); }

int CsvHiddenColumnsHas(EditorSession* s, int64_t dataColumn) {
  return s && dataColumn >= 0 && TableModeOf(s).CsvHiddenColumns.count(dataColumn) ? 1 : 0;
}

void ClearHiddenCsvColumns(EditorSession* s) {
  if (s) TableModeOf(s).CsvHiddenColumns.clear();
}

void SetCsvColumnHidden(EditorSession* s, int64_t dataColumn, int hide) {
  if (!s || dataColumn < 0) return;
  if (hide) {
    const int64_t limit = GetCsvGridColumnCount(s) + 4096;
    if (FindVisibleCsvColumn(s, dataColumn + 1, 1, limit) < 0 && FindVisibleCsvColumn(s, dataColumn - 1, -1, limit) < 0)
      return;
    TableModeOf(s).CsvHiddenColumns[dataColumn] = 1;
  } else {
    TableModeOf(s).CsvHiddenColumns.erase(dataColumn);
  }
  RebuildCsvVisibleColumns(s);
  // With five columns and the cursor at position 4, hiding one leaves positions 0 to 3, so the
  // cursor moves to 3.
  ClampIntoVisible(s);
}

void HideCsvColumn(EditorSession* s, int64_t dataColumn, int hide) {
  if (!s || dataColumn < 0) return;
  const bool hidden = CsvHiddenColumnsHas(s, dataColumn) != 0;
  if (hide) {
    // A repeated hide stops here, before the count check, so it neither shows the message nor
    // rebuilds.
    if (hidden) return;
    if (Tabular::GetVisibleCsvColumnCount(s) < 2) {
      Document_Core::ShowStatusText(kCsvCannotHideAll);
      return;
    }
    SetCsvColumnHidden(s, dataColumn, 1);
  } else if (hidden) {
    SetCsvColumnHidden(s, dataColumn, 0);
  }
}

void RebuildCsvVisibleColumns(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  // Only an unset order is filled with the identity, so a rebuild keeps earlier moves: order {2,
  // 0, 1} with column 0 hidden gives {2, 1}.
  if (t.CsvColumnOrder.size() < 2) {
    const int64_t n = GetCsvColumnCountAtLeastOne(s);
    t.CsvColumnOrder.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i) t.CsvColumnOrder[size_t(i)] = i;
  }
  t.CsvVisibleColumns.clear();
  for (const int64_t c : t.CsvColumnOrder)
    if (!t.CsvHiddenColumns.count(c)) t.CsvVisibleColumns.push_back(c);
  if (t.CsvVisibleColumns.empty()) t.CsvVisibleColumns.push_back(0);  // the grid always shows a column
}

void ResetCsvColumnLayout(EditorSession* s) {
  if (!s) return;
  TableState& t = TableModeOf(s);
  t.CsvHiddenColumns.clear();
  const int64_t n = GetCsvColumnCountAtLeastOne(s);
  // Assigned, not raised: this also lowers a count that wider rows had pushed up in
  // GetCsvRowFieldCount.
  t.CsvGridColumnCount = n;
  // The identity is written here because the rebuild below would keep an existing order of two or
  // more columns.
  t.CsvColumnOrder.resize(size_t(n));
  for (int64_t i = 0; i < n; ++i) t.CsvColumnOrder[size_t(i)] = i;
  RebuildCsvVisibleColumns(s);
}

int MoveCsvColumn(EditorSession* s, int64_t from, int64_t to) {
  if (!s) return 1;
  std::vector<int64_t>& shown = TableModeOf(s).CsvVisibleColumns;
  const int64_t n = int64_t(shown.size());
  // `to` names a gap between columns, and both from and from + 1 are the gaps beside the column
  // itself, so neither moves it.
  if (from < 0 || from >= n || to < 0 || to > n || to == from || to == from + 1) return 1;
  const int64_t c = shown[size_t(from)];
  if (from < to) {
    // From 0 to 3 in {A, B, C, D}: B and C shift left and A lands at index 2, giving {B, C, A, D}.
    std::copy(shown.begin() + from + 1, shown.begin() + to, shown.begin() + from);
    shown[size_t(to - 1)] = c;
  } else {
    // The ranges overlap and shift right, so the copy must run from the back. From 3 to 1 in {A,
    // B, C, D} gives {A, D, B, C}.
    std::copy_backward(shown.begin() + to, shown.begin() + from, shown.begin() + from + 1);
    shown[size_t(to)] = c;
  }
  // Up to here only the derived list has changed, and the next rebuild would refill it from
  // CsvColumnOrder.
  ApplyVisibleColumnOrder(s);
  MarkSessionChanged(s, 1);
  return 0;
}
