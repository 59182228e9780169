// What the grid's files share: the visible columns from the first painted one, as read from the
// source at one paint or one hit test, and the editor's closing without staging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/ui/grid/dbb_grid.h"

namespace Dbb {

struct GridColumnSlot {
  int64_t index;     // column index of the source
  int64_t position;  // display position
  int64_t width;     // at least 1 (the default width for a width below 1)
  std::u16string name;
  bool serial;       // auto-enter-on-create "serial"
};

// The non-hidden columns in display order from FirstColumn.
std::vector<GridColumnSlot> GridVisibleColumns(DbbGridContext* grid);
// Frees an open editor's gadget without reading its text; Editing 0. Nothing when none is open.
void GridCloseEditor(DbbGridContext* grid);

}  // namespace Dbb
