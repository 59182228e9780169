// The print command; see print_document.h.
#include "view/ui/print_document.h"

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/print/print_layout.h"
#include "view/chrome/tab_strip.h"
#include "view/wiring/view_settings.h"

namespace {

// Runs one print job from the printer dialog to the status text. PrintDocument estimates the pages
// before it opens the job, so a large one can still be declined, then starts the job, then the
// drawing. RenderDocumentPages gets a PrinterSurface, which forwards its calls to the runtime's
// drawing functions. Once the job has started, StopPrinting runs before a message box or status
// text reports the result.
constexpr int kMainWindow = 1;

// The printer's vector output as the layout's surface. Handles are the runtime's font numbers
// plus one (0 means none). A face that is not installed is refused, so the layout's fallbacks
// run; the last of them ("Courier New") takes the system's fixed-pitch font in its place.
class PrinterSurface : public PrintSurface {
 public:
  double Width() override { return Ui::PrinterPageWidth(); }
  double Height() override { return Ui::PrinterPageHeight(); }
  int LoadFont(const std::u16string& face, double points) override {
    const int font = Ui::LoadFont(Ui::Any, face, points, Ui::Font_Monospace);
    if (font < 0) return 0;
    if (Ui::FontIsSubstitute(font) && face != u"Courier New") {
      // The substitute is already loaded and the caller gets 0, not a handle, so it has to be
      // freed here.
      Ui::FreeFont(font);
      return 0;
    }
    return font + 1;
  }
  void FreeFont(int font) override { Ui::FreeFont(font - 1); }
  void UseFont(int font) override { Ui::DrawingFont(font - 1); }
  // The colour is only stored; DrawText passes it with each call, so it holds until the next
  // SetColor, also over a page change.
  void SetColor(int rgb) override { color_ = rgb; }
  double TextWidth(std::u16string_view text) override { return Ui::TextWidth(std::u16string(text)); }
  double TextHeight(std::u16string_view text) override { return Ui::TextHeight(std::u16string(text)); }
  void DrawText(double x, double y, std::u16string_view text) override {
    // The casts drop the fraction: x = 36.9 is drawn at 36.
    Ui::DrawText(int(x), int(y), std::u16string(text), color_);
  }
  bool NewPage() override { return Ui::NewPrinterPage(); }

 private:
  int color_ = 0;
};

void Status(const std::u16string& text) {
  if (Document_Core::G_DocumentHooks.setStatusText) Document_Core::G_DocumentHooks.setStatusText(text);
}

std::u16string Dec(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

int Refuse(const std::u16string& text) {
  Ui::MessageRequester(u"Print", text, Ui::Msg_Ok | Ui::Msg_IconError, kMainWindow);
  return 0;
}

}  // namespace

int PrintDocument(EditorSession* session) {
  if (!session) return 0;
  if (!Ui::PrintRequester(kMainWindow)) {
    Status(u"Print: canceled.");
    return 0;
  }
  // The runtime draws on the whole page in points: no unprintable offset, 72 units per inch.
  const int64_t dpi = Ui::PrinterResolution() < 1 ? 600 : Ui::PrinterResolution();
  // The fallback height grows with the resolution: 300 gives 6600 * 300 / 600 = 3300. The
  // multiplication comes first because 300 / 600 is 0 in whole numbers.
  const int64_t printableHeight = Ui::PrinterPageHeight() > 0 ? Ui::PrinterPageHeight() : 6600 * dpi / 600;
  const PrintEstimate e = EstimatePrintPages(session, printableHeight, dpi, G_TabSize);
  // A document estimated at exactly the limit prints without a question.
  if (e.pages > kPrintConfirmPages) {
    const std::u16string text = u"The document contains " + Dec(e.lines) + u" lines and will require approximately " +
                                Dec(e.pages) + u" pages to print.\r\nDo you want to continue?";
    if (Ui::MessageRequester(u"Quorvex Print Confirmation", text, Ui::Msg_YesNo | Ui::Msg_IconWarning, kMainWindow) !=
        Ui::Answer_Yes) {
      Status(u"Print: canceled (" + Dec(e.lines) + u" lines, " + Dec(e.pages) + u" pages).");
      return 0;
    }
  }
  const std::u16string title = GetTabTitle(session);
  if (!Ui::StartPrinting(u"Quorvex - " + title)) return Refuse(u"Could not start printing.");
  if (!Ui::StartDrawingPrinter()) {
    // The job is already open at this point, so it is closed before the refusal.
    Ui::StopPrinting();
    return Refuse(u"Could not initialize vector printer output.");
  }
  const std::u16string font = AppConfig.Editor.FontName.empty() ? u"Consolas" : AppConfig.Editor.FontName;
  PrinterSurface surface;
  // The renderer gets this count's address, and the closing status reports it as the pages sent;
  // the line count there still comes from the estimate.
  int64_t pages = 1;
  const int rendered = RenderDocumentPages(surface, session, title, 36, 0, 0, dpi, dpi, &pages, font);
  Ui::StopPrinting();
  if (!rendered) return Refuse(u"Rendering document failed.");
  Status(u"Print: sent " + Dec(e.lines) + u" lines (" + Dec(pages) + u" page(s)).");
  return 1;
}
