// The grid's record and its painting; see dbb_grid.h.
#include <new>
#include <vector>

#include "core/text/text_utf.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/grid/dbb_grid_layout.h"
#include "dbbuilder/ui/grid/fitting_text.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// The values fill DbbGridColors by position, so their order has to follow the field declarations.
constexpr DbbGridColors kColors{Ui::Rgb(40, 44, 52),   Ui::Rgb(30, 30, 30),   Ui::Rgb(35, 35, 35),
                                Ui::Rgb(45, 60, 85),   Ui::Rgb(60, 85, 120),  Ui::Rgb(50, 50, 50),
                                Ui::Rgb(65, 65, 65),   Ui::Rgb(225, 225, 225), Ui::Rgb(250, 250, 250),
                                Ui::Rgb(125, 125, 125)};

// Only A to Z are folded, so "Serial" and "SERIAL" match, while a kind with blanks around it does
// not.
bool IsSerial(const std::u16string& kind) {
  std::u16string lower = kind;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return lower == u"serial";
}

void DrawHeader(DbbGridContext* g, const std::vector<GridColumnSlot>& columns, int W) {
  const DbbGridColors& k = g->Colors;
  const int gutter = int(GridGutterWidth(g)), rh = int(g->RowHeight);
  Ui::Box(0, 0, gutter, rh, k.HeaderBack);
  Ui::LineXY(gutter - 1, 0, gutter - 1, rh - 1, k.GridLine);
  const int64_t sortColumn = DbbTableSource_SortColumn(g->Source);
  const int64_t direction = DbbTableSource_SortDirection(g->Source);
  int x = gutter;
  for (const GridColumnSlot& c : columns) {
    const int full = int(c.width);
    // A column reaching past the canvas is clipped: with W 300, x 250 and a width of 100, w is 50.
    // x still advances by the full 100, which ends the loop.
    const int w = x + full > W ? W - x : full;
    // A hover row below 0 together with a matching hover column means that the pointer is over the
    // heading itself.
    const int back = c.index == g->HoverCol && g->HoverRow < 0 ? k.HoverBack : k.HeaderBack;
    Ui::Box(x, 0, w, rh, back);
    const bool sorted = c.index == sortColumn && direction != 0;
    // Six pixels stay free on either side, and a sorted column gives up 22 more for its arrow: a
    // width of 100 leaves 66 for the name.
    const int available = w - 12 - (sorted ? 22 : 0);
    if (available > 0) Ui::DrawText(x + 6, 2, GridCutText(c.name, available), k.HeaderText);
    // Placed from the clipped width, so the arrow of a partly visible column stays on the canvas.
    if (sorted) Ui::DrawText(x + w - 20, 2, direction == 2 ? u" v" : u" ^", k.HeaderText);
    Ui::LineXY(x + full - 1, 0, x + full - 1, rh - 1, k.GridLine);
    x += full;
    if (x >= W) break;
  }
  Ui::LineXY(0, rh - 1, W, rh - 1, k.GridLine);
}

