// What the Page Setup dialog decides without a window: the checks a page must pass, the paper and
// orientation choices as changes of the working values, the places of the dialog's elements for
// a window size and the geometry of its sheet preview. All lengths are points, places DIPs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dbb {

struct ReportPageSetup;

// 1 when the sheet's width and height lie within 72.0 ... 2880.0 pt (*message emptied); 0 with the
// failing check's text in *message (when given). The first checks of ValidatePageSetup, also
// applied to every stored report as it is read.
int64_t ValidatePageSize(double width, double height, std::u16string* message);
// The largest side of a sheet, in points (40 inches).
constexpr double kReportMaxPageSide = 2880.0;

// 1 when the sheet and margins are acceptable (*message emptied); 0 with the first failing
// check's text in *message (when given).
int64_t ValidatePageSetup(double width, double height, double left, double top, double right, double bottom,
                          std::u16string* message);

// The values the dialog edits while it is open, copied from the record.
struct PageSetupWorking {
  std::u16string preset;  // paper key
  double width = 0, height = 0;
  double margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  std::u16string orientation;
};

PageSetupWorking PageSetupWorkingFrom(const ReportPageSetup& record);

// The paper list's entries, in the order of the paper table; index 5 is Custom.
constexpr int kPageSetupCustomPaper = 5;
inline constexpr const char16_t* kPageSetupPaperItems[] = {
    u"A4 (210 x 297 mm)", u"Letter (8.5 x 11 in)", u"Legal (8.5 x 14 in)",
    u"A5 (148 x 210 mm)", u"Tabloid (11 x 17 in)", u"Custom"};

// The paper list entry a stored key selects (trimmed, any case); anything unknown is A4 (0).
int PageSetupPaperIndex(std::u16string_view key);
// 1 when the stored orientation reads as landscape.
bool PageSetupIsLandscape(std::u16string_view orientation);

// The paper list changed to index: papers 0 to 4 take their table size (turned when landscape),
// Custom keeps the size. False (nothing changed) for an index outside the list or a paper table
// that is not filled.
bool PageSetupChoosePaper(PageSetupWorking* working, int index, bool landscape);
// Portrait or Landscape chosen: the sides swap when the sheet does not already lie that way.
void PageSetupChooseOrientation(PageSetupWorking* working, bool landscape);

// A length as the dialog writes it: one decimal.
std::u16string PageSetupNumberText(double value);
// A field's text as a number; text that is not a number reads as 0.
double PageSetupFieldNumber(std::u16string_view text);

struct PageSetupRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The places that follow the window's inner size.
struct PageSetupPlaces {
  PageSetupRect panel, preview, status, ok, cancel;
};
PageSetupPlaces PageSetupLayoutFor(int width, int height);

// The preview's drawing in canvas DIPs: the sheet, and the margin box when it is not empty.
struct PageSetupPreviewGeometry {
  int sheetX = 0, sheetY = 0, sheetWidth = 0, sheetHeight = 0;
  bool hasMarginBox = false;
  int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  std::u16string caption;  // width + " x " + height + " pt"
};
PageSetupPreviewGeometry PageSetupPreviewFor(int canvasWidth, int canvasHeight, double width, double height,
                                             double left, double top, double right, double bottom);

}  // namespace Dbb
