// The designer record's small shared helpers: unit conversion, bands, lookups and the window calls.
#include "dbbuilder/forms/designer/designer_model.h"

#include <cmath>

namespace Dbb {

namespace {

// Rounds half up, saturating so that a wild coordinate never overflows the conversion.
int64_t RoundHalfUp(double value) {
  // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
  const double r = std::floor(value + 0.5);
  // The negated test also catches NaN, which fails every ordered comparison; r != r then tells it
  // apart and gives 0. The limits lie inside the int64_t range, so the final cast is always
  // defined.
  if (!(r > -9.0e18)) return r != r ? 0 : INT64_MIN / 2;
  if (r > 9.0e18) return INT64_MAX / 2;
  return static_cast<int64_t>(r);
}

}  // namespace

// At scale 1.5, 5 units become 7.5 and so 8 pixels. A scale that is not above zero returns the
// value unchanged, which in the reverse conversion also avoids a division by zero.
int64_t DesignerToDevice(int64_t value, double scale) {
  return scale > 0 ? RoundHalfUp(double(value) * scale) : value;
}

int64_t DesignerToLayout(int64_t value, double scale) {
  return scale > 0 ? RoundHalfUp(double(value) / scale) : value;
}

const std::u16string& DesignerWidgetBand(const DbbDesignerWidget& widget) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::u16string body = u"body";
  return widget.band.empty() ? body : widget.band;
}

bool DesignerIsList(const DbbLayoutDesigner& designer) { return designer.kind == u"list"; }

bool DesignerWidgetInActiveBand(const DbbLayoutDesigner& designer, const DbbDesignerWidget& widget) {
  return !DesignerIsList(designer) || DesignerWidgetBand(widget) == designer.active_band;
}

// The pointer goes into the widgets vector and is good only until widgets are added, removed or
// reordered.
DbbDesignerWidget* FindDesignerWidget(DbbLayoutDesigner* designer, const std::u16string& id) {
  if (!designer) return nullptr;
  for (DbbDesignerWidget& w : designer->widgets)
    if (w.id == id) return &w;
  return nullptr;
}

void RedrawDesigner(DbbLayoutDesigner* designer) {
  if (designer && designer->calls.redraw) designer->calls.redraw(designer);
}

void SetDesignerCursor(DbbLayoutDesigner* designer, int64_t canvas, DesignerCursor cursor) {
  if (designer && designer->calls.set_cursor) designer->calls.set_cursor(canvas, cursor);
}

bool DesignerGadgetExists(const DbbLayoutDesigner* designer, int64_t gadget) {
  if (!designer || gadget < 0) return false;
  return !designer->calls.gadget_exists || designer->calls.gadget_exists(gadget);
}

}  // namespace Dbb
