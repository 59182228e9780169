// What the Report Designer's tests share: a context over table "orders" without a window, freed
// at the end of its scope, and a static text widget of a given box.
#pragma once

#include <memory>

#include "dbbuilder/reports/designer/report_designer_context.h"

namespace DesignerTest {

struct ContextFree {
  void operator()(Dbb::ReportDesignerContext* c) const { Dbb::DBB_ReportDesigner_Free(c); }
};
using Context = std::unique_ptr<Dbb::ReportDesignerContext, ContextFree>;

inline Context NewContext() { return Context(Dbb::DBB_ReportDesigner_New(-1, -1, nullptr, u"orders", u"")); }

inline Dbb::ReportWidget Widget(const char16_t* id, double x, double y, double width, double height) {
  Dbb::ReportWidget w;
  w.id = id;
  w.type = Dbb::kWidgetStaticText;
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  return w;
}

}  // namespace DesignerTest
