// Laying out label sheets; see report_pagination.h.
#include <algorithm>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/layout/report_pagination.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

// Places one detail item per row into the cells of a label grid, opening a new page whenever the
// sheet is full. A running slot number counts cells in fill order; the first page begins at the
// start cell, later ones at slot 0. A negative override selects the grid's own start cell, and a
// start beyond the sheet fails with the pages already cleared.
int64_t PaginateLabelSheet(const ReportDefinition* definition, int64_t rowCount, ReportRowValueFn, void*,
                           ReportPageSet* pages, int64_t startCellOverride) {
  if (!definition || !pages) return 0;
  ClearReportPages(pages);
  const ReportLabelGrid& grid = definition->label_grid;
  const ReportPageSetup& page = definition->page_setup;
  if (grid.columns < 1 || grid.rows < 1 || !(grid.cell_width > 0) || !(grid.cell_height > 0) ||
      !(page.width > 0) || !(page.height > 0))
    return 0;
  const int64_t capacity = LabelGridCapacity(grid);
  int64_t start = startCellOverride >= 0 ? startCellOverride : grid.start_cell_index;
  if (start < 0) start = 0;
  if (start >= capacity) return 0;
  const bool topToBottom = AsciiLowerCopy(TrimBlanks(grid.fill_order)) == u"top_to_bottom";
  const double pitchX = grid.cell_width + grid.gutter_x;
  const double pitchY = grid.cell_height + grid.gutter_y;
  const double usedHeight = page.height - page.margin_top;

  pages->pages.emplace_back().page_number = 1;
  int64_t slot = start;
  for (int64_t r = 0; r < rowCount; ++r) {
    // Tested before placing, so a last sheet that is exactly full gets no empty one after it.
    if (slot >= capacity) {
      pages->pages.back().used_height = usedHeight;
      const int64_t next = pages->pages.back().page_number + 1;
      pages->pages.emplace_back().page_number = next;
      slot = 0;
    }
    // With 3 columns and 10 rows, slot 12 is column 1, row 2 when filling downwards, and column 0,
    // row 4 when filling across.
    const int64_t column = topToBottom ? slot / grid.rows : slot % grid.columns;
    const int64_t gridRow = topToBottom ? slot % grid.rows : slot / grid.columns;
    AddReportPageItem(&pages->pages.back(), kBandDetail, ReportBandKindName(kBandDetail), -1, u"", r,
                      double(column) * pitchX + page.margin_left, double(gridRow) * pitchY + page.margin_top,
                      grid.cell_width, grid.cell_height, 0, &definition->detail_band);
    ++slot;
  }
  pages->pages.back().used_height = usedHeight;
  pages->page_count = pages->pages.back().page_number;
  pages->total_rows = rowCount;
  return 1;
}

}  // namespace Dbb
