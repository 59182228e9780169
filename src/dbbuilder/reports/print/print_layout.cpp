// Print arithmetic: see print_layout.h.
#include "dbbuilder/reports/print/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

// Turns page counts, sheet sizes and printer margins into the numbers a print job needs, by
// arithmetic alone and with no state kept between calls. The scale and offsets that
// ComputePrintFit writes have the form PrintPageOrigin takes. The label check counts the cells
// inside the printable area along each axis with CellsInside and multiplies the two counts, so its
// cost does not grow with the grid.
constexpr double kTolerance = 0.001;  // a thousandth of a point

std::u16string TwoDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return Utf8ToUtf16(text);
}

// How many of `count` cells along one axis lie wholly within [low, high]. Both clearances are
// linear in the cell's index, so the cells inside form one run of indices: its ends come from the
// two bounds, then the cells next to them are checked one by one against rounding. A grid of
// 10^11 columns costs no more than one of 3.
int64_t CellsInside(int64_t count, double cell, double gutter, double margin, double low, double high) {
  const double pitch = cell + gutter;
  auto inside = [&](int64_t i) {
    const double start = pitch * double(i) + margin;
    return start - low >= -kTolerance && high - (start + cell) >= -kTolerance;
  };
  // An infinite or NaN pitch or margin gives no usable position, so no cell counts as inside.
  if (count < 1 || !std::isfinite(pitch) || !std::isfinite(margin)) return 0;
  // With pitch 0 the cells all lie on the first one, so one check answers for the whole row; it
  // also keeps the divisions below from dividing by zero.
  if (pitch == 0) return inside(0) ? count : 0;
  // Both clearances solved for the index. Cell 100, gutter 10, margin 20, low 18 and high 350 give
  // about -0.02 and 2.09, so indices 0 to 2 are inside; cell 2 ends at 340.
  double from = (low - kTolerance - margin) / pitch, to = (high + kTolerance - cell - margin) / pitch;
  // A gutter more negative than the cell is wide makes later cells lie lower, and dividing by the
  // negative pitch swaps the two bounds.
  if (pitch < 0) std::swap(from, to);
  if (std::isnan(from) || std::isnan(to)) return 0;
  const double last = double(count - 1);
  // Clamped while still doubles, because converting a double outside int64_t's range is undefined.
  // The limits reach one step past each end, so a window that misses the grid gives lo above hi.
  int64_t lo = int64_t(std::clamp(std::ceil(from), 0.0, last + 1));
  int64_t hi = int64_t(std::clamp(std::floor(to), -1.0, last));
  // A double cannot hold every integer above 2^53, so the limits are applied again as integers.
  lo = std::min(lo, count);
  hi = std::min(hi, count - 1);
  // Each end may move by up to three cells: outwards to take in a cell that rounding cut off,
  // inwards to drop one it let in.
  for (int step = 0; step < 3 && lo > 0 && inside(lo - 1); ++step) --lo;
  for (int step = 0; step < 3 && lo <= hi && !inside(lo); ++step) ++lo;
  for (int step = 0; step < 3 && hi + 1 < count && inside(hi + 1); ++step) ++hi;
  for (int step = 0; step < 3 && hi >= lo && !inside(hi); ++step) --hi;
  return hi >= lo ? hi - lo + 1 : 0;
}

}  // namespace

int64_t ClampPrintRange(int64_t pageCount, int64_t first, int64_t last, int64_t copies, int64_t* outFirst,
                        int64_t* outLast, int64_t* outCopies) {
  auto put = [&](int64_t f, int64_t l, int64_t c) {
    if (outFirst) *outFirst = f;
    if (outLast) *outLast = l;
    if (outCopies) *outCopies = c;
  };
  if (pageCount < 1) {
    put(0, 0, 0);
    return 0;
  }
  first = std::max<int64_t>(first, 1);
  // A negative last is kept as it is and ends in the empty range below.
  last = last == 0 || last > pageCount ? pageCount : last;
  if (first > last) {
    // The adjusted range is still written: 10 pages with first 8 and last 5 give 8, 5 and 0
    // copies.
    put(first, last, 0);
    return 0;
  }
  // With 10 pages, first 0, last 0 and 5000 copies become 1, 10 and 999.
  put(first, last, std::clamp<int64_t>(copies, 1, kMaxPrintCopies));
  return 1;
}

