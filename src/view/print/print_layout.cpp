// The print layout; see print_layout.h.
#include "view/print/print_layout.h"

#include <algorithm>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "view/rows/display_columns.h"

namespace {

// Points throughout. The reserve separates the lowest text edge from the top of the footer, which
// is drawn at the bottom margin.
constexpr double kBodyPoints = 10, kFooterPoints = 8, kFooterReserve = 18;

// The face, else "Consolas", else "Courier New" (the surface's own substitution aside).
int LoadWithFallbacks(PrintSurface& out, std::u16string_view face, double points) {
  int font = out.LoadFont(std::u16string(face.empty() ? u"Consolas" : face), points);
  if (!font) font = out.LoadFont(u"Consolas", points);
  if (!font) font = out.LoadFont(u"Courier New", points);
  return font;
}

// The longest piece of `line` from `pos` that fits `width` (at least one character).
size_t FittingPiece(PrintSurface& out, std::u16string_view line, size_t pos, double width) {
  // Binary search over the piece length, which relies on the width not shrinking as characters are
  // added. It measures a few prefixes instead of each one.
  int64_t lo = 1, hi = int64_t(line.size() - pos), best = 0;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    if (out.TextWidth(line.substr(pos, size_t(mid))) > width) {
      hi = mid - 1;
    } else {
      best = mid;
      lo = mid + 1;
    }
  }
  // A character wider than the column still counts as a piece; a result of 0 would leave the
  // caller's loop at the same position forever.
  return size_t(best < 1 ? 1 : best);
}

}  // namespace

double PrintableMarginPt(double marginPt, int64_t offset, int64_t dpi) {
  // With a margin of 36, an offset of 100 and 600 dpi, the offset is 12 points and 24 remain.
  const double m = marginPt - double(offset) * 72.0 / double(dpi < 1 ? 72 : dpi);
  return m < 0 ? 0 : m;
}

void DrawPrintFooter(PrintSurface& out, std::u16string_view title, int64_t pageNumber, int footerFont, double leftX,
                     double rightX, double y) {
  // The font is chosen before the page number is measured, since its right alignment depends on
  // that width. Font and colour stay changed on return.
  if (footerFont) out.UseFont(footerFont);
  out.SetColor(kPrintFooterColor);
  out.DrawText(leftX, y, title);
  const std::u16string page = u"Page " + Utf8ToUtf16(std::to_string(pageNumber));
  out.DrawText(rightX - out.TextWidth(page), y, page);
}

int RenderDocumentPages(PrintSurface& out, EditorSession* session, std::u16string_view title, double margin,
                        int64_t offsetX, int64_t offsetY, int64_t dpiX, int64_t dpiY, int64_t* pagesOut,
                        std::u16string_view fontName) {
  if (!session) return 0;
  const double ML = PrintableMarginPt(margin, offsetX, dpiX), MT = PrintableMarginPt(margin, offsetY, dpiY);
  const double MR = margin, MB = margin;
  const double W = out.Width(), H = out.Height();
  if (W < 100 || H < 100) return 0;
  const double UW = W - ML - MR, B = H - MB - kFooterReserve;
  if (UW < 50 || B <= MT + 20) return 0;
  const int body = LoadWithFallbacks(out, fontName, kBodyPoints);
  if (!body) return 0;
  // The footer font may be 0: the footer is then drawn in the body font, and there is no handle to
  // free.
  const int footer = LoadWithFallbacks(out, fontName, kFooterPoints);

  auto selectBody = [&] {
    out.UseFont(body);
    out.SetColor(0);
  };
  selectBody();
  double mg = out.TextHeight(u"Mg");
  if (mg < 1) mg = 12;
  const double LH = mg * 1.2;

  int64_t page = 1;
  double y = MT;
  // The footer goes out before NewPage because it belongs to the page being finished. It changes
  // font and colour, so the body's are selected again.
  auto breakPage = [&] {
    DrawPrintFooter(out, title, page, footer, ML, W - MR, H - MB);
    out.NewPage();
    ++page;
    y = MT;
    selectBody();
  };
  // An empty document still runs one pass and prints one page with its footer.
  const int64_t count = std::max<int64_t>(1, GetSessionLineCount(session));
  for (int64_t i = 0; i < count; ++i) {
    const std::u16string line = ExpandTabsInLine(GetSessionLine(session, i), ResolveTabSize(0));
    if (line.empty()) {
      y += LH;
      // The last line is exempt, so a trailing blank line does not add an empty page.
      if (y + LH > B && i != count - 1) breakPage();
      continue;
    }
    size_t pos = 0;
    while (pos < line.size()) {
      // Checked before drawing, so a new page starts when there is text to put on it.
      if (y + LH > B) breakPage();
      const size_t n = FittingPiece(out, line, pos, UW);
      out.DrawText(ML, y, std::u16string_view(line).substr(pos, n));
      pos += n;
      y += LH;
    }
  }
  DrawPrintFooter(out, title, page, footer, ML, W - MR, H - MB);
  if (pagesOut) *pagesOut = page;
  if (footer) out.FreeFont(footer);
  out.FreeFont(body);
  return 1;
}

PrintEstimate EstimatePrintPages(EditorSession* session, int64_t printableHeight, int64_t dpiY, int64_t tabSize) {
  PrintEstimate e;
  e.lines = std::max<int64_t>(1, GetSessionLineCount(session));
  if (dpiY < 1) dpiY = 600;
  // A height of 6600 at 600 dpi is 792 points, less 90 leaves 702, which gives 50 lines per page.
  // Heights too small to use fall back to the same 50.
  double usable = double(printableHeight) * 72.0 / double(dpiY) - 36 - 36 - 18;
  if (usable < 50) usable = 700;
  e.linesPerPage = int64_t(usable / 14);
  if (e.linesPerPage < 10) e.linesPerPage = 50;
  for (int64_t i = 0; i < e.lines; ++i)
    e.printedRows += int64_t(ExpandTabsInLine(GetSessionLine(session, i), ResolveTabSize(tabSize)).size()) / 80 + 1;
  // The division rounds down and 1 is added, so the estimate is at least one page: 120 rows at 50
  // per page give 3.
  e.pages = e.printedRows / e.linesPerPage + 1;
  return e;
}
