// The band geometry of a list layout on a canvas of a given height, shared by the painter and
// the hit test (canvas pixels; the runtime scales layout units for the display).
#pragma once

#include "dbbuilder/ui/list/list_layout_view.h"

namespace Dbb {

struct ListGeometry {
  int hh = 0;  // header height, 0 without a header
  int fh = 0;  // footer height, 0 without a footer
  int bh = 1;  // body band height, at least 1
  int ft = 0;  // footer top before it is kept below the header: canvas height - fh
};

ListGeometry ListGeometryOf(const DbbListLayoutView* view, int canvasHeight);

// The text a "text" or "field" widget shows for the row (-1 in the header and footer): its merged
// template, else its column's display text ("[Unresolved: " + binding + "]" without such a
// column), else its label ("[Unbound Field]" for a field without one). Uncut.
std::u16string DBB_ListFieldText(DbbListLayoutView* view, const DbbListWidget& widget, int64_t row,
                                 const ExprContext* context);

}  // namespace Dbb