void DrawRow(DbbGridContext* g, const std::vector<GridColumnSlot>& columns, int64_t r, int y, int W, int64_t rows) {
  const DbbGridColors& k = g->Colors;
  const int gutter = int(GridGutterWidth(g)), rh = int(g->RowHeight);
  DbbTableSource* s = g->Source;
  Ui::Box(0, y, gutter, rh, k.HeaderBack);
  // The number is the row's place in the current order, counted from 1, and not its rowid.
  const std::u16string number = Utf8ToUtf16(std::to_string(r + 1));
  if (DbbTableSource_IsRowDirty(s, r)) {
    Ui::DrawText(4, y + 2, u"* " + number, kDbbGridDirtyColor);
    Ui::Box(gutter - 4, y, 4, rh, kDbbGridDirtyColor);
  } else {
    Ui::DrawText(5, y + 2, number, k.RowNumberText);
  }
  // Drawn after the dirty strip, whose last pixel column it shares, so the gutter's line stays
  // unbroken.
  Ui::LineXY(gutter - 1, y, gutter - 1, y + rh - 1, k.GridLine);
  const int rowBack = r == g->CurRow ? k.CurrentRowBack : (r & 1) ? k.OddRowBack : k.Background;
  Ui::Box(gutter, y, W - gutter, rh, rowBack);
  // A row is new when it has no rowid yet (-1), or when it is the last row while the source
  // reports a new row pending.
  const bool newRecord =
      DbbTableSource_RowIdAt(s, r) == -1 || (DbbTableSource_IsNewRowPending(s) && r == rows - 1);
  int x = gutter;
  for (const GridColumnSlot& c : columns) {
    const int full = int(c.width);
    const int w = x + full > W ? W - x : full;
    // The current cell wins over the hovered one. The fill is inset by a pixel so that the row's
    // colour frames it.
    if (r == g->CurRow && c.index == g->CurCol)
      Ui::Box(x + 1, y + 1, w - 2, rh - 2, k.CurrentCellBack);
    else if (r == g->HoverRow && c.index == g->HoverCol)
      Ui::Box(x + 1, y + 1, w - 2, rh - 2, k.HoverBack);
    // The cell under the open editor gets no text here; the editor's gadget shows it.
    if (!(g->Editing && r == g->EditRow && c.index == g->EditCol)) {
      std::u16string text = DbbTableSource_CellText(s, r, c.index);
      bool placeholder = false;
      // An empty serial cell of a new record previews its number in the placeholder colour;
      // nothing is stored in the cell by this painting code.
      if (text.empty() && newRecord && c.serial) {
        text = DbbTableSource_SerialPreview(s, c.index);
        placeholder = true;
      }
      const int available = w - 12;
      if (!text.empty() && available >= 1)
        Ui::DrawText(x + 6, y + 2, GridCutText(text, available), placeholder ? kDbbGridPlaceholderColor : k.CellText);
    }
    Ui::LineXY(x + full - 1, y, x + full - 1, y + rh - 1, k.GridLine);
    x += full;
    if (x >= W) break;
  }
  Ui::LineXY(0, y + rh - 1, W, y + rh - 1, k.GridLine);
}

}  // namespace

// Not limited to the canvas width: the painting loops stop at the right edge themselves. Without a
// grid or source the list is empty.
std::vector<GridColumnSlot> GridVisibleColumns(DbbGridContext* grid) {
  std::vector<GridColumnSlot> out;
  DbbTableSource* s = grid ? grid->Source : nullptr;
  if (!s) return out;
  const int64_t count = DbbTableSource_ColumnCount(s);
  DbbColumn column;
  // FirstColumn counts display positions, hidden columns included, so a hidden column at that
  // position just moves the start to the next visible one.
  for (int64_t p = std::max<int64_t>(grid->FirstColumn, 0); p < count; ++p) {
    const int64_t c = DbbTableSource_ColumnAtDisplay(s, p);
    if (!DbbTableSource_GetColumn(s, c, &column)) continue;
    if (column.Hidden) continue;
    out.push_back(GridColumnSlot{c, p, column.Width >= 1 ? column.Width : kDbbGridDefaultColumnWidth, column.Name,
                                 IsSerial(column.AutoEnterCreate)});
  }
  return out;
}

DbbGridContext* CreateGridContext(int64_t canvas, int64_t window, DbbTableSource* source) {
  DbbGridContext* g = new (std::nothrow) DbbGridContext;
  if (!g) return nullptr;
  g->Canvas = canvas;
  g->Window = window;
  g->Source = source;
  g->Colors = kColors;
  g->Font = Ui::LoadFont(Ui::Any, u"Consolas", 9, Ui::Font_Monospace);
  return g;
}

// The editor is closed while the record still exists. Source, canvas and window are not freed
// here.
void FreeGridContext(DbbGridContext* grid) {
  if (!grid) return;
  GridCloseEditor(grid);
  if (grid->Font >= 0 && Ui::IsFont(int(grid->Font))) Ui::FreeFont(int(grid->Font));
  delete grid;
}

