// Printing (see ui_printer.h). The printer's resolution is set to 72 so that one drawing unit is
// one point and text metrics measured while drawing are in points too.
#include <QPageLayout>
#include <QPageSize>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/ui_name_icons.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/ui_requesters.h"

namespace Ui {

using namespace Detail;

namespace {

std::unique_ptr<QPrinter>& ThePrinter() {
  static auto* p = new std::unique_ptr<QPrinter>;
  return *p;
}
bool g_jobOpen = false;
bool g_drawingOnPage = false;
int g_pages = 0;
QSizeF g_pageSize;   // points; empty = the printer's default
int g_orientation = 0;
std::u16string g_pdfAnswer;   // a requester hook's answer: the next job goes to this PDF file
bool g_dialogChose = false;   // the print dialog set the printer, its output format and file: kept

QPrinter& Printer() {
  if (!ThePrinter()) ThePrinter() = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  return *ThePrinter();
}

void Prepare(QPrinter& p, const std::u16string& jobName) {
  p.setResolution(72);
  p.setDocName(ToQ(jobName));
  if (!g_pageSize.isEmpty()) p.setPageSize(QPageSize(g_pageSize, QPageSize::Point));
  p.setPageOrientation(g_orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  p.setFullPage(true);
}

}  // namespace

namespace Detail {
QPrinter* CurrentPrinter() { return ThePrinter().get(); }
}  // namespace Detail

bool PrintRequester(int parentWindow) {
  if (!EnsureGuiContext()) return false;
  RequesterCall call;
  call.kind = Request_Print;
  // The requester hook answers the printer dialog as it answers the others.
  bool hooked = false;
  const RequesterAnswer answer = CallRequesterHook(call, hooked);
  if (hooked) {
    g_pdfAnswer = answer.answer != 0 && !answer.texts.empty() ? answer.texts.front() : std::u16string();
    return answer.answer != 0;
  }
  if (IsOffscreenContext() && !UnseenFileDialogsRun()) return false;
  // The dialog's "print to file" field completes names from a folder model, and its browse
  // button opens a file dialog: both get types and icons from names (see RunFileDialog).
  NameOnlyIconProvider icons;
  NameOnlyFileDialogs fileDialogs(&icons);
  QPrintDialog dialog(&Printer(), parentWindow >= 0 ? WindowFrameWidget(parentWindow) : nullptr);
  for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>()) model->setIconProvider(&icons);
  if (IsOffscreenContext()) CancelWhenShown(dialog);
  g_dialogChose = dialog.exec() == QDialog::Accepted;
  return g_dialogChose;
}

void SetPrinterPageSize(double widthPoints, double heightPoints, int orientation) {
  g_pageSize = widthPoints > 0 && heightPoints > 0 ? QSizeF(widthPoints, heightPoints) : QSizeF();
  g_orientation = orientation;
  // The selected printer takes a size at once, so that its geometry is the sheet's before the
  // job; no size (0 x 0) only stops later jobs from taking one.
  if (ThePrinter() && !g_jobOpen && !g_pageSize.isEmpty()) {
    QPrinter& p = *ThePrinter();
    p.setPageSize(QPageSize(g_pageSize, QPageSize::Point));
    p.setPageOrientation(g_orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
}

bool StartPrinting(const std::u16string& jobName) {
  if (!EnsureGuiContext() || g_jobOpen) return false;
  if (!g_pdfAnswer.empty()) {
    const std::u16string pdf = std::move(g_pdfAnswer);
    g_pdfAnswer.clear();
    return StartPrintingToPdf(pdf, jobName);
  }
  QPrinter& p = Printer();
  // What the dialog chose (a printer, or "Print to File" with its PDF name) is printed to; without
  // a dialog the job goes to the default printer.
  if (!g_dialogChose) {
    p.setOutputFormat(QPrinter::NativeFormat);
    p.setOutputFileName(QString());
  }
  g_dialogChose = false;
  Prepare(p, jobName);
  g_jobOpen = true;
  g_pages = 1;
  return true;
}

bool StartPrintingToPdf(const std::u16string& pdfPath, const std::u16string& jobName) {
  if (!EnsureGuiContext() || g_jobOpen || pdfPath.empty()) return false;
  QPrinter& p = Printer();
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(ToQ(pdfPath));
  Prepare(p, jobName);
  g_jobOpen = true;
  g_pages = 1;
  return true;
}

bool IsPrinting() { return g_jobOpen; }

bool StartDrawingPrinter() {
  if (!g_jobOpen) return false;
  if (!StartDrawingDevice(&Printer())) return false;
  g_drawingOnPage = true;
  return true;
}

bool NewPrinterPage() {
  if (!g_jobOpen) return false;
  if (!g_drawingOnPage && !StartDrawingPrinter()) return false;
  if (!Printer().newPage()) return false;
  ++g_pages;
  return true;
}

bool StopPrinting() {
  if (!g_jobOpen) return false;
  // A job that never drew still produces its (blank) page.
  if (!g_drawingOnPage) StartDrawingPrinter();
  StopDrawing();
  g_drawingOnPage = false;
  g_jobOpen = false;
  return Printer().printerState() != QPrinter::Error;
}

int PrinterPageWidth() {
  if (!EnsureGuiContext()) return 0;
  return static_cast<int>(Printer().pageLayout().fullRectPoints().width());
}

int PrinterPageHeight() {
  if (!EnsureGuiContext()) return 0;
  return static_cast<int>(Printer().pageLayout().fullRectPoints().height());
}

int PrinterResolution() { return 72; }
int PrinterPageCount() { return g_pages; }

}  // namespace Ui
