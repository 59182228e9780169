// What the preview window shows: the page on its canvas, the status, page and zoom changes.
#include <algorithm>
#include <cmath>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/pdf/pdf_surface.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/render/report_render.h"
#include "dbbuilder/reports/ui/preview/preview_window.h"
#include "dbbuilder/reports/ui/surface/runtime_surface.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/gadgets/ui_scroll_area.h"
#include "platform/ui/drawing/ui_vector.h"

namespace Dbb {

namespace {

constexpr int kZoomSteps[] = {50, 75, 100, 125, 150, 200};
// The largest side of a drawn sheet in pixels (40 inches at 400 % is 11,520).
constexpr double kMaxPagePixels = 1 << 20;

std::u16string N(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

void PageSize(const ReportPreview* p, double* w, double* h) {
  *w = p->definition.page_setup.width > 0 ? p->definition.page_setup.width : 595;
  *h = p->definition.page_setup.height > 0 ? p->definition.page_setup.height : 842;
}

}  // namespace

int64_t RedrawPreviewPage(ReportPreview* p) {
  if (!p || p->canvas < 0 || !Ui::IsGadget(int(p->canvas))) return 0;
  double width = 0, height = 0;
  PageSize(p, &width, &height);
  // The sheet in pixels, worked out in floating point and bounded: a page from a hostile file
  // must not overflow an int.
  const auto pixels = [&](double points) { return int(std::clamp(std::floor(points * p->zoom), 10.0, kMaxPagePixels)); };
  const int pageWidth = pixels(width), pageHeight = pixels(height);
  const bool area = p->scroll_area >= 0 && Ui::IsGadget(int(p->scroll_area));
  const int scrollWidth = area ? Ui::GadgetWidth(int(p->scroll_area)) : 800;
  const int scrollHeight = area ? Ui::GadgetHeight(int(p->scroll_area)) : 600;
  const int x = std::max(10, (scrollWidth - pageWidth - 20) / 2);
  const int y = 10;
  if (area)
    Ui::SetScrollAreaInnerSize(int(p->scroll_area), std::max(scrollWidth - 4, x + pageWidth + 20),
                               std::max(scrollHeight - 4, y + pageHeight + 20));
  // Only the part of the sheet in view has a canvas: at 400 % a large sheet would need an image
  // of hundreds of megabytes. Scrolling moves the canvas and draws the part that came into view.
  int viewX = 0, viewY = 0, viewWidth = scrollWidth, viewHeight = scrollHeight;
  if (area) {
    viewX = Ui::ScrollAreaScrollX(int(p->scroll_area));
    viewY = Ui::ScrollAreaScrollY(int(p->scroll_area));
    if (Ui::ScrollAreaViewWidth(int(p->scroll_area)) > 0) viewWidth = Ui::ScrollAreaViewWidth(int(p->scroll_area));
    if (Ui::ScrollAreaViewHeight(int(p->scroll_area)) > 0)
      viewHeight = Ui::ScrollAreaViewHeight(int(p->scroll_area));
  }
  const int left = std::clamp(viewX, x, x + pageWidth - 1), top = std::clamp(viewY, y, y + pageHeight - 1);
  const int right = std::clamp(viewX + viewWidth, left + 1, x + pageWidth);
  const int bottom = std::clamp(viewY + viewHeight, top + 1, y + pageHeight);
  Ui::ResizeGadget(int(p->canvas), left, top, right - left, bottom - top);
  p->canvas_page_x = left - x;
  p->canvas_page_y = top - y;

  const ReportPage* page = nullptr;
  for (const ReportPage& candidate : p->pages.pages) {
    if (candidate.page_number == p->current_page) page = &candidate;
  }
  if (!Ui::StartDrawingCanvas(int(p->canvas))) return 0;
  Ui::VectorResetTransform();
  Ui::VectorTranslate(-double(left - x), -double(top - y));
  Ui::VectorScale(p->zoom, p->zoom);
  Ui::VectorFillRect(0, 0, width, height, Ui::Rgba(255, 255, 255, 255));
  Ui::VectorRect(0, 0, width, height);
  Ui::VectorStroke(1.0, Ui::Rgba(170, 175, 185, 255));
  if (page) {
    RuntimeSurface surface;
    RenderReportPage(&p->definition, page, &p->state, p->page_count, p->pages.total_rows, p->source, nullptr,
                     &surface);
  }
  Ui::StopDrawing();
  return 1;
}

void UpdatePreviewStatus(ReportPreview* p) {
  if (!p) return;
  auto gadget = [](int64_t g) { return g >= 0 && Ui::IsGadget(int(g)); };
  if (gadget(p->page_field)) Ui::SetGadgetText(int(p->page_field), N(p->current_page));
  if (gadget(p->page_total_label)) Ui::SetGadgetText(int(p->page_total_label), u"of " + N(p->page_count));
  for (int64_t g : {p->first_button, p->prev_button}) {
    if (gadget(g)) Ui::DisableGadget(int(g), p->current_page < 2);
  }
  for (int64_t g : {p->next_button, p->last_button}) {
    if (gadget(g)) Ui::DisableGadget(int(g), p->current_page >= p->page_count);
  }
  std::u16string status = u"Page " + N(p->current_page) + u" of " + N(p->page_count) + u"  |  Zoom: " +
                          N(int64_t(p->zoom * 100)) + u"%";
  if (p->pages.total_rows > 0) status += u"  |  Rows: " + N(p->pages.total_rows);
  // Until the rows are counted the last pages are unknown: nothing is printed or exported half.
  const bool counting = PreviewRowsCounting(p);
  if (counting) status += u"  |  Counting records...";
  if (gadget(p->status_line)) Ui::SetGadgetText(int(p->status_line), status);
  if (gadget(p->print_button)) Ui::DisableGadget(int(p->print_button), counting);
  // The last export's message (a cancel, a failure) leaves export available; only a missing PDF
  // library takes it away.
  if (gadget(p->export_button))
    Ui::DisableGadget(int(p->export_button), counting || !PdfLibraryProblem().empty());
}

int64_t GoToPreviewPage(ReportPreview* p, int64_t page) {
  if (!p) return 0;
  p->current_page = std::clamp<int64_t>(page, 1, std::max<int64_t>(p->page_count, 1));
  UpdatePreviewStatus(p);
  RedrawPreviewPage(p);
  return p->current_page;
}

int64_t PreviewFirstPage(ReportPreview* p) { return GoToPreviewPage(p, 1); }
int64_t PreviewPrevPage(ReportPreview* p) { return p ? GoToPreviewPage(p, p->current_page - 1) : 0; }
int64_t PreviewNextPage(ReportPreview* p) { return p ? GoToPreviewPage(p, p->current_page + 1) : 0; }
int64_t PreviewLastPage(ReportPreview* p) { return p ? GoToPreviewPage(p, p->page_count) : 0; }

double SetPreviewZoom(ReportPreview* p, double zoom) {
  if (!p) return 0;
  p->zoom = ClampDouble(zoom, 0.25, 4.0);
  if (p->zoom_combo >= 0 && Ui::IsGadget(int(p->zoom_combo))) {
    const int percent = int(p->zoom * 100);
    const int* step = std::find(std::begin(kZoomSteps), std::end(kZoomSteps), percent);
    if (step != std::end(kZoomSteps)) {
      Ui::SetGadgetState(int(p->zoom_combo), step - std::begin(kZoomSteps));
    } else {
      Ui::SetGadgetText(int(p->zoom_combo), N(percent) + u"%");
    }
  }
  UpdatePreviewStatus(p);
  RedrawPreviewPage(p);
  return p->zoom;
}

double PreviewZoomIn(ReportPreview* p) { return p ? SetPreviewZoom(p, p->zoom * 1.25) : 0; }
double PreviewZoomOut(ReportPreview* p) { return p ? SetPreviewZoom(p, p->zoom / 1.25) : 0; }

double ZoomOfComboEntry(int entry) { return entry >= 0 && entry < 6 ? kZoomSteps[entry] / 100.0 : 0; }

}  // namespace Dbb
