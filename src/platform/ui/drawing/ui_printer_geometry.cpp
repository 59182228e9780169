// The printer's page geometry: see ui_printer_geometry.h.
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_printer_geometry.h"
#include "platform/ui/ui_private.h"

namespace Ui {

bool QueryPrinterPage(PrinterPageGeometry* out) {
  QPrinter* printer = Detail::CurrentPrinter();
  if (!out || !printer) return false;
  // The printable area is the sheet less the printer's own unprintable margins (none on PDF),
  // whatever margins a job draws with.
  QPageLayout layout = printer->pageLayout();
  layout.setUnits(QPageLayout::Point);
  const QRectF full = layout.fullRectPoints();
  if (full.width() <= 0 || full.height() <= 0) return false;
  const QMarginsF hardware = layout.minimumMargins();
  out->full_width = full.width();
  out->full_height = full.height();
  out->paint_x = hardware.left();
  out->paint_y = hardware.top();
  out->paint_width = std::max(1.0, full.width() - hardware.left() - hardware.right());
  out->paint_height = std::max(1.0, full.height() - hardware.top() - hardware.bottom());
  out->resolution = printer->resolution();
  return true;
}

bool HasDefaultPrinter() {
  if (!EnsureGuiContext()) return false;
  return !QPrinterInfo::defaultPrinter().isNull();
}

}  // namespace Ui