int64_t ComputePrintFit(double sheetWidth, double sheetHeight, double printableWidth, double printableHeight,
                        int64_t scaleMode, double* outScale, double* outOffsetX, double* outOffsetY) {
  double scale = 1, ox = 0, oy = 0;
  int64_t ok = 0;
  if (sheetWidth > 0 && sheetHeight > 0 && printableWidth > 0 && printableHeight > 0) {
    ok = 1;
    // Any mode other than actual size is treated as fit.
    if (scaleMode != kScaleActualSize) {
      // The tighter axis decides. A 595 x 842 sheet in a 559 x 806 area gets 559 / 595, about
      // 0.94, which leaves no side offset and about 7.5 points above and below.
      scale = std::min({printableWidth / sheetWidth, printableHeight / sheetHeight, 1.0});
      ox = std::max(0.0, (printableWidth - sheetWidth * scale) / 2);
      oy = std::max(0.0, (printableHeight - sheetHeight * scale) / 2);
    }
  }
  if (outScale) *outScale = scale;
  if (outOffsetX) *outOffsetX = ox;
  if (outOffsetY) *outOffsetY = oy;
  return ok;
}

int64_t PrintPageOrigin(int64_t scaleMode, double scale, double offsetX, double offsetY, double hardwareOffsetX,
                        double hardwareOffsetY, double* outX, double* outY, double* outScale) {
  if (!outX || !outY || !outScale) return 0;
  if (scaleMode == kScaleActualSize) {
    *outX = -hardwareOffsetX;
    *outY = -hardwareOffsetY;
    *outScale = 1;
  } else {
    *outX = offsetX;
    *outY = offsetY;
    *outScale = scale;
  }
  return 1;
}

int64_t CheckLabelHardwareMargins(const ReportLabelGrid* grid, double marginLeft, double marginTop, double offsetX,
                                  double offsetY, double sheetWidth, double sheetHeight, double printableWidth,
                                  double printableHeight, LabelMarginCheck* out) {
  LabelMarginCheck r;
  // Only a grid the validator accepts is checked (cells with a size); its cell count saturates.
  if (grid && grid->columns >= 1 && grid->rows >= 1 && grid->cell_width > 0 && grid->cell_height > 0) {
    r.total_cells = LabelGridCapacity(*grid);
    const double left = offsetX, top = offsetY;
    // Without a printable size the far edge mirrors the near offset: a 595 point wide sheet with
    // offset 18 ends at 577.
    const double right = printableWidth > 0 ? offsetX + printableWidth : sheetWidth - offsetX;
    const double bottom = printableHeight > 0 ? offsetY + printableHeight : sheetHeight - offsetY;
    // A cell is inside when its column and its row both are.
    const int64_t columns = CellsInside(grid->columns, grid->cell_width, grid->gutter_x, marginLeft, left, right);
    const int64_t rows = CellsInside(grid->rows, grid->cell_height, grid->gutter_y, marginTop, top, bottom);
    int64_t cellsInside = 0;
    if (__builtin_mul_overflow(columns, rows, &cellsInside)) cellsInside = INT64_MAX;
    // With a total of 24 cells, 2 columns and 8 rows inside leave 8 outside. The minimum keeps the
    // result from going below 0.
    r.cells_outside = r.total_cells - std::min(cellsInside, r.total_cells);
    if (r.cells_outside > 0) {
      r.warning = 1;
      r.message = u"Hardware margin warning: " + Utf8ToUtf16(std::to_string(r.cells_outside)) + u" of " +
                  Utf8ToUtf16(std::to_string(r.total_cells)) +
                  u" label cells intersect the printer's unprintable margin (hardware offset: " +
                  TwoDecimals(offsetX) + u" pt X, " + TwoDecimals(offsetY) +
                  u" pt Y). Content in these cells may be clipped.";
    }
  }
  if (out) *out = r;
  return r.warning;
}

}  // namespace Dbb
