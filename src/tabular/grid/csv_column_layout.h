// The column model of a table: how many columns there are, the column order and the visible
// columns derived from it, hidden columns, and moving a column. Data columns are field indexes;
// display positions index CsvVisibleColumns (hidden columns have none). Widths and the
// display <-> data mapping are the view's (view/grid/grid_columns.h). GUI thread only.
#pragma once

#include <cstdint>

struct EditorSession;

inline constexpr char16_t kCsvCannotHideAll[] = u"Cannot hide all columns.";

int64_t GetCsvColumnCountAtLeastOne(EditorSession* session);
int64_t GetCsvGridColumnCount(EditorSession* session);
namespace Tabular {
// The columns of the order (the header's count while it is unset) minus the hidden ones, >= 1.
int64_t GetVisibleCsvColumnCount(EditorSession* session);
}  // namespace Tabular
// The data column shown right of the given one, -1 when it is last or not shown.
int64_t NextVisibleCsvColumn(EditorSession* session, int64_t dataColumn);
// The nearest column at or beyond `column` in the direction that is not hidden, or -1; a
// negative limit means the grid's column count + 4096.
int64_t FindVisibleCsvColumn(EditorSession* session, int64_t column, int64_t direction, int64_t limit);
int IsCsvColumnHidden(EditorSession* session, int64_t dataColumn);
int CsvHiddenColumnsHas(EditorSession* session, int64_t dataColumn);
void ClearHiddenCsvColumns(EditorSession* session);
// Hides or shows one column (never the last visible one) and keeps cursor, anchor and scroll
// inside the visible range.
void SetCsvColumnHidden(EditorSession* session, int64_t dataColumn, int hide);
// The commands' entry: hiding the last visible column says "Cannot hide all columns.".
void HideCsvColumn(EditorSession* session, int64_t dataColumn, int hide);
void RebuildCsvVisibleColumns(EditorSession* session);
// No hidden columns, the identity order over the header's columns (widths stay).
void ResetCsvColumnLayout(EditorSession* session);
// Moves display position `from` before the column at `to` (to may be one past the end); 1 when
// nothing moved, 0 after a move.
int MoveCsvColumn(EditorSession* session, int64_t from, int64_t to);
