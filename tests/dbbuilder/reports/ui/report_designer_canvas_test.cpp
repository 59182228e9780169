// The Report Designer's canvas events on a context without a window: a press near a band's edge
// resizes it, presses select bands and widgets, drags move widgets inside the page.
#include <gtest/gtest.h>

#include <memory>

#include "dbbuilder/reports/designer/report_designer_context.h"
#include "tests/dbbuilder/reports/designer/designer_test_context.h"
#include "dbbuilder/reports/ui/designer/report_designer_canvas.h"
#include "platform/ui/input/ui_events.h"

using namespace Dbb;

namespace {

using DesignerTest::Context;
using DesignerTest::NewContext;
using DesignerTest::Widget;

TEST(ReportDesignerCanvasTest, PressNearAnEdgeResizesDownToTheLeast) {
  Context c = NewContext();
  const double bottom = c->band_rows[0].bottom;
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonDown, 100, int(bottom + 3));
  EXPECT_EQ(c->resizing, 1);
  EXPECT_EQ(c->resize_row, 0);
  EXPECT_EQ(c->selected_row, -1);  // a resize selects nothing
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 100, int(bottom + 3 - 10));
  EXPECT_EQ(c->band_rows[0].height, 10);
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 100, int(bottom + 3 - 30));
  EXPECT_EQ(c->band_rows[0].height, 4);
  EXPECT_EQ(c->definition.detail_band.height, 4);
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonUp, 100, int(bottom - 27));
  EXPECT_EQ(c->resizing, 0);
  EXPECT_EQ(c->resize_row, -1);
  EXPECT_TRUE(c->modified);
  // Hovering: the edge under the pointer is the hover row, elsewhere none.
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 50, int(c->band_rows[0].bottom - 4));
  EXPECT_EQ(c->hover_row, 0);
  EXPECT_EQ(DBB_ReportDesigner_BandEdgeAt(c.get(), c->band_rows[0].bottom + 4.5), -1);
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 50, 200);
  EXPECT_EQ(c->hover_row, -1);
}

TEST(ReportDesignerCanvasTest, PressesSelectBandsAndWidgetsAndDragsMoveInsideThePage) {
  Context c = NewContext();
  c->definition.detail_band.height = 60;
  c->definition.detail_band.widgets = {Widget(u"a", 0, 0, 100, 20), Widget(u"b", 50, 5, 40, 10)};
  DBB_ReportDesigner_BuildBandRows(c.get());
  const double top = c->band_rows[0].top;
  // The label strip selects the band and no widget.
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonDown, 45, int(top - 8));
  EXPECT_EQ(c->selected_row, 0);
  EXPECT_EQ(c->selected_widget_id, u"");
  EXPECT_EQ(c->dragging, 0);
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonUp, 45, int(top - 8));
  // The first widget in list order wins where two overlap; x 0 lies 10 inside the column at 30.
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonDown, 95, int(top + 8));
  EXPECT_EQ(c->selected_widget_id, u"a");
  EXPECT_EQ(c->dragging, 1);
  // Dragged far right on A4 with 36-point margins (523 printable): it stops at 423; above the band at 0.
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 95 + 600, int(top + 8 - 50));
  ReportWidget* a = FindReportWidget(&c->definition, u"a", nullptr);
  EXPECT_EQ(a->x, 423);
  EXPECT_EQ(a->y, 0);
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeMouseMove, 95 + 10, int(top + 8 + 100));
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(a->y, 40);  // band 60 less widget 20
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonUp, 0, 0);
  EXPECT_EQ(c->dragging, 0);
  EXPECT_EQ(c->drag_widget_id, u"");
  // Outside every band: no row, no widget.
  DBB_ReportDesigner_CanvasEvent(c.get(), Ui::TypeLeftButtonDown, 95, 300);
  EXPECT_EQ(c->selected_row, -1);
  EXPECT_EQ(c->selected_widget_id, u"");
}

}  // namespace
