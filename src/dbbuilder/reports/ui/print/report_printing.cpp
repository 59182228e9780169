// Printing a report: see report_printing.h.
#include "dbbuilder/reports/ui/print/report_printing.h"

#include <algorithm>

#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/reports/layout/report_pages.h"
#include "dbbuilder/reports/model/report_definition.h"
#include "dbbuilder/reports/preview/report_preview.h"
#include "dbbuilder/reports/render/report_render.h"
#include "dbbuilder/reports/render/report_render_cache.h"
#include "dbbuilder/reports/ui/surface/runtime_surface.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/drawing/ui_printer.h"
#include "platform/ui/drawing/ui_printer_geometry.h"

namespace Dbb {

// Turns a paginated report into a print job and reads the paper geometry it needs. PrintReport
// applies a start cell to the preview and hands its pages to PrintReportPages, which settles range
// and printer, sets the paper, opens the job and renders each page through a printer surface. The
// geometry read here feeds both the page fit and the label margin check. The paper size is state
// of the printer runtime, so it is set before the geometry is read and given back with a size of
// 0, 0.
int64_t QueryPrinterGeometry(PrinterGeometry* out) {
  Ui::PrinterPageGeometry page;
  if (!out || !Ui::QueryPrinterPage(&page) || page.resolution < 1) return 0;
  const double dpi = page.resolution;
  // Points to printer dots, rounded by adding a half before the cut: 595 points at 600 dpi are
  // 4958.33 dots, stored as 4958.
  auto units = [&](double points) { return int64_t(points * dpi / 72.0 + 0.5); };
  PrinterGeometry g;
  g.printable_width = page.paint_width;
  g.printable_height = page.paint_height;
  g.offset_x = page.paint_x;
  g.offset_y = page.paint_y;
  g.physical_width = page.full_width;
  g.physical_height = page.full_height;
  g.dpi_x = g.dpi_y = page.resolution;
  g.horizontal_resolution = units(page.paint_width);
  g.vertical_resolution = units(page.paint_height);
  g.offset_x_units = units(page.paint_x);
  g.offset_y_units = units(page.paint_y);
  g.physical_width_units = units(page.full_width);
  g.physical_height_units = units(page.full_height);
  // A printable area that rounds to no dots counts as no geometry. The result is written only
  // after this check, so a failed query leaves the caller's struct as it was.
  if (g.horizontal_resolution < 1 || g.vertical_resolution < 1) return 0;
  *out = g;
  return 1;
}

void SelectReportPaper(const ReportPageSetup& setup) {
  // The sheet as printed holds the larger side in width when it lies landscape.
  const double shortSide = std::min(setup.width, setup.height), longSide = std::max(setup.width, setup.height);
  // The short side goes first and the flag carries the orientation: a 792 x 612 setup is sent as
  // 612, 792, 1. A square sheet counts as upright.
  Ui::SetPrinterPageSize(shortSide, longSide, setup.width > setup.height ? 1 : 0);
}

std::u16string LabelMarginWarning(const ReportDefinition& d) {
  PrinterGeometry g;
  if (!d.label_grid.enabled) return {};
  SelectReportPaper(d.page_setup);
  // Read after the paper is set, so the offsets belong to the label sheet, and before the size is
  // given back.
  const bool known = QueryPrinterGeometry(&g) != 0;
  Ui::SetPrinterPageSize(0, 0);  // the printer keeps the sheet; later jobs choose their own
  if (!known) return {};
  LabelMarginCheck check;
  CheckLabelHardwareMargins(&d.label_grid, d.page_setup.margin_left, d.page_setup.margin_top, g.offset_x, g.offset_y,
                            d.page_setup.width, d.page_setup.height, g.printable_width, g.printable_height, &check);
  return check.message;
}

int64_t PrintReportPages(const ReportDefinition* definition, const ReportPageSet* pages, ReportAggState* state,
                         const std::u16string& jobName, DbbTableSource* source, int64_t ownerWindow,
                         int64_t firstPage, int64_t lastPage, int64_t copies) {
  if (!definition || !pages || pages->page_count == 0) return 0;
  int64_t first = 0, last = 0, runs = 0;
  // Range and copies are settled before the printer is asked for, so a range that cannot be used
  // ends here without a dialog.
  if (!ClampPrintRange(pages->page_count, firstPage, lastPage, copies, &first, &last, &runs)) return 0;
  // An owner of 0 or more brings up the print dialog; a negative one prints without a question and
  // needs a default printer.
  if (ownerWindow >= 0) {
    if (!Ui::PrintRequester(int(ownerWindow))) return 0;
  } else if (!Ui::HasDefaultPrinter()) {
    return 0;
  }
  std::u16string job = jobName.empty() ? definition->name : jobName;
  if (job.empty()) job = u"Quorvex Report";
  // The report's sheet, whatever paper the printer had: a Letter sheet printed on A4 moves its
  // label cells off the paper.
  SelectReportPaper(definition->page_setup);
  // The next job of another kind (the editor's) chooses its own paper again.
  struct PaperBack {
    // Runs on each return below, also when the job or its drawing cannot start.
    ~PaperBack() { Ui::SetPrinterPageSize(0, 0); }
  } paperBack;
  if (!Ui::StartPrinting(job)) return 0;
  // The job is already open here, so it has to be stopped when drawing on it fails.
  if (!Ui::StartDrawingPrinter()) {
    Ui::StopPrinting();
    return 0;
  }
  const ReportPageSetup& setup = definition->page_setup;
  PrinterGeometry g;
  double printableWidth = 0, printableHeight = 0, hardwareX = 0, hardwareY = 0;
  if (QueryPrinterGeometry(&g)) {
    printableWidth = g.printable_width;
    printableHeight = g.printable_height;
    hardwareX = g.offset_x;
    hardwareY = g.offset_y;
  } else {
    printableWidth = Ui::PrinterPageWidth();
    printableHeight = Ui::PrinterPageHeight();
  }
  double scale = 1, offsetX = 0, offsetY = 0;
  // One fit serves the whole job, since its pages share one sheet size and one scale mode.
  ComputePrintFit(setup.width, setup.height, printableWidth, printableHeight, setup.scale_mode, &scale, &offsetX,
                  &offsetY);
  RuntimeSurface surface(hardwareX, hardwareY);
  ExprContext* context = ExprNewContext();
  ReportRenderCache cache;
  bool firstPageOfJob = true;
  // Copies are whole runs: pages 2 to 3 in two copies come out as 2, 3, 2, 3.
  for (int64_t copy = 0; copy < runs; ++copy) {
    for (const ReportPage& page : pages->pages) {
      if (page.page_number < first || page.page_number > last) continue;
      // The flag spans all copies, so the first page of the second copy asks for a new sheet while
      // the very first page of the job does not.
      if (!firstPageOfJob) surface.NewPage();
      firstPageOfJob = false;
      // Clears the shift and scale of the page before; without this they would add up from page to
      // page.
      surface.ResetTransform();
      double originX = 0, originY = 0, pageScale = 1;
      PrintPageOrigin(setup.scale_mode, scale, offsetX, offsetY, hardwareX, hardwareY, &originX, &originY,
                      &pageScale);
      if (originX != 0 || originY != 0) surface.Translate(originX, originY);
      if (pageScale != 1) surface.Scale(pageScale, pageScale);
      RenderReportPage(definition, &page, state, pages->page_count, pages->total_rows, source, context, &surface,
                       &cache);
    }
  }
  ExprFreeContext(context);
  // Drawing is closed before the job; the answer of closing the job decides whether it counts as
  // sent.
  Ui::StopDrawing();
  return Ui::StopPrinting() ? 1 : 0;
}

int64_t PrintReport(ReportPreview* preview, int64_t firstPage, int64_t lastPage, int64_t copies,
                    int64_t startCellIndex) {
  if (!preview) return 0;
  ReportDefinition& d = preview->definition;
  // A negative start cell keeps the present one. A changed cell is stored in the preview's own
  // definition and the pages are built again, since they were laid out for the old cell.
  if (d.label_grid.enabled && startCellIndex >= 0 && startCellIndex != d.label_grid.start_cell_index) {
    d.label_grid.start_cell_index = startCellIndex;
    RebuildPreviewPages(preview, u"", 1);
  }
  // Checked against the printer selected so far. It stays set when printing fails; after a sent
  // job the check is repeated only if it is empty.
  preview->print_warning = LabelMarginWarning(d);
  if (!PrintReportPages(&d, &preview->pages, &preview->state, d.name, preview->source, preview->window, firstPage,
                        lastPage, copies)) {
    preview->print_message = u"Printing canceled or printer device unavailable.";
    return 0;
  }
  // The printer chosen in the dialog is the selected one now.
  if (preview->print_warning.empty()) preview->print_warning = LabelMarginWarning(d);
  preview->print_message.clear();
  return 1;
}

}  // namespace Dbb
