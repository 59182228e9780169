// Print arithmetic: see print_layout.h.
#include "dbbuilder/reports/print/print_layout.h"

#include <algorithm>
#include <cstdio>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/model/report_definition.h"

namespace Dbb {

namespace {

constexpr double kTolerance = 0.001;  // a thousandth of a point

std::u16string TwoDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return Utf8ToUtf16(text);
}

// How many of `count` cells along one axis lie wholly within [low, high].
int64_t CellsInside(int64_t count, double cell, double gutter, double margin, double low, double high) {
  int64_t inside = 0;
  for (int64_t i = 0; i < count; ++i) {
    const double start = (cell + gutter) * double(i) + margin;
    if (start - low >= -kTolerance && high - (start + cell) >= -kTolerance) ++inside;
  }
  return inside;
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
  last = last == 0 || last > pageCount ? pageCount : last;
  if (first > last) {
    put(first, last, 0);
    return 0;
  }
  put(first, last, std::clamp<int64_t>(copies, 1, kMaxPrintCopies));
  return 1;
}

int64_t ComputePrintFit(double sheetWidth, double sheetHeight, double printableWidth, double printableHeight,
                        int64_t scaleMode, double* outScale, double* outOffsetX, double* outOffsetY) {
  double scale = 1, ox = 0, oy = 0;
  int64_t ok = 0;
  if (sheetWidth > 0 && sheetHeight > 0 && printableWidth > 0 && printableHeight > 0) {
    ok = 1;
    if (scaleMode != kScaleActualSize) {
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
  if (grid && grid->columns >= 1 && grid->rows >= 1) {
    r.total_cells = grid->columns * grid->rows;
    const double left = offsetX, top = offsetY;
    const double right = printableWidth > 0 ? offsetX + printableWidth : sheetWidth - offsetX;
    const double bottom = printableHeight > 0 ? offsetY + printableHeight : sheetHeight - offsetY;
    // A cell is inside when its column and its row both are.
    const int64_t columns = CellsInside(grid->columns, grid->cell_width, grid->gutter_x, marginLeft, left, right);
    const int64_t rows = CellsInside(grid->rows, grid->cell_height, grid->gutter_y, marginTop, top, bottom);
    r.cells_outside = r.total_cells - columns * rows;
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
