// The print arithmetic: ranges and copies, fitting a sheet, actual size, and label cells in the
// printer's unprintable margin.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/print/print_layout.h"

namespace {

using namespace Dbb;

TEST(ClampPrintRange, TwelvePages) {
  struct Case {
    int64_t first, last, copies, ok, outFirst, outLast, outCopies;
  } cases[] = {
      {1, 0, 1, 1, 1, 12, 1},    {0, 0, 0, 1, 1, 12, 1},     {-3, 40, 5000, 1, 1, 12, 999},
      {5, 3, 2, 0, 5, 3, 0},     {13, 0, 1, 0, 13, 12, 0},   {12, 12, 999, 1, 12, 12, 999},
  };
  for (const Case& c : cases) {
    int64_t f = -9, l = -9, n = -9;
    EXPECT_EQ(ClampPrintRange(12, c.first, c.last, c.copies, &f, &l, &n), c.ok) << c.first << ".." << c.last;
    EXPECT_EQ(f, c.outFirst);
    EXPECT_EQ(l, c.outLast);
    EXPECT_EQ(n, c.outCopies);
  }
  int64_t f = -9, l = -9, n = -9;
  EXPECT_EQ(ClampPrintRange(0, 1, 0, 1, &f, &l, &n), 0);
  EXPECT_EQ(f + l + n, 0);
}

TEST(ComputePrintFit, FitsA4IntoTheLetterPrintableAreaAndNeverEnlarges) {
  double scale = 0, ox = 0, oy = 0;
  EXPECT_EQ(ComputePrintFit(595, 842, 576, 792, kScaleFit, &scale, &ox, &oy), 1);
  EXPECT_DOUBLE_EQ(scale, 792.0 / 842.0);
  EXPECT_DOUBLE_EQ(ox, (576 - 595 * scale) / 2);
  EXPECT_DOUBLE_EQ(oy, 0);
  EXPECT_EQ(ComputePrintFit(200, 100, 576, 792, kScaleFit, &scale, &ox, &oy), 1);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(ox, 188);
  EXPECT_EQ(oy, 346);
  EXPECT_EQ(ComputePrintFit(595, 842, 576, 792, kScaleActualSize, &scale, &ox, &oy), 1);
  EXPECT_EQ(scale + ox + oy, 1);
  EXPECT_EQ(ComputePrintFit(0, 842, 576, 792, kScaleFit, &scale, &ox, &oy), 0);
  EXPECT_EQ(scale, 1);
}

TEST(PrintPageOrigin, ActualSizeMovesBackByTheHardwareOffsets) {
  double x = 0, y = 0, s = 0;
  EXPECT_EQ(PrintPageOrigin(kScaleActualSize, 0.5, 3, 4, 12.5, 14, &x, &y, &s), 1);
  EXPECT_EQ(x, -12.5);
  EXPECT_EQ(y, -14);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(PrintPageOrigin(kScaleFit, 0.5, 3, 4, 12.5, 14, &x, &y, &s), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(PrintPageOrigin(kScaleFit, 0.5, 3, 4, 12.5, 14, &x, nullptr, &s), 0);
}

ReportLabelGrid Grid(int64_t columns, int64_t rows) {
  ReportLabelGrid g;
  g.enabled = 1;
  g.columns = columns;
  g.rows = rows;
  g.cell_width = 180;
  g.cell_height = 72;
  g.gutter_x = 9;
  return g;
}

TEST(CheckLabelHardwareMargins, CountsTheCellsOutsideThePrintableArea) {
  // Column 0 starts left of the offset, rows 5..9 end below the printable bottom (414).
  const ReportLabelGrid grid = Grid(3, 10);
  LabelMarginCheck check;
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 10, 36, 12.5, 14, 612, 792, 560, 400, &check), 1);
  EXPECT_EQ(check.cells_outside, 20);
  EXPECT_EQ(check.total_cells, 30);
  EXPECT_EQ(Utf16ToUtf8(check.message),
            "Hardware margin warning: 20 of 30 label cells intersect the printer's unprintable margin (hardware "
            "offset: 12.50 pt X, 14.00 pt Y). Content in these cells may be clipped.");
  // Everything inside (within the thousandth-point tolerance), then no grid at all.
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 12.4995, 36, 12.5, 14, 612, 1000, 560, 0, &check), 0);
  EXPECT_TRUE(check.message.empty());
  EXPECT_EQ(CheckLabelHardwareMargins(nullptr, 0, 0, 0, 0, 612, 792, 0, 0, &check), 0);
  EXPECT_EQ(check.total_cells, 0);
}

