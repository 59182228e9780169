// The Page Setup dialog's decisions; see page_setup_values.h.
#include "dbbuilder/reports/pagesetup/page_setup_values.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/text/ascii_text.h"
#include "core/text/number_text.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/paper/paper_sizes.h"

namespace Dbb {

namespace {

constexpr double kMinSide = 72.0, kMaxSide = kReportMaxPageSide;

// Lets a check store its text and return in one statement; the false becomes 0 in the int64_t
// validators.
bool Fail(std::u16string* message, std::u16string text) {
  if (message) *message = std::move(text);
  return false;
}

}  // namespace

std::u16string PageSetupNumberText(double value) { return FormatDoubleU16(value, 1); }

double PageSetupFieldNumber(std::u16string_view text) { return LeadingDouble(text); }

int64_t ValidatePageSize(double width, double height, std::u16string* message) {
  if (message) message->clear();
  // NaN compares false everywhere: it is refused with the first check.
  if (!(width > 0) || !(height > 0))
    return Fail(message, u"Page dimensions must be strictly positive (between 72.0 and 2880.0 pt).");
  if (width < kMinSide || height < kMinSide)
    return Fail(message, u"Page dimensions cannot be smaller than 72.0 pt (1.0 inch).");
  // An infinite side passes the checks above and is refused here.
  if (width > kMaxSide || height > kMaxSide)
    return Fail(message, u"Page dimensions cannot exceed 2880.0 pt (40.0 inches).");
  return 1;
}

int64_t ValidatePageSetup(double width, double height, double left, double top, double right, double bottom,
                          std::u16string* message) {
  // Runs first, so the margin checks compare against a finite sheet size. It also empties the
  // message for the success case.
  if (!ValidatePageSize(width, height, message)) return 0;
  // Written as negated >= so that a NaN margin is refused too.
  if (!(left >= 0) || !(top >= 0) || !(right >= 0) || !(bottom >= 0))
    return Fail(message, u"Margins cannot be negative.");
  // Strictly less: on a sheet 595 wide, margins of 300 and 295 leave no width and are refused. An
  // infinite margin also fails here.
  if (!(left + right < width))
    return Fail(message, u"Horizontal margins (" + PageSetupNumberText(left + right) +
                             u" pt) exceed or equal sheet width (" + PageSetupNumberText(width) + u" pt).");
  if (!(top + bottom < height))
    return Fail(message, u"Vertical margins (" + PageSetupNumberText(top + bottom) +
                             u" pt) exceed or equal sheet height (" + PageSetupNumberText(height) + u" pt).");
  return 1;
}

// The scale mode is not carried over, since the working values have no field for it.
PageSetupWorking PageSetupWorkingFrom(const ReportPageSetup& record) {
  PageSetupWorking w;
  w.preset = record.preset;
  w.width = record.width;
  w.height = record.height;
  w.margin_left = record.margin_left;
  w.margin_top = record.margin_top;
  w.margin_right = record.margin_right;
  w.margin_bottom = record.margin_bottom;
  w.orientation = record.orientation;
  return w;
}

int PageSetupPaperIndex(std::u16string_view key) {
  const std::u16string wanted = AsciiLowerCopy(TrimBlanks(key));
  // The order must match the paper table and kPageSetupPaperItems, because PageSetupChoosePaper
  // uses the index directly in PaperSizes.
  static constexpr const char16_t* kKeys[] = {u"a4", u"letter", u"legal", u"a5", u"tabloid", u"custom"};
  // Starts at 1 because "a4" and unknown keys share the fallback 0.
  for (int i = 1; i < 6; ++i)
    if (wanted == kKeys[i]) return i;
  return 0;
}

bool PageSetupIsLandscape(std::u16string_view orientation) {
  return AsciiLowerCopy(TrimBlanks(orientation)) == u"landscape";
}

bool PageSetupChoosePaper(PageSetupWorking* working, int index, bool landscape) {
  // Tested before anything changes. The size test comes ahead of the Custom case, so an empty
  // paper table refuses index 5 as well.
  if (!working || index < 0 || index > kPageSetupCustomPaper || size_t(index) >= PaperSizes.size()) return false;
  if (index == kPageSetupCustomPaper) {
    working->preset = u"custom";
    return true;
  }
  const PaperSize& paper = PaperSizes[size_t(index)];
  working->preset = paper.key;
  // Taken from the table each time rather than swapped in place, so choosing the same paper twice
  // gives the same sheet. The orientation text is left as it was.
  working->width = landscape ? paper.height : paper.width;
  working->height = landscape ? paper.width : paper.height;
  return true;
}

void PageSetupChooseOrientation(PageSetupWorking* working, bool landscape) {
  if (!working) return;
  // Judged by the sides, not by the orientation text, so a repeated choice does not turn the sheet
  // back: 595 x 842 becomes 842 x 595 for landscape, and a second landscape leaves it.
  const bool lyingNow = working->height < working->width;
  if (landscape != lyingNow) std::swap(working->width, working->height);
  working->orientation = landscape ? u"landscape" : u"portrait";
}

PageSetupPlaces PageSetupLayoutFor(int width, int height) {
  // For a 600 x 400 window the panel is 340 high and the preview 255 wide, with OK at x 425 and
  // Cancel at x 510. The minimums keep panel and preview from shrinking to nothing in a small
  // window.
  const int panelHeight = std::max(height - 60, 250);
  PageSetupPlaces p;
  p.panel = {10, 10, 310, panelHeight};
  p.preview = {330, 35, std::max(width - 345, 120), panelHeight - 25};
  // Two lines, wrapped: the margin messages run longer than the line beside the buttons.
  p.status = {15, height - 48, width - 200, 44};
  p.ok = {width - 175, height - 40, 75, 26};
  p.cancel = {width - 90, height - 40, 75, 26};
  return p;
}

PageSetupPreviewGeometry PageSetupPreviewFor(int canvasWidth, int canvasHeight, double width, double height,
                                             double left, double top, double right, double bottom) {
  // A zero, negative or NaN side would spoil the division for the scale, so A4 stands in while a
  // field is incomplete. The caption then shows the substitute, 595.3 for the width.
  if (!(width > 0)) width = 595.28;
  if (!(height > 0)) height = 841.89;
  constexpr double pad = 16;
  // The floor of 20 keeps the scale positive when the canvas is smaller than its padding.
  const double available_w = std::max(canvasWidth - 2 * pad, 20.0);
  const double available_h = std::max(canvasHeight - 2 * pad, 20.0);
  // The smaller ratio keeps the sheet's proportions and fits both sides. A 400 x 800 sheet on a
  // 232 x 232 canvas has 200 x 200 available, so the scale is 0.25 and the sheet is 100 x 200 at
  // (66, 16).
  const double scale = std::min(available_w / width, available_h / height);
  const double pw = width * scale, ph = height * scale;
  const double px = (available_w - pw) / 2 + pad, py = (available_h - ph) / 2 + pad;
  PageSetupPreviewGeometry g;
  g.sheetX = int(std::lround(px));
  g.sheetY = int(std::lround(py));
  g.sheetWidth = int(std::lround(pw));
  g.sheetHeight = int(std::lround(ph));
  // Margins come from fields: anything huge or not a number yields no box rather than overflow.
  const auto edge = [](double v) { return std::isfinite(v) && std::fabs(v) < 1e9 ? int(std::lround(v)) : 0; };
  g.boxLeft = edge(left * scale + px);
  g.boxTop = edge(top * scale + py);
  // Right and bottom margins are measured back from the sheet's far edges. In the example above,
  // margins of 40 give a box from (76, 26) to (156, 206).
  g.boxRight = edge(px + pw - right * scale);
  g.boxBottom = edge(py + ph - bottom * scale);
  const bool finite = std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
  // The finite test is needed because edge() turns NaN into 0, which could pass for a real left
  // edge. Margins that meet or cross give no box.
  g.hasMarginBox = finite && g.boxLeft < g.boxRight && g.boxTop < g.boxBottom;
  g.caption = PageSetupNumberText(width) + u" x " + PageSetupNumberText(height) + u" pt";
  return g;
}

}  // namespace Dbb
