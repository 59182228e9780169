// The grid's mouse and keys on its canvas; see dbb_grid.h. Left and Right stay in the row; every
// move to another row commits the row first and stays put when that fails.
#include <algorithm>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"

namespace Dbb {

namespace {

void CycleSort(DbbGridContext* g, int64_t c) {
  DbbTableSource* s = g->Source;
  g->SortBeforeColumn = DbbTableSource_SortColumn(s);
  g->SortBeforeDirection = DbbTableSource_SortDirection(s);
  if (c != DbbTableSource_SortColumn(s)) {
    DbbTableSource_SortByColumn(s, c, 1);
  } else {
    switch (DbbTableSource_SortDirection(s)) {
      case 1: DbbTableSource_SortByColumn(s, c, 2); break;
      case 2: DbbTableSource_SortByColumn(s, -1, 0); break;
      default: DbbTableSource_SortByColumn(s, c, 1); break;
    }
  }
  RefreshGrid(g);
}

void LeftDown(DbbGridContext* g, int x, int y, int* result) {
  if (y < g->RowHeight) {
    if ((*result = GridBeginColumnResize(g, x, Ui::GadgetWidth(int(g->Canvas)))) != 0) return;
    const int64_t c = GridColumnAt(g, x);
    if (c >= 0 && g->Source) CycleSort(g, c);
    return;
  }
  if (!g->Source) return;
  const int64_t row = g->TopRow + (y - g->RowHeight) / g->RowHeight;
  const int64_t c = GridColumnAt(g, x);
  if (row < 0 || row >= GridRowCount(g) || c < 0) return;
  GridCommitEdit(g);
  if (row != g->CurRow && !GridCommitRow(g)) return;
  g->CurRow = g->AnchorRow = row;
  g->CurCol = g->AnchorCol = c;
  RefreshGrid(g);
}

// Moves the cursor to another row once the current row is committed.
void MoveToRow(DbbGridContext* g, int64_t row) {
  if (!GridCommitRow(g)) return;
  g->CurRow = g->AnchorRow = row;
  GridEnsureRowVisible(g, row);
}

void MoveToColumn(DbbGridContext* g, int64_t c) {
  if (c < 0) return;
  g->CurCol = g->AnchorCol = c;
  GridEnsureColumnVisible(g, c);
}

void KeyDown(DbbGridContext* g, int key, int modifiers) {
  const int64_t rows = GridRowCount(g);
  switch (key) {
    case Ui::VK_Tab:
      if ((modifiers & Ui::ModShift) && g->CurRow < 1 && g->CurCol < 1 && g->LeaveBackward) g->LeaveBackward(g);
      return;
    case Ui::VK_F1 + 1: GridBeginEdit(g, g->CurRow, g->CurCol); return;  // F2
    case Ui::VK_Escape:
      // A sort still being built is given up: the order before the click comes back.
      if (DbbTableSource_IsCounting(g->Source) && DbbTableSource_SortDirection(g->Source) != 0 && !g->Editing) {
        DbbTableSource_SortByColumn(g->Source, g->SortBeforeColumn, g->SortBeforeDirection);
        g->SortBeforeColumn = -1;
        g->SortBeforeDirection = 0;
        RefreshGrid(g);
        return;
      }
      GridRevertRow(g);
      return;
    case Ui::VK_Return:
      if (modifiers & Ui::ModCtrl) {
        GridCommitEdit(g);
        GridCommitRow(g);
        RefreshGrid(g);
      } else if (g->Editing) {
        GridCommitEdit(g);
      } else {
        GridBeginEdit(g, g->CurRow, g->CurCol);
      }
      return;
    case Ui::VK_Up:
      if (g->CurRow >= 1) MoveToRow(g, g->CurRow - 1);
      return;
    case Ui::VK_Down:
      if (g->CurRow + 1 < rows) MoveToRow(g, g->CurRow + 1);
      return;
    case Ui::VK_Left: MoveToColumn(g, DbbTableSource_PrevVisibleColumn(g->Source, g->CurCol)); return;
    case Ui::VK_Right: MoveToColumn(g, DbbTableSource_NextVisibleColumn(g->Source, g->CurCol)); return;
    case Ui::VK_Prior: MoveToRow(g, std::max<int64_t>(g->CurRow - GridVisibleRowCount(g), 0)); return;
    case Ui::VK_Next:
      MoveToRow(g, std::max<int64_t>(std::min(g->CurRow + GridVisibleRowCount(g), rows - 1), 0));
      return;
    case 'C':
      if (modifiers & Ui::ModCtrl) GridCopySelection(g);
      return;
    default: return;
  }
}

}  // namespace

void GridRevertRow(DbbGridContext* grid) {
  if (!grid) return;
  if (grid->Editing) {
    GridCancelEdit(grid);
    return;
  }
  if (DbbTableSource_IsRowDirty(grid->Source, grid->CurRow)) DbbTableSource_DiscardRow(grid->Source, grid->CurRow);
  if (grid->CurRow >= GridRowCount(grid)) grid->CurRow = grid->AnchorRow = std::max<int64_t>(GridRowCount(grid) - 1, 0);
  RefreshGrid(grid);
}

int HandleGridEvent(DbbGridContext* grid, int64_t, int eventType, int x, int y) {
  if (!grid) return 0;
  const Ui::UiEvent& e = Ui::CurrentEvent();
  if (x < 0) x = e.mouseX;
  if (y < 0) y = e.mouseY;
  int result = 0;
  switch (eventType) {
    case Ui::TypeMouseMove:
      if (grid->Resizing)
        GridDragColumnResize(grid, x);
      else
        GridUpdateHover(grid, x, y);
      break;
    case Ui::TypeLeftButtonDown: LeftDown(grid, x, y, &result); break;
    case Ui::TypeLeftButtonUp:
      if (grid->Resizing) GridEndColumnResize(grid);
      break;
    case Ui::TypeLeftDoubleClick:
      if (y >= grid->RowHeight) GridBeginEdit(grid, grid->CurRow, grid->CurCol);
      break;
    case Ui::TypeMouseWheel: {
      const int d = e.wheelNotches;
      if (d == 0) break;
      const int64_t limit = std::max<int64_t>(GridRowCount(grid) - GridVisibleRowCount(grid), 0);
      grid->TopRow = std::clamp<int64_t>(grid->TopRow - 3 * int64_t(d), 0, limit);
      GridRepositionEditor(grid);
      RefreshGrid(grid);
      break;
    }
    case Ui::TypeKeyDown: KeyDown(grid, e.keyCode, e.modifiers); break;
    default: break;
  }
  return result;
}

}  // namespace Dbb