TEST(CheckLabelHardwareMargins, AMillionByAMillionGridIsCountedByColumnsAndRows) {
  const ReportLabelGrid grid = Grid(1000000, 1000000);
  LabelMarginCheck check;
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 36, 36, 12, 12, 612, 792, 588, 768, &check), 1);
  EXPECT_EQ(check.total_cells, 1000000000000LL);
  // Three columns and ten rows fit: 36 + 189 * 2 + 180 <= 600 and 36 + 72 * 10 <= 780.
  EXPECT_EQ(check.cells_outside, 1000000000000LL - 3 * 10);
}

// A stored grid from elsewhere: 10^11 columns are counted from the printable area's edges, not
// cell by cell (which took minutes), and a product beyond 64 bits saturates.
TEST(CheckLabelHardwareMargins, AHostileGridIsCountedAtOnceAndSaturates) {
  ReportLabelGrid grid = Grid(100000000000LL, 10);
  grid.cell_width = 189;
  LabelMarginCheck check;
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 13.5, 36, 18, 18, 612, 792, 576, 756, &check), 1);
  EXPECT_EQ(check.total_cells, 1000000000000LL);
  EXPECT_EQ(check.cells_outside, 1000000000000LL - 10);  // only the second column is inside
  EXPECT_EQ(Utf16ToUtf8(check.message),
            "Hardware margin warning: 999999999990 of 1000000000000 label cells intersect the printer's unprintable "
            "margin (hardware offset: 18.00 pt X, 18.00 pt Y). Content in these cells may be clipped.");
  grid.rows = 100000000000LL;
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 13.5, 36, 18, 18, 612, 792, 576, 756, &check), 1);
  EXPECT_EQ(check.total_cells, INT64_MAX);
  // A grid the validator refuses is not checked.
  grid.cell_width = 0;
  EXPECT_EQ(CheckLabelHardwareMargins(&grid, 13.5, 36, 18, 18, 612, 792, 576, 756, &check), 0);
  EXPECT_EQ(check.total_cells, 0);
  EXPECT_TRUE(check.message.empty());
}

// The count from the edges agrees with looking at every cell, for pitches above, below and at
// zero and cells that end exactly on, or a thousandth of a point beyond, the printable edge.
TEST(CheckLabelHardwareMargins, CountingFromTheEdgesAgreesWithEveryCell) {
  struct Case {
    int64_t columns;
    double cell, gutter, margin;
  } cases[] = {{3, 189, 9, 13.5},  {40, 10, 0, 0},    {40, 10, 0.5, 18},  {25, 24, -4, 100}, {12, 20, -30, 500},
               {7, 50, -50, 100},  {9, 0.001, 0, 18}, {5, 562, 0, 18.001}, {5, 562, 0, 17.999}, {5, 100, 0, 594},
               {60, 9.6, 0.1, 17.9995}};
  const double offset = 18, printable = 576;
  for (const Case& c : cases) {
    ReportLabelGrid grid = Grid(c.columns, 1);
    grid.cell_width = c.cell;
    grid.gutter_x = c.gutter;
    grid.cell_height = 10;
    int64_t outside = 0;
    for (int64_t i = 0; i < c.columns; ++i) {
      const double left = (c.cell + c.gutter) * double(i) + c.margin;
      if (left - offset < -0.001 || offset + printable - (left + c.cell) < -0.001) ++outside;
    }
    LabelMarginCheck check;
    CheckLabelHardwareMargins(&grid, c.margin, 20, offset, 0, 612, 792, printable, 0, &check);
    EXPECT_EQ(check.cells_outside, outside) << c.columns << " x " << c.cell << " + " << c.gutter << " from " << c.margin;
  }
}

}  // namespace