std::u16string GridCutText(const std::u16string& text, int available) {
  if (Ui::TextFitsWithin(text, available) || FittingPrefixLength(text, u"", available) == text.size()) return text;
  // The prefix is measured with the dots attached, so their width comes out of the room for the
  // text.
  return text.substr(0, FittingPrefixLength(text, u"...", available)) + u"...";
}

// Returns 1 without a grid or canvas gadget, and 0 otherwise, even when drawing could not start.
// Once drawing has started, every exit has to pass StopDrawing.
int RefreshGrid(DbbGridContext* grid) {
  if (!grid || !Ui::IsGadget(int(grid->Canvas))) return 1;
  if (!Ui::StartDrawingCanvas(int(grid->Canvas))) return 0;
  ++G_GridFramesPainted;
  const int W = Ui::GadgetWidth(int(grid->Canvas)), H = Ui::GadgetHeight(int(grid->Canvas));
  Ui::Box(0, 0, W, H, grid->Colors.Background);
  // Selected before any text is cut, because the cutting measures in the font selected for
  // drawing.
  if (grid->Font >= 0) Ui::DrawingFont(int(grid->Font));
  if (!grid->Source) {
    Ui::DrawText(20, 20, u"No table selected.", grid->Colors.CellText);
    Ui::StopDrawing();
    return 0;
  }
  const std::vector<GridColumnSlot> columns = GridVisibleColumns(grid);
  DrawHeader(grid, columns, W);
  if (DbbTableSource_ColumnCount(grid->Source) == 0) {
    // A table the source refused (one whose rows have no rowid to find them by) says why.
    Ui::DrawText(20, int(grid->RowHeight) + 20, DbbTableSource_LastErrorText(grid->Source), grid->Colors.CellText);
    Ui::StopDrawing();
    return 0;
  }
  // While a count runs, only the top of a table in rowid order is known (a table just opened);
  // the rest is read once the count's event came, and until then the grid waits for nothing.
  const int64_t provisional = DbbTableSource_ProvisionalRowCount(grid->Source);
  if (provisional < 0 && DbbTableSource_IsCounting(grid->Source)) {
    const bool sorting = DbbTableSource_SortDirection(grid->Source) != 0;
    Ui::DrawText(20, int(grid->RowHeight) + 20,
                 sorting ? u"Sorting the records... (Esc gives the sort up)" : u"Counting the records...",
                 grid->Colors.CellText);
    Ui::StopDrawing();
    return 0;
  }
  const int64_t rows = GridRowCount(grid);
  const int64_t vis = GridVisibleRowCount(grid);
  // The page starts five rows early and asks for ten more than fit: TopRow 100 with 20 visible
  // rows asks for 30 from row 95. A provisional count skips this, as its rows are already known.
  if (provisional < 0) DbbTableSource_FetchPage(grid->Source, std::max<int64_t>(grid->TopRow - 5, 0), vis + 10);
  // One row more than fits is drawn, to fill a partly visible strip at the bottom. The first row
  // lies one row height down, below the heading.
  for (int64_t i = 0; i <= vis && grid->TopRow + i < rows; ++i)
    DrawRow(grid, columns, grid->TopRow + i, int(grid->RowHeight * (i + 1)), W, rows);
  Ui::StopDrawing();
  return 0;
}

void GridSetTableSource(DbbGridContext* grid, DbbTableSource* source) {
  if (!grid) return;
  // Closed before the source changes, so that no editor stays open over a cell of the previous
  // table.
  GridCloseEditor(grid);
  grid->Source = source;
  grid->TopRow = grid->FirstColumn = grid->CurRow = grid->CurCol = grid->AnchorRow = grid->AnchorCol = 0;
  // -1 stands for nothing hovered, since 0 is a real row and column.
  grid->HoverRow = grid->HoverCol = grid->HoverResizeCol = -1;
  RefreshGrid(grid);
}

}  // namespace Dbb
