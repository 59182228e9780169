// The grid's geometry, scrolling, column sizing and hover; see dbb_grid.h.
#include <algorithm>
#include <cstdlib>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/grid/dbb_grid_layout.h"
#include "platform/ui/gadgets/ui_gadgets.h"

namespace Dbb {

namespace {

int CanvasWidth(const DbbGridContext* g) { return Ui::GadgetWidth(int(g->Canvas)); }
int CanvasHeight(const DbbGridContext* g) { return Ui::GadgetHeight(int(g->Canvas)); }

void ClampTopRow(DbbGridContext* g) {
  const int64_t limit = std::max<int64_t>(GridRowCount(g) - GridVisibleRowCount(g), 0);
  g->TopRow = std::clamp<int64_t>(g->TopRow, 0, limit);
}

}  // namespace

int64_t GridGutterWidth(const DbbGridContext* grid) { return grid->GutterWidth < 1 ? 50 : grid->GutterWidth; }

int64_t GridVisibleRowCount(DbbGridContext* grid) {
  if (!grid || !Ui::IsGadget(int(grid->Canvas)) || grid->RowHeight < 1) return 1;
  return std::max<int64_t>((CanvasHeight(grid) - grid->RowHeight) / grid->RowHeight, 1);
}

int64_t GridRowCount(DbbGridContext* grid) { return grid ? DbbTableSource_ShownRowCount(grid->Source) : 0; }

int GridEnsureRowVisible(DbbGridContext* grid, int64_t row) {
  if (!grid || !grid->Source) return 1;
  const int64_t vis = GridVisibleRowCount(grid);
  if (row < grid->TopRow)
    grid->TopRow = row;
  else if (row >= grid->TopRow + vis)
    grid->TopRow = row - vis + 1;
  ClampTopRow(grid);
  GridRepositionEditor(grid);
  RefreshGrid(grid);
  return 0;
}

void GridEnsureColumnVisible(DbbGridContext* grid, int64_t column) {
  if (!grid || !grid->Source) return;
  DbbTableSource* s = grid->Source;
  const int64_t count = DbbTableSource_ColumnCount(s);
  int64_t d = -1;
  for (int64_t p = 0; p < count && d < 0; ++p)
    if (DbbTableSource_ColumnAtDisplay(s, p) == column) d = p;
  if (d < 0) return;
  if (d < grid->FirstColumn) {
    grid->FirstColumn = d;
  } else {
    const int64_t area = std::max<int64_t>(CanvasWidth(grid) - GridGutterWidth(grid), 1);
    DbbColumn info;
    auto widthAt = [&](int64_t p) -> int64_t {
      if (!DbbTableSource_GetColumn(s, DbbTableSource_ColumnAtDisplay(s, p), &info) || info.Hidden) return 0;
      return info.Width >= 1 ? info.Width : kDbbGridDefaultColumnWidth;
    };
    int64_t sum = 0;
    for (int64_t p = grid->FirstColumn; p <= d; ++p) sum += widthAt(p);
    while (sum > area && grid->FirstColumn < d) {
      sum -= widthAt(grid->FirstColumn);
      ++grid->FirstColumn;
    }
  }
  GridRepositionEditor(grid);
  RefreshGrid(grid);
}

int64_t GridColumnAt(DbbGridContext* grid, int x) {
  if (!grid || !grid->Source || x <= GridGutterWidth(grid)) return -1;
  int64_t x0 = GridGutterWidth(grid);
  for (const GridColumnSlot& c : GridVisibleColumns(grid)) {
    if (x0 <= x && x < x0 + c.width) return c.index;
    x0 += c.width;
  }
  return -1;
}

int64_t GridResizeBoundaryAt(DbbGridContext* grid, int x, int canvasWidth) {
  if (!grid || !grid->Source || x <= GridGutterWidth(grid)) return -1;
  int64_t x0 = GridGutterWidth(grid);
  for (const GridColumnSlot& c : GridVisibleColumns(grid)) {
    x0 += c.width;
    if (std::llabs(x - x0) <= 3) return c.index;
    if (x0 >= canvasWidth) break;
  }
  return -1;
}

int GridCellRect(DbbGridContext* grid, int64_t row, int64_t column, int* x, int* y, int* width, int* height) {
  if (!grid || !grid->Source || !Ui::IsGadget(int(grid->Canvas))) return 0;
  const int64_t k = row - grid->TopRow;
  if (k < 0) return 0;
  const int64_t top = grid->RowHeight + k * grid->RowHeight;
  if (top >= CanvasHeight(grid)) return 0;
  const int canvasWidth = CanvasWidth(grid);
  int64_t x0 = GridGutterWidth(grid);
  for (const GridColumnSlot& c : GridVisibleColumns(grid)) {
    if (x0 >= canvasWidth) break;
    if (c.index == column) {
      const int64_t w = std::min<int64_t>(c.width, canvasWidth - x0);
      if (w < 1) return 0;
      if (x) *x = int(x0);
      if (y) *y = int(top);
      if (width) *width = int(w);
      if (height) *height = int(grid->RowHeight);
      return 1;
    }
    x0 += c.width;
  }
  return 0;
}

int64_t GridColumnWidth(DbbGridContext* grid, int64_t column) {
  DbbColumn info;
  if (!grid || !DbbTableSource_GetColumn(grid->Source, column, &info) || info.Width < 1)
    return kDbbGridDefaultColumnWidth;
  return info.Width;
}

int GridBeginColumnResize(DbbGridContext* grid, int x, int canvasWidth) {
  const int64_t c = GridResizeBoundaryAt(grid, x, canvasWidth);
  if (c < 0) return 0;
  grid->Resizing = 1;
  grid->ResizeStartX = x;
  grid->ResizeCol = c;
  grid->ResizeStartWidth = GridColumnWidth(grid, c);
  return 1;
}

void GridDragColumnResize(DbbGridContext* grid, int x) {
  if (!grid || !grid->Resizing) return;
  const int64_t width = std::max<int64_t>(grid->ResizeStartWidth + (x - grid->ResizeStartX), kDbbGridMinDragWidth);
  DbbTableSource_SetColumnWidth(grid->Source, grid->ResizeCol, width);
  RefreshGrid(grid);
}

void GridEndColumnResize(DbbGridContext* grid) {
  if (!grid) return;
  grid->Resizing = 0;
  RefreshGrid(grid);
}

void GridUpdateHover(DbbGridContext* grid, int x, int y) {
  if (!grid) return;
  int64_t row = -1, column = -1, resize = -1;
  if (y < grid->RowHeight) {
    resize = GridResizeBoundaryAt(grid, x, CanvasWidth(grid));
    if (resize < 0) column = GridColumnAt(grid, x);
  } else {
    row = grid->TopRow + (y - grid->RowHeight) / grid->RowHeight;
    if (row >= 0 && row < GridRowCount(grid))
      column = GridColumnAt(grid, x);
    else
      row = -1;
  }
  if (row == grid->HoverRow && column == grid->HoverCol && resize == grid->HoverResizeCol) return;
  grid->HoverRow = row;
  grid->HoverCol = column;
  grid->HoverResizeCol = resize;
  RefreshGrid(grid);
}

void GridRepositionEditor(DbbGridContext* grid) {
  if (!grid || !grid->Editing || !Ui::IsGadget(int(grid->EditGadget))) return;
  int x = 0, y = 0, w = 0, h = 0;
  if (!GridCellRect(grid, grid->EditRow, grid->EditCol, &x, &y, &w, &h)) {
    GridCommitEdit(grid);  // scrolled out of view: the typed text is staged
    return;
  }
  // The canvas's place in the window's client area, through the containers it sits in.
  int ox = 0, oy = 0;
  for (int g = int(grid->Canvas); g >= 0; g = Ui::GadgetParent(g)) {
    ox += Ui::GadgetX(g);
    oy += Ui::GadgetY(g);
  }
  Ui::ResizeGadget(int(grid->EditGadget), ox + x, oy + y, w, h);
}

}  // namespace Dbb
