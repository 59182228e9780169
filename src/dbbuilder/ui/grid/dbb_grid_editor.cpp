// The grid's in-place cell editor, the row commit and the copied selection; see dbb_grid.h.
//
// The editor is a string gadget laid over the cell. Its event filter takes Tab, Shift+Tab, Enter,
// Ctrl+Enter and Esc before the field sees them (so Tab never moves the focus out of the grid);
// every other key goes on to the field. The filter may free its own gadget and open the next
// editor: it reads the grid, never the gadget, after that point.
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/grid/dbb_grid_layout.h"
#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"

namespace Dbb {

namespace {

constexpr char kGridProperty[] = "DBB_GridContext";

// The editor's text, or nothing when its gadget is gone; the gadget is freed either way.
bool TakeEditor(DbbGridContext* g, std::u16string* text) {
  const int gadget = int(g->EditGadget);
  bool has = false;
  if (Ui::IsGadget(gadget)) {
    if (text) *text = Ui::GetGadgetText(gadget);
    has = true;
    Ui::SetGadgetEventFilter(gadget, {});
    Ui::RemoveGadgetProperty(gadget, kGridProperty);
    Ui::FreeGadget(gadget);
  }
  g->EditGadget = -1;
  g->Editing = 0;
  return has;
}

void FocusCanvas(DbbGridContext* g) {
  if (Ui::IsGadget(int(g->Canvas))) Ui::SetActiveGadget(int(g->Canvas));
}

// Tab's move to the next editable place: the next visible column, else the next row's first.
void TabForward(DbbGridContext* g) {
  DbbTableSource* s = g->Source;
  const int64_t c = DbbTableSource_NextVisibleColumn(s, g->CurCol);
  if (c >= 0) {
    g->CurCol = g->AnchorCol = c;
    GridEnsureColumnVisible(g, c);
    GridBeginEdit(g, g->CurRow, c);
    return;
  }
  if (GridCommitRow(g) && g->CurRow + 1 < GridRowCount(g)) {
    g->CurRow = g->AnchorRow = g->CurRow + 1;
    g->CurCol = g->AnchorCol = DbbTableSource_NextVisibleColumn(s, -1);
    GridEnsureColumnVisible(g, g->CurCol);
    GridEnsureRowVisible(g, g->CurRow);
    GridBeginEdit(g, g->CurRow, g->CurCol);
  }
}

// Enter's move: the same column of the next row once this row is committed; on the last row the
// editor stays closed.
void EnterDown(DbbGridContext* g) {
  if (!GridCommitRow(g) || g->CurRow + 1 >= GridRowCount(g)) {
    RefreshGrid(g);
    return;
  }
  g->CurRow = g->AnchorRow = g->CurRow + 1;
  g->AnchorCol = g->CurCol;
  GridEnsureRowVisible(g, g->CurRow);
  GridBeginEdit(g, g->CurRow, g->CurCol);
}

void TabBackward(DbbGridContext* g) {
  const int64_t c = DbbTableSource_PrevVisibleColumn(g->Source, g->CurCol);
  if (c >= 0) {
    g->CurCol = g->AnchorCol = c;
    GridEnsureColumnVisible(g, c);
    GridBeginEdit(g, g->CurRow, c);
  } else if (g->CurRow < 1 && g->LeaveBackward) {
    g->LeaveBackward(g);
  }
}

}  // namespace

void GridCloseEditor(DbbGridContext* grid) {
  if (grid && grid->Editing) TakeEditor(grid, nullptr);
}

bool GridEditKey(DbbGridContext* grid, int keyCode, int modifiers) {
  if (!grid) return false;
  switch (keyCode) {
    case Ui::VK_Tab:
      GridCommitEdit(grid);
      if (modifiers & Ui::ModShift)
        TabBackward(grid);
      else
        TabForward(grid);
      return true;
    case Ui::VK_Return:
      GridCommitEdit(grid);
      if (modifiers & Ui::ModCtrl) {
        GridCommitRow(grid);
        RefreshGrid(grid);
      } else {
        EnterDown(grid);
      }
      return true;
    case Ui::VK_Escape:
      GridCancelEdit(grid);
      return true;
    default:
      return false;
  }
}

int GridBeginEdit(DbbGridContext* grid, int64_t row, int64_t column) {
  if (!grid || !grid->Source || grid->ReadOnly) return 1;
  if (grid->Editing) GridCommitEdit(grid);
  int x = 0, y = 0, w = 0, h = 0;
  if (!DbbTableSource_IsCellEditable(grid->Source, row, column) || !GridCellRect(grid, row, column, &x, &y, &w, &h))
    return 0;
  const std::u16string text = DbbTableSource_CellValue(grid->Source, row, column);
  const int gadget = Ui::StringGadget(-1, Ui::Place{int(grid->Window), -1, 0, 0, w, h}, text);
  if (gadget < 0) return 0;
  grid->Editing = 1;
  grid->EditRow = row;
  grid->EditCol = column;
  grid->EditOriginal = text;
  grid->EditGadget = gadget;
  GridRepositionEditor(grid);
  if (grid->Font >= 0) Ui::SetGadgetFont(gadget, int(grid->Font));
  Ui::SetGadgetProperty(gadget, kGridProperty, reinterpret_cast<intptr_t>(grid));
  Ui::SetGadgetEventFilter(gadget, [gadget](const Ui::UiEvent& e) {
    auto* g = reinterpret_cast<DbbGridContext*>(Ui::GetGadgetProperty(gadget, kGridProperty));
    if (!g) return false;
    if (e.type == Ui::TypeFocus) {
      Ui::GadgetEditRequest(gadget, Ui::EditRequest_SelectAll);  // once the focus has arrived
      return false;
    }
    return e.type == Ui::TypeKeyDown && GridEditKey(g, e.keyCode, e.modifiers);
  });
  Ui::SetActiveGadget(gadget);
  Ui::GadgetEditRequest(gadget, Ui::EditRequest_SelectAll);
  RefreshGrid(grid);
  return 0;
}

int GridCommitEdit(DbbGridContext* grid) {
  if (!grid || !grid->Editing) return 1;
  std::u16string text;
  const bool has = TakeEditor(grid, &text);
  if (has && text != grid->EditOriginal) {
    std::u16string message;  // a refused value surfaces when the row is committed
    DbbTableSource_SetCell(grid->Source, grid->EditRow, grid->EditCol, text, &message);
  }
  FocusCanvas(grid);
  RefreshGrid(grid);
  return 0;
}

int GridCancelEdit(DbbGridContext* grid) {
  if (!grid || !grid->Editing) return 1;
  TakeEditor(grid, nullptr);
  FocusCanvas(grid);
  RefreshGrid(grid);
  return 0;
}

int GridCommitRow(DbbGridContext* grid) {
  if (!grid || !grid->Source || !DbbTableSource_IsRowDirty(grid->Source, grid->CurRow)) return 1;
  std::u16string error;
  if (DbbTableSource_Commit(grid->Source, grid->CurRow, &error, 1, 0, grid->Window, 0)) return 1;
  const int64_t c = DbbTableSource_FirstErrorColumn(grid->Source, grid->CurRow);
  if (c >= 0) {
    grid->CurCol = grid->AnchorCol = c;
    GridEnsureColumnVisible(grid, c);
    GridBeginEdit(grid, grid->CurRow, c);
  }
  return 0;
}

std::u16string GridSelectionText(DbbGridContext* grid, int64_t* rowCount) {
  if (rowCount) *rowCount = 0;
  if (!grid || !grid->Source) return u"";
  if (rowCount) *rowCount = (grid->CurRow > grid->AnchorRow ? grid->CurRow - grid->AnchorRow
                                                             : grid->AnchorRow - grid->CurRow) + 1;
  DbbTableSource* s = grid->Source;
  int64_t from = -1, to = -1;
  for (int64_t p = 0, n = DbbTableSource_ColumnCount(s); p < n; ++p) {
    const int64_t c = DbbTableSource_ColumnAtDisplay(s, p);
    if (c == grid->AnchorCol) from = p;
    if (c == grid->CurCol) to = p;
  }
  if (from < 0 || to < 0) return u"";
  return DbbTableSource_RangeAsText(s, std::min(grid->AnchorRow, grid->CurRow), std::max(grid->AnchorRow, grid->CurRow),
                                    std::min(from, to), std::max(from, to), u"\t", u"\r\n");
}

int GridCopySelection(DbbGridContext* grid) {
  const std::u16string text = GridSelectionText(grid, nullptr);
  if (text.empty()) return 0;
  Ui::SetClipboardText(text);
  return 1;
}

}  // namespace Dbb
