// The record grid: the rows of one table source painted as a table on a canvas gadget (a header
// with names and sort arrows, a gutter with row numbers and staged-edit markers, striped rows,
// the current row and cell, hover, column widths dragged in the header), with the keys, the
// mouse and an in-place cell editor that stages its text in the source; a row's staged edits are
// committed whenever the cursor leaves it.
//
// The grid holds no row data: rows, columns, widths, display texts, staged edits and the sort
// live in the table source, which the grid asks at every paint. Every change is followed by one
// whole repaint (RefreshGrid). Coordinates are canvas pixels; lengths are logical pixels (the
// runtime scales them for the display).
//
// Invariants:
//   1. HoverRow, HoverCol and HoverResizeCol are -1 or valid.
//   2. Editing is 1 exactly when EditGadget is a live string gadget whose event filter is the
//      grid's editor filter, its "DBB_GridContext" property pointing here.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

class DbbTableSource;

struct DbbGridColors {
  int HeaderBack, Background, OddRowBack, CurrentRowBack, CurrentCellBack, HoverBack, GridLine, CellText, HeaderText,
      RowNumberText;
};

// The fixed colours of the staged-edit marker and of a serial placeholder.
inline constexpr int kDbbGridDirtyColor = 240 | (170 << 8) | (40 << 16);
inline constexpr int kDbbGridPlaceholderColor = 128 | (128 << 8) | (128 << 16);
inline constexpr int kDbbGridDefaultColumnWidth = 120;
inline constexpr int kDbbGridMinDragWidth = 30;

struct DbbGridContext {
  int64_t Canvas = -1;
  int64_t Window = -1;
  DbbTableSource* Source = nullptr;
  int64_t TopRow = 0;
  int64_t FirstColumn = 0;  // display position of the leftmost painted column
  int64_t CurRow = 0;
  int64_t CurCol = 0;  // a column index of the source, not a display position
  int64_t AnchorRow = 0, AnchorCol = 0;
  int64_t HoverRow = -1, HoverCol = -1;  // HoverRow -1 with HoverCol set: that column's header
  int64_t HoverResizeCol = -1;
  // The order before the last header click: Esc while that sort's count still runs goes back to it.
  int64_t SortBeforeColumn = -1, SortBeforeDirection = 0;
  int64_t Resizing = 0;
  int64_t ResizeStartX = 0, ResizeStartWidth = 0, ResizeCol = -1;
  int64_t Editing = 0;
  int64_t EditRow = -1, EditCol = -1;
  int64_t EditGadget = -1;
  std::u16string EditOriginal;
  int64_t RowHeight = 24;
  int64_t Font = -1;
  int64_t GutterWidth = 50;
  void (*LeaveBackward)(DbbGridContext* grid) = nullptr;
  int64_t ReadOnly = 0;
  DbbGridColors Colors{};
};

// ---- lifecycle and painting (dbb_grid_view.cpp)
// Frames the grids painted (RefreshGrid calls that drew), for tests that check a step paints once.
inline int64_t G_GridFramesPainted = 0;
DbbGridContext* CreateGridContext(int64_t canvas, int64_t window, DbbTableSource* source);
// Closes an open editor without staging it, frees the font and the record. Null: nothing.
void FreeGridContext(DbbGridContext* grid);
// 1 when the grid or its canvas does not exist, else 0.
int RefreshGrid(DbbGridContext* grid);
// Closes an open editor without staging, stores the source, puts every position at 0, repaints.
void GridSetTableSource(DbbGridContext* grid, DbbTableSource* source);
// The text cut to the available width with "..." (a text that fits is returned whole), measured
// in the font selected for drawing.
std::u16string GridCutText(const std::u16string& text, int available);

// ---- geometry, scrolling, sizing and hover (dbb_grid_geometry.cpp)
int64_t GridVisibleRowCount(DbbGridContext* grid);
int64_t GridRowCount(DbbGridContext* grid);
int GridEnsureRowVisible(DbbGridContext* grid, int64_t row);
void GridEnsureColumnVisible(DbbGridContext* grid, int64_t column);
int64_t GridColumnAt(DbbGridContext* grid, int x);
int64_t GridResizeBoundaryAt(DbbGridContext* grid, int x, int canvasWidth);
int GridCellRect(DbbGridContext* grid, int64_t row, int64_t column, int* x, int* y, int* width, int* height);
int64_t GridColumnWidth(DbbGridContext* grid, int64_t column);
int GridBeginColumnResize(DbbGridContext* grid, int x, int canvasWidth);
void GridDragColumnResize(DbbGridContext* grid, int x);
void GridEndColumnResize(DbbGridContext* grid);
void GridUpdateHover(DbbGridContext* grid, int x, int y);
void GridRepositionEditor(DbbGridContext* grid);
int64_t GridGutterWidth(const DbbGridContext* grid);

// ---- input and the cell editor (dbb_grid_input.cpp, dbb_grid_editor.cpp)
// One canvas event of the runtime's types; a negative x or y reads the current event's mouse
// position. Key code, modifiers and wheel notches come from the current event.
int HandleGridEvent(DbbGridContext* grid, int64_t gadget, int eventType, int x, int y);
int GridBeginEdit(DbbGridContext* grid, int64_t row, int64_t column);
int GridCommitEdit(DbbGridContext* grid);
int GridCancelEdit(DbbGridContext* grid);
int GridCommitRow(DbbGridContext* grid);
int GridCopySelection(DbbGridContext* grid);
std::u16string GridSelectionText(DbbGridContext* grid, int64_t* rowCount);
// Esc on the grid: an open editor is cancelled; else the current row's staged edits are dropped
// (a pending new record disappears, the cursor moving up onto the last row). Repaints.
void GridRevertRow(DbbGridContext* grid);
// The editor's key handling (its gadget event filter calls this): true when the key was taken.
bool GridEditKey(DbbGridContext* grid, int keyCode, int modifiers);

}  // namespace Dbb
