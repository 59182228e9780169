// The Tab key on the editor canvas; see tab_key.h.
#include "view/editing/tab_key.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_visibility.h"
#include "view/rows/display_rows.h"
#include "view/carets/selections.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_slots.h"
#include "view/state/caret_state.h"

namespace {

// The cell cursor one visible column on (back with shift), wrapping to the row after (before).
void MoveGridCellByTab(EditorSession* s, bool shift) {
  TableState& t = TableModeOf(s);
  const std::vector<int64_t>& shown = t.CsvVisibleColumns;
  // Without a visible list the count falls back to the widest row seen so far, and at least 1, so
  // the clamp below has a valid upper bound.
  const int64_t columns = shown.empty() ? std::max<int64_t>(1, t.CsvGridColumnCount) : int64_t(shown.size());
  const int64_t rows = std::max<int64_t>(1, GetDisplayLineCount(s, 0));
  int64_t row = t.CsvCursorRow;
  int64_t position = std::clamp<int64_t>(t.CsvCursorColumn, 0, columns - 1);
  // With 3 columns, Tab at position 2 of row 4 goes to position 0 of row 5, and Shift+Tab there
  // goes back. At the very first or last cell no branch applies and the cursor stays.
  if (!shift) {
    if (position + 1 < columns) ++position;
    else if (row < rows - 1) {
      ++row;
      position = 0;
    }
  } else {
    if (position > 0) --position;
    else if (row > 0) {
      --row;
      position = columns - 1;
    }
  }
  // The text caret follows the cell row because the row layout draws its caret band and row number
  // colour from caretLine.
  t.CsvCursorRow = CaretOf(s).caretLine = row;
  CaretOf(s).caretColumn = 0;
  t.CsvCursorColumn = position;
  SetCsvCellSelectionAnchor(s, row, position);
  EnsureCaretVisible(s);
  ShellUpdateStatusBar();
  RefreshActiveEditor();
}

}  // namespace

int HandleTabKey(int shift) {
  EditorSession* s = GetSessionOrActive(nullptr);
  // Tested before the text branch, so an active grid takes both directions and no tab is typed.
  if (s && IsCsvGridActive(s)) {
    MoveGridCellByTab(s, shift != 0);
    return 1;
  }
  if (!shift) {
    InsertConfiguredTab();
  } else if (s && G_ViewSearchSlots.dedentSelection) {
    G_ViewSearchSlots.dedentSelection(s);
  }
  return 1;
}
