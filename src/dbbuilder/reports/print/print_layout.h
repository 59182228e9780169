// The arithmetic of printing a report: the page range and copies, how a sheet is fitted into the
// printer's printable area or placed at actual size, and which label cells fall into the
// printer's unprintable margin. No printer is touched here (reports/ui prints).
#pragma once

#include <cstdint>
#include <string>

namespace Dbb {

struct ReportLabelGrid;

// The printer's geometry in points (from its device units at its resolution) and device units.
struct PrinterGeometry {
  double printable_width = 0, printable_height = 0;
  double offset_x = 0, offset_y = 0;  // the printable area's corner from the paper's corner
  double physical_width = 0, physical_height = 0;
  int64_t dpi_x = 0, dpi_y = 0;
  int64_t horizontal_resolution = 0, vertical_resolution = 0;  // printable size in device units
  int64_t offset_x_units = 0, offset_y_units = 0;
  int64_t physical_width_units = 0, physical_height_units = 0;
};

struct LabelMarginCheck {
  int64_t warning = 0;
  int64_t cells_outside = 0;
  int64_t total_cells = 0;
  std::u16string message;
};

// Most copies one job prints.
constexpr int64_t kMaxPrintCopies = 999;

// First below 1 becomes 1, last 0 or beyond the count becomes the count, copies 1..999.
// 0 for no pages (all outputs 0) or first beyond last (copies 0).
int64_t ClampPrintRange(int64_t pageCount, int64_t first, int64_t last, int64_t copies, int64_t* outFirst,
                        int64_t* outLast, int64_t* outCopies);

// Fit (scale mode 1): the sheet scaled down (never up) into the printable area and centred;
// actual size (2): scale 1 at offset 0. 0 (scale 1, offsets 0) for a size not above 0.
int64_t ComputePrintFit(double sheetWidth, double sheetHeight, double printableWidth, double printableHeight,
                        int64_t scaleMode, double* outScale, double* outOffsetX, double* outOffsetY);

// Where a page's origin goes on a printer whose drawing origin is its printable corner: actual
// size puts the sheet's corner on the paper's (minus the hardware offsets, scale 1), fit puts it
// at the fit's offsets and scale. 0 with nothing written when an output is missing.
int64_t PrintPageOrigin(int64_t scaleMode, double scale, double offsetX, double offsetY, double hardwareOffsetX,
                        double hardwareOffsetY, double* outX, double* outY, double* outScale);

// Which cells of a label grid reach into the unprintable margin; returns the warning flag. The
// cells are counted by their columns and rows, so any grid size answers at once.
int64_t CheckLabelHardwareMargins(const ReportLabelGrid* grid, double marginLeft, double marginTop, double offsetX,
                                  double offsetY, double sheetWidth, double sheetHeight, double printableWidth,
                                  double printableHeight, LabelMarginCheck* out);

}  // namespace Dbb
