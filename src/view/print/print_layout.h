// Laying a document out on printer pages, and the numbers the print command works with before
// it prints: plain monospaced text in black at 10 points, tabs expanded, long lines cut by
// characters at the printable width, pages broken by height, and on every page a grey footer with
// the title at the left and "Page N" at the right.
//
// The layout draws through a PrintSurface, so it needs no window: the window code hands it the
// printer's vector output (src/view/ui), tests a surface of their own. Units are points; the
// surface's origin is the corner of the printable area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditorSession;

// What the layout needs of a printer page.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  virtual double Width() = 0;   // points
  virtual double Height() = 0;
  // A font of the face at a size: a handle above 0, or 0 when the face cannot be loaded.
  virtual int LoadFont(const std::u16string& face, double points) = 0;
  virtual void FreeFont(int font) = 0;
  virtual void UseFont(int font) = 0;
  virtual void SetColor(int rgb) = 0;   // red + 256 green + 65536 blue
  virtual double TextWidth(std::u16string_view text) = 0;
  virtual double TextHeight(std::u16string_view text) = 0;
  virtual void DrawText(double x, double y, std::u16string_view text) = 0;  // top-left corner
  virtual bool NewPage() = 0;
};

inline constexpr int kPrintFooterColor = 120 + 256 * 120 + 65536 * 120;

// margin - offset * 72 / dpi, where a resolution below 1 counts as 72; never below 0.
double PrintableMarginPt(double marginPt, int64_t offset, int64_t dpi);
// The footer: the title at (leftX, y) and "Page N" ending at rightX, grey, in the footer font
// when it is loaded (0 keeps the current font).
void DrawPrintFooter(PrintSurface& out, std::u16string_view title, int64_t pageNumber, int footerFont, double leftX,
                     double rightX, double y);
// Lays the session's lines out on the surface's pages. 1 when rendered (pagesOut, when given,
// gets the page count), 0 with nothing drawn for a null session, too small a page (under 100
// points either way, under 50 of usable width, 20 or less between the top margin and the text
// bottom) or no loadable body font. An empty font name means "Consolas".
int RenderDocumentPages(PrintSurface& out, EditorSession* session, std::u16string_view title, double margin,
                        int64_t offsetX, int64_t offsetY, int64_t dpiX, int64_t dpiY, int64_t* pagesOut,
                        std::u16string_view fontName);

// The estimate the print command asks about before it prints: 80 characters per printed row and
// a 14-point line pitch on a page of the printable height (device units at dpiY).
struct PrintEstimate {
  int64_t lines = 1;         // the document's lines, at least 1
  int64_t printedRows = 0;   // length / 80 + 1 per line, tabs expanded
  int64_t linesPerPage = 0;
  int64_t pages = 0;
};
PrintEstimate EstimatePrintPages(EditorSession* session, int64_t printableHeight, int64_t dpiY, int64_t tabSize);
inline constexpr int64_t kPrintConfirmPages = 100;
