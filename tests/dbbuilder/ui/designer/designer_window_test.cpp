// The layout designer in a DB Builder window offscreen: opening with the container's size and the
// designer settings, the pixels of its canvases, band canvases, resizing, the Edit menu and the
// switches into and out of the designer.
#include <filesystem>
#include <string>

#include "core/text/number_text.h"
#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/designer/designer_events.h"
#include "dbbuilder/forms/designer/designer_model.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "dbbuilder/forms/layouts/layout_store_job.h"
#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/ui/designer/designer_draw.h"
#include "dbbuilder/ui/designer/designer_window.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/list/list_layout_view.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;

// These colours are compared for exact equality with drawn pixels, so they have to match what the
// designer paints. A changed drawing colour needs the same change here, or the counts of dots,
// handles and guides fall to 0.
constexpr int kBack = Ui::Rgb(30, 32, 36);
constexpr int kDot = Ui::Rgb(55, 60, 70);
constexpr int kHandle = Ui::Rgb(255, 255, 255);
constexpr int kGuide = Ui::Rgb(0, 225, 255);

// The recursive query yields 1 to 9, so there are nine rows; the third is (3, 'c3', 4.5). The row
// test needs enough of them to stand on row 5.
const std::u16string kOrders =
    u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer TEXT, total REAL);"
    u"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
    u"INSERT INTO orders SELECT i, 'c' || i, i * 1.5 FROM k;";

class DesignerWindow : public DbbWindowFixture {
 protected:
  // Opens the orders database in a new window and keeps its session for the helpers below. A
  // failing ASSERT here returns from Open() alone and the calling test runs on, since it is a void
  // function of its own.
  void Open(const std::u16string& extra = u"") {
    session_ = OpenInWindow("designer.sqlite", kOrders + extra);
    ASSERT_NE(session_, nullptr);
    ASSERT_NE(session_->designer, nullptr);
  }
  // Draws what is pending, then routes waiting events until none is left. A simulated shortcut
  // takes effect through this loop, so tests call it between SimulateKey and the checks on the
  // result.
  void Pump() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0)) RouteDbbWindowEvent(Ui::CurrentEvent());
  }
  // The canvas's pixel as red + 256 green + 65536 blue.
  int Pixel(int64_t canvas, int x, int y) {
    // The grab makes a new image on each call, which has to be freed here. The mask drops the top
    // byte, so that the rest can be compared with a Ui::Rgb value.
    const int image = Ui::GrabGadgetImage(int(canvas), Ui::Any);
    const int p = Ui::GetImagePixel(image, x, y) & 0xFFFFFF;
    Ui::FreeImage(image);
    return p;
  }
  // Counts the pixels of exactly this colour on the whole canvas, so anything else drawn in the
  // same colour counts too. 0 means that nothing of that colour is visible.
  int CountPixels(int64_t canvas, int color) {
    const int image = Ui::GrabGadgetImage(int(canvas), Ui::Any);
    int n = 0;
    for (int y = 0; y < Ui::ImageHeight(image); ++y)
      for (int x = 0; x < Ui::ImageWidth(image); ++x) n += (Ui::GetImagePixel(image, x, y) & 0xFFFFFF) == color;
    Ui::FreeImage(image);
    return n;
  }
  // A designer of no table in a new container of the session's window.
  DbbLayoutDesigner* Bare(int width, int height, const std::u16string& kind = u"form") {
    // The container starts at y 40, below the toolbar row. The designer returned is not the
    // session's, so the test that asks for it frees it with FreeLayoutDesigner.
    const int container =
        Ui::ContainerGadget(Ui::Any, Ui::Place{int(session_->window), -1, 0, 40, width, height});
    return OpenLayoutDesigner(container, session_->window, G_DbbDatabase, u"", kind);
  }
  // The session keeps one designer across view switches and table changes; tests hold this pointer
  // while the layout in it is replaced.
  DbbLayoutDesigner* D() { return session_->designer; }
  // Reads the stored form layout of orders from the database, not from the model. It is empty
  // until a form layout has been saved.
  std::u16string StoredLayout() { return GetLayoutJson(G_DbbDatabase, u"orders", u"form"); }
  DbbSession* session_ = nullptr;
};

TEST_F(DesignerWindow, OpensWithTheContainerSizeAndReadsTheDesignerSettings) {
  Open();
  struct Case {
    const char16_t *spacing, *visible, *snap;
    int64_t want_spacing, want_visible, want_snap;
  };
  // Empty text gives the defaults 8, 1 and 1. A spacing of "0" falls back to 8. The two switches
  // are taken as numbers: "abc" and "yes" count as 0, and "2" becomes 1.
  const Case cases[] = {
      {u"", u"", u"", 8, 1, 1},
      {u"0", u"0", u"abc", 8, 0, 0},
      {u"12", u"yes", u"2", 12, 0, 1},
  };
  for (const Case& c : cases) {
    // All three settings are written in each round, even the empty ones, so that no value of the
    // round before is left over.
    for (const auto& [key, value] : {std::pair{u"designer.grid_spacing", c.spacing},
                                     std::pair{u"designer.grid_visible", c.visible},
                                     std::pair{u"designer.snap_enabled", c.snap}})
      ASSERT_TRUE(SetDbbSetting(G_DbbDatabase, key, value));
    // The container is 50 wide but the canvas is expected at 800: a width this small is replaced,
    // while the height of 300 is taken over.
    DbbLayoutDesigner* d = Bare(50, 300);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->canvas_width, 800);
    EXPECT_EQ(d->canvas_height, 300);
    EXPECT_EQ(Ui::GadgetWidth(int(d->canvas)), 800);
    EXPECT_EQ(d->grid_spacing, c.want_spacing);
    EXPECT_EQ(d->grid_visible, c.want_visible);
    EXPECT_EQ(d->snap_enabled, c.want_snap);
    // Dots lie on multiples of the spacing and are one pixel wide: with 8 there is one at (8, 8)
    // and background at (9, 8). With the grid switched off, the first point is background as well.
    const int64_t s = d->grid_spacing;
    EXPECT_EQ(Pixel(d->canvas, int(s), int(s)), c.want_visible ? kDot : kBack);
    EXPECT_EQ(Pixel(d->canvas, int(s) + 1, int(s)), kBack);
    FreeLayoutDesigner(d);
  }
  // A spacing under 4 device pixels draws no dots.
  DbbLayoutDesigner* d = Bare(400, 300);
  d->grid_visible = 1;
  d->grid_spacing = 3;
  // The fields were set directly, which draws nothing by itself, so the canvas must be redrawn
  // before its pixels are counted.
  RedrawDesigner(d);
  EXPECT_EQ(CountPixels(d->canvas, kDot), 0);
  d->grid_spacing = 4;
  RedrawDesigner(d);
  // A 400 by 300 area at a spacing of 4 has about 100 * 75 = 7500 grid points, so the limit of
  // 1000 leaves ample room.
  EXPECT_GT(CountPixels(d->canvas, kDot), 1000);
  FreeLayoutDesigner(d);
  EXPECT_EQ(OpenLayoutDesigner(-1, session_->window, G_DbbDatabase, u"orders", u"form"), nullptr);
}

TEST_F(DesignerWindow, ListLayoutsStackTheirBandCanvasesFourPixelsApart) {
  Open();
  // The kind is given with spaces and in capitals on purpose; the designer trims it and makes it
  // lower case before it chooses the canvases.
  DbbLayoutDesigner* d = Bare(600, 400, u" LIST ");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, u"list");
  // A list layout has no form canvas; -1 stands in its place, and the three band canvases do the
  // work.
  EXPECT_EQ(d->canvas, -1);
  EXPECT_EQ(Ui::GadgetY(int(d->header_canvas)), 0);
  EXPECT_EQ(Ui::GadgetHeight(int(d->header_canvas)), 40);
  // The header ends at 40 and the gap of 4 puts the body at 44.
  EXPECT_EQ(Ui::GadgetY(int(d->body_canvas)), 44);
  EXPECT_FALSE(Ui::IsGadgetVisible(int(d->footer_canvas)));
  d->has_footer = 1;
  LayoutBandCanvases(d);
  // The footer follows the body's 32 pixels and one more gap: 44 + 32 + 4 = 80.
  EXPECT_EQ(Ui::GadgetY(int(d->footer_canvas)), 44 + 32 + 4);
  d->has_header = d->has_footer = 0;
  LayoutBandCanvases(d);
  EXPECT_FALSE(Ui::IsGadgetVisible(int(d->header_canvas)));
  EXPECT_TRUE(Ui::IsGadgetVisible(int(d->body_canvas)));
  // A hidden header takes up neither its height nor its gap, so the body moves to the top. The
  // body stays visible with both other bands off.
  EXPECT_EQ(Ui::GadgetY(int(d->body_canvas)), 0);
  FreeLayoutDesigner(d);
}

TEST_F(DesignerWindow, HandlesForOneSelectedWidgetAndGuidesOnlyDuringASnappedDrag) {
  Open();
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  ASSERT_GE(d->widgets.size(), 3u);
  // A copy, not a reference: the drag below moves the widget, and the mouse positions are worked
  // out from where it stood before.
  const DbbDesignerWidget first = d->widgets[1];  // the first lies on the canvas's top edge
  ASSERT_GE(first.y, 10);
  EXPECT_EQ(Pixel(d->canvas, int(first.x), int(first.y)), Ui::Rgb(70, 76, 88));  // the box outline
  SelectWidget(d, first.id, 0);
  RedrawDesigner(d);
  // The corner handle reaches outside the box, so a point 2 pixels up and left of the corner
  // already lies in it.
  EXPECT_EQ(Pixel(d->canvas, int(first.x) - 2, int(first.y) - 2), kHandle);
  // A 6 by 6 square with a one pixel border has 4 * 4 = 16 white pixels inside, so eight of them
  // make 128. The exact count also requires that nothing else on the canvas is pure white.
  EXPECT_EQ(CountPixels(d->canvas, kHandle), 8 * 16);  // eight 6x6 squares, their insides white
  // The last argument 1 adds to the selection where 0 above replaced it. Two widgets are now
  // selected, and the handles disappear.
  SelectWidget(d, d->widgets[2].id, 1);
  RedrawDesigner(d);
  EXPECT_EQ(CountPixels(d->canvas, kHandle), 0);
  EXPECT_EQ(CountPixels(d->canvas, kGuide), 0);
  // A drag of the first widget near the second's left edge snaps and shows a guide.
  ClearDesignerSelection(d);
  const int64_t canvas = d->canvas;
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Press, int(first.x) + 5, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Move, int(first.x) + 8, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Move, int(first.x) + 5, int(first.y) + 9);
  EXPECT_EQ(d->moving, 1);
  // A guide that is not shown has a negative position. Which of the two directions snaps depends
  // on the default layout, so either will do.
  EXPECT_TRUE(d->guide_x >= 0 || d->guide_y >= 0);
  EXPECT_GT(CountPixels(canvas, kGuide), 100);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Release, int(first.x) + 5, int(first.y) + 9);
  // The release has to take the guide off the canvas as well, not just end the drag.
  EXPECT_EQ(CountPixels(canvas, kGuide), 0);
}

// The window's new size is the designer's: each widget follows its anchors (right only moves,
// neither moves by half, both stretch but stay 20 wide), the label with its box; the resize
// itself stores nothing and leaves the model clean, the next save stores the new geometry.
TEST_F(DesignerWindow, ResizingTheWindowMovesTheWidgetsByTheirAnchors) {
  Open();
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  ASSERT_GE(d->widgets.size(), 3u);
  struct Anchors {
    int64_t left, right;
  };
  // One entry for each of the first three widgets, in the order right only, both, neither; the
  // loop below relies on these positions.
  const Anchors anchors[] = {{0, 1}, {1, 1}, {0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    d->widgets[i].anchor_left = anchors[i].left;
    d->widgets[i].anchor_right = anchors[i].right;
  }
  // The anchors were written straight into the model, which does not mark it as changed. Without
  // this flag, leaving the designer would store nothing.
  d->dirty = 1;
  SetDbbViewMode(0, session_);  // leaving stores it
  const std::u16string stored = StoredLayout();
  ASSERT_FALSE(stored.empty());
  SetDbbViewMode(2, session_);
  const int window = int(session_->window);
  // First wider by 100, then narrower by far more than there is. From 1024 the width goes to 1124,
  // and the second step would give 124, which the lower limit lifts to 200.
  for (int grow : {100, -1000}) {
    // Taken anew in each round, as the second resize starts from the geometry that the first one
    // left.
    const std::vector<DbbDesignerWidget> before = d->widgets;
    const int64_t oldWidth = d->canvas_width, oldHeight = d->canvas_height;
    Ui::ResizeWindow(window, Ui::WindowX(window), Ui::WindowY(window), std::max(Ui::WindowWidth(window) + grow, 200),
                     Ui::WindowHeight(window));
    ResizeDbbWindow(session_);
    const int64_t dx = d->canvas_width - oldWidth;
    ASSERT_NE(dx, 0) << grow;
    EXPECT_EQ(d->canvas_width, Ui::GadgetWidth(int(session_->designer_container)));
    EXPECT_EQ(d->canvas_height, oldHeight);
    const DbbDesignerWidget &right = d->widgets[0], &both = d->widgets[1], &neither = d->widgets[2];
    EXPECT_EQ(right.x, before[0].x + dx) << grow;
    EXPECT_EQ(right.label_x, before[0].label_x + dx) << grow;
    EXPECT_EQ(right.width, before[0].width) << grow;
    EXPECT_EQ(both.x, before[1].x) << grow;
    EXPECT_EQ(both.width, std::max<int64_t>(before[1].width + dx, 20)) << grow;
    // Half the change in whole pixels: a window 100 wider moves this widget by 50. Its label gets
    // the same offset, so the two stay together.
    EXPECT_EQ(neither.x, before[2].x + dx / 2) << grow;
    EXPECT_EQ(neither.label_x, before[2].label_x + dx / 2) << grow;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(d->widgets[i].y, before[i].y) << grow;
    // A resize must not count as an edit, or leaving the designer after one would overwrite the
    // stored layout with the geometry of the current window.
    EXPECT_EQ(d->dirty, 0) << grow;
  }
  EXPECT_EQ(d->widgets[1].width, 20);  // shrunk by more than it was wide
  SetDbbViewMode(0, session_);
  EXPECT_EQ(StoredLayout(), stored);  // a clean model is not stored on leaving
  SetDbbViewMode(2, session_);
  // An explicit save writes even a clean model, and now the canvas width in the stored text is the
  // resized one.
  ASSERT_TRUE(SaveLayout(d));
  EXPECT_NE(StoredLayout().find(u"\"width\": " + FormatIntU16(d->canvas_width)), std::u16string::npos);
}

TEST_F(DesignerWindow, TheEditMenuFollowsTheHistoryAndTheSelection) {
  Open();
  const int window = int(session_->window);
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  const auto enabled = [&](int id) { return Ui::IsMenuItemEnabled(window, id); };
  // Right after entering, nothing is selected and there is no history, so the whole range 1020 to
  // 1027 is off.
  for (int id = 1020; id <= 1027; ++id) EXPECT_FALSE(enabled(id)) << id;
  // One click selects one widget: the arrange items and Ungroup, not Group.
  Ui::SimulateMouse(int(d->canvas), Ui::Mouse_Click, int(d->widgets[0].x) + 5, int(d->widgets[0].y) + 5);
  EXPECT_EQ(d->selection_count, 1);
  for (int id = 1022; id <= 1025; ++id) EXPECT_TRUE(enabled(id)) << id;
  EXPECT_FALSE(enabled(1026));
  EXPECT_TRUE(enabled(1027));
  EXPECT_FALSE(enabled(1020));
  // With Ctrl held, the click adds the second widget to the selection, and Group becomes available
  // at two.
  Ui::SimulateMouse(int(d->canvas), Ui::Mouse_Click, int(d->widgets[1].x) + 5, int(d->widgets[1].y) + 5, 1,
                    Ui::ModCtrl);
  ASSERT_EQ(d->selection_count, 2);
  EXPECT_TRUE(enabled(1026));
  Ui::SimulateKey(window, int(d->canvas), 'G' | Ui::KeyCtrl);
  Pump();
  // Checked for being non-empty first, because two ungrouped widgets would also have equal ids.
  EXPECT_FALSE(d->widgets[0].group_id.empty());
  EXPECT_EQ(d->widgets[0].group_id, d->widgets[1].group_id);
  EXPECT_TRUE(enabled(1020));
  EXPECT_FALSE(enabled(1021));
  // The grouping is undone: the group id is gone, and 1021, which was off while there was nothing
  // to redo, is now on.
  Ui::SimulateKey(window, int(d->canvas), 'Z' | Ui::KeyCtrl);
  Pump();
  EXPECT_TRUE(d->widgets[0].group_id.empty());
  EXPECT_TRUE(enabled(1021));
  // Outside the designer the items are disabled and Ctrl+Z reaches the focused field.
  SetDbbViewMode(0, session_);
  for (int id = 1020; id <= 1027; ++id) EXPECT_FALSE(enabled(id)) << id;
  const int field = int(session_->find_field);
  Ui::SetActiveGadget(field);
  Ui::SimulateKey(window, field, 'a', u"a");
  Ui::SimulateKey(window, field, 'b', u"b");
  ASSERT_EQ(Ui::GetGadgetText(field), u"ab");
  // If the undo item had stayed enabled, its window shortcut would take the key before the field
  // saw it. The check just asks for changed text, since how much one undo removes is up to the
  // field.
  Ui::SimulateKey(window, field, 'Z' | Ui::KeyCtrl);
  Pump();
  EXPECT_NE(Ui::GetGadgetText(field), u"ab");
}

TEST_F(DesignerWindow, ADragIsStoredJustAfterItsReleaseIsDrawn) {
  Open();
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  ASSERT_GE(d->widgets.size(), 2u);
  const DbbDesignerWidget first = d->widgets[1];
  const int64_t canvas = d->canvas;
  // Press, move and release 40 pixels to the right. The press lies 5 pixels inside the box, so
  // that it hits the widget.
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Press, int(first.x) + 5, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Move, int(first.x) + 45, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Release, int(first.x) + 45, int(first.y) + 5);
  EXPECT_EQ(d->dirty, 1) << "the release is drawn before the layout is stored";
  // Nothing is stored yet: the release leaves the model dirty and the store to a timer.
  EXPECT_TRUE(StoredLayout().empty());
  // The timer starts the store on a worker and takes its outcome in when it has ended.
  for (int i = 0; i < 100 && (d->dirty || LayoutStorePending(d)); ++i) {
    // At most 100 rounds with waits of up to 20 ms, so a store that does not end fails the checks
    // after about two seconds of waiting instead of hanging the test. Routing the events is what
    // lets the timer and the worker's outcome be handled.
    Ui::FlushToolkit();
    if (Ui::WaitWindowEvent(20)) RouteDbbWindowEvent(Ui::CurrentEvent());
  }
  EXPECT_EQ(d->dirty, 0);
  EXPECT_FALSE(LayoutStorePending(d));
  // The final x is read from the model by the widget's id, not worked out as first.x + 40, because
  // snapping may shift the drop by a few pixels.
  const std::u16string moved = Utf8ToUtf16(std::to_string(FindDesignerWidget(d, first.id)->x));
  EXPECT_NE(StoredLayout().find(u"\"x\": " + moved), std::u16string::npos);

  // Leaving at once stores the next drag itself; the waiting save then has nothing to do.
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Press, int(first.x) + 45, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Move, int(first.x) + 85, int(first.y) + 5);
  Ui::SimulateMouse(int(canvas), Ui::Mouse_Release, int(first.x) + 85, int(first.y) + 5);
  // Leaving the designer stores the layout before the call returns, so the checks follow without
  // an event loop between them.
  SetDbbViewMode(1, session_);
  EXPECT_EQ(d->dirty, 0);
  const std::u16string again = Utf8ToUtf16(std::to_string(FindDesignerWidget(d, first.id)->x));
  EXPECT_NE(StoredLayout().find(u"\"x\": " + again), std::u16string::npos);
  // Routes what the second release left waiting. A late save must find a clean model and leave it
  // so.
  Pump();
  EXPECT_EQ(d->dirty, 0);
}

TEST_F(DesignerWindow, TheSwitchKeepsTheRowAndLeavingStoresTheLayout) {
  Open();
  SetDbbViewMode(1, session_);
  ASSERT_NE(session_->form, nullptr);
  // The row is set on the form alone. Entering the designer has to carry it over to the grid,
  // which is where the next check looks.
  session_->form->current_row = 5;
  SetDbbViewMode(2, session_);
  EXPECT_EQ(session_->grid->CurRow, 5);
  DbbLayoutDesigner* d = D();
  ASSERT_FALSE(d->widgets.empty());
  EXPECT_TRUE(StoredLayout().empty());  // a default layout is stored by the first change
  // The model is changed by hand, so the dirty flag has to be set by hand too; leaving then writes
  // the layout.
  d->widgets[0].x += 40;
  d->dirty = 1;
  SetDbbViewMode(1, session_);
  EXPECT_NE(StoredLayout().find(u"\"x\": " + Utf8ToUtf16(std::to_string(d->widgets[0].x))), std::u16string::npos);
  EXPECT_EQ(session_->view_mode, 1);
}

// A table whose form view shows its list layout: Ctrl+L opens that list in the designer (its band
// canvases, its widgets), a change is stored as the list, and the form view still shows the list
// with the change. The form layout of the table is untouched.
TEST_F(DesignerWindow, CtrlLOpensTheListLayoutTheFormViewShowsAndSavesItAsTheList) {
  Open();
  // A list definition with a header that holds no widgets, a body with two fields and no footer.
  // The x of 170 for total is the value that is followed through the designer and changed to 200
  // below.
  const std::u16string list =
      u"{\"kind\": \"list\", \"header_band\": {\"height\": 40, \"widgets\": []}, \"body_band\": {\"height\": 32, "
      u"\"widgets\": [{\"id\": \"w_1\", \"type\": \"field\", \"column_name\": \"customer\", \"band\": \"body\", "
      u"\"x\": 10, \"y\": 4, \"width\": 150, \"height\": 24}, {\"id\": \"w_2\", \"type\": \"field\", "
      u"\"column_name\": \"total\", \"band\": \"body\", \"x\": 170, \"y\": 4, \"width\": 90, \"height\": 24}]}}";
  std::u16string reason;
  ASSERT_TRUE(SaveDbbLayout(G_DbbDatabase, u"orders", u"orders List", u"list", list, &reason)) << Utf16ToUtf8(reason);
  // The layout was written directly to the database, so the table is selected again before the
  // form view is expected to show it.
  SwitchDbbTable(u"orders", session_);
  SetDbbViewMode(1, session_);
  ASSERT_TRUE(session_->list_view->Loaded);
  const int window = int(session_->window);
  Ui::SimulateKey(window, int(session_->canvas), 'L' | Ui::KeyCtrl);
  Pump();
  ASSERT_EQ(session_->view_mode, 2);
  DbbLayoutDesigner* d = D();
  EXPECT_EQ(d->kind, u"list");
  EXPECT_EQ(d->layout_name, u"orders List");
  ASSERT_EQ(d->widgets.size(), 2u);
  EXPECT_EQ(d->widgets[0].column, u"customer");
  EXPECT_EQ(d->widgets[1].x, 170);
  ASSERT_TRUE(Ui::IsGadget(int(d->body_canvas)));
  EXPECT_TRUE(Ui::IsGadgetVisible(int(d->body_canvas)));
  // Either state is accepted: the form canvas may not exist at all, or it may exist and be hidden.
  EXPECT_TRUE(!Ui::IsGadget(int(d->canvas)) || !Ui::IsGadgetVisible(int(d->canvas))) << "the form canvas is hidden";

  d->widgets[1].x = 200;
  d->dirty = 1;
  Ui::SimulateKey(window, int(d->body_canvas), 'L' | Ui::KeyCtrl);  // back to the form view
  Pump();
  EXPECT_EQ(session_->view_mode, 1);
  // StoredLayout() asks for the kind "form". Had the designer saved under the wrong kind, the text
  // would turn up here and the list would keep its old x.
  EXPECT_TRUE(StoredLayout().empty()) << "no form layout was written";
  EXPECT_EQ(GetLatestLayoutKind(G_DbbDatabase, u"orders"), u"list");
  const std::u16string stored = GetLayoutJson(G_DbbDatabase, u"orders", u"list");
  EXPECT_NE(stored.find(u"\"x\": 200"), std::u16string::npos) << Utf16ToUtf8(stored);
  ASSERT_TRUE(session_->list_view->Loaded) << "the form view shows the list, not a form";
  ASSERT_EQ(session_->list_view->BodyWidgets.size(), 2u);
  // The list view was loaded before the change, so an X of 200 shows that it was read again after
  // the designer stored the layout.
  EXPECT_EQ(session_->list_view->BodyWidgets[1].X, 200);

  // A table without a list layout opens its form layout again, on the form canvas.
  SwitchDbbTable(u"orders", session_);
  // With the list view emptied, entering the designer picks the form layout. It is the same
  // designer object as before, now with another kind and its form canvas shown.
  DBB_ListClearLayout(session_->list_view);
  SetDbbViewMode(2, session_);
  EXPECT_EQ(d->kind, u"form");
  EXPECT_TRUE(Ui::IsGadgetVisible(int(d->canvas)));
}

// The demo database as the build makes it, and with the "kind" member taken out of its stored
// definitions (as earlier copies of it stored them): Ctrl+L opens each layout in the designer
// with the widgets the window draws, the products' list in its three bands, the orders' form on
// the form canvas.
TEST_F(DesignerWindow, CtrlLOpensTheDemosStoredLayoutsWithTheirWidgets) {
  std::string demo = QUORVEX_BIN_DIR;
  demo += "/data/templates/bundled/demo.sqlite";
  ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
  // Two passes over the same steps, the second on a copy whose layout definitions have lost their
  // "kind", so the kind has to be found without that member.
  for (const bool withoutKind : {false, true}) {
    SCOPED_TRACE(withoutKind ? "definitions without \"kind\"" : "as shipped");
    const std::string copy = dir_ + (withoutKind ? "/demo_without_kind.sqlite" : "/demo.sqlite");
    // The tests work on a copy, as the second pass rewrites its definitions. Without
    // overwrite_existing, a copy left in the test folder by an earlier run would make copy_file
    // throw.
    std::filesystem::copy_file(demo, copy, std::filesystem::copy_options::overwrite_existing);
    if (withoutKind) {
      sqlite3* db = nullptr;
      ASSERT_EQ(DbOpen(Utf8ToUtf16(copy), false, &db), 0);
      ASSERT_EQ(DbExec(db, u"UPDATE _dbb_layouts SET layout_def_json = json_remove(layout_def_json, '$.kind');"), 0);
      // json_extract gives NULL for a member that is not there, so the count shows that the update
      // reached both layouts.
      EXPECT_EQ(DbQueryInt(db, u"SELECT count(*) FROM _dbb_layouts WHERE json_extract(layout_def_json, '$.kind') "
                               u"IS NULL;", -1),
                2);
      DbClose(db);
    }
    session_ = DbbSessionByWindow(ShowDbbWindow(u"", 1024, 768));
    ASSERT_TRUE(DbbOpenDatabase(Utf8ToUtf16(copy), session_));
    const int window = int(session_->window);

    SwitchDbbTable(u"products", session_);
    SetDbbViewMode(1, session_);
    ASSERT_TRUE(session_->list_view->Loaded);
    // The numbers of widgets in the header, body and footer as the form view draws them, taken
    // before the switch. The designer must come to the same three numbers, not just to the same
    // total of 10.
    const size_t drawn[3] = {session_->list_view->HeaderWidgets.size(), session_->list_view->BodyWidgets.size(),
                             session_->list_view->FooterWidgets.size()};
    EXPECT_EQ(drawn[0] + drawn[1] + drawn[2], 10u);
    Ui::SimulateKey(window, int(session_->canvas), 'L' | Ui::KeyCtrl);
    Pump();
    ASSERT_EQ(session_->view_mode, 2);
    DbbLayoutDesigner* d = D();
    EXPECT_EQ(d->kind, u"list");
    EXPECT_EQ(d->error_text, u"");
    size_t inBand[3] = {0, 0, 0};
    // A widget whose band is neither header nor footer is counted as body, so an empty or unknown
    // band name shows up as a wrong body count.
    for (const DbbDesignerWidget& w : d->widgets) ++inBand[w.band == u"header" ? 0 : w.band == u"footer" ? 2 : 1];
    EXPECT_EQ(inBand[0], drawn[0]);
    EXPECT_EQ(inBand[1], drawn[1]);
    EXPECT_EQ(inBand[2], drawn[2]);
    EXPECT_EQ(d->has_header, 1);
    EXPECT_EQ(d->has_footer, 1);
    // Each band's canvas shows its widgets' boxes, not an empty band.
    for (int64_t canvas : {d->header_canvas, d->body_canvas, d->footer_canvas}) {
      ASSERT_TRUE(Ui::IsGadgetVisible(int(canvas)));
      // Two box colours are added up, since a band may hold widgets drawn in either. More than 40
      // such pixels means that real outlines are there.
      EXPECT_GT(CountPixels(canvas, Ui::Rgb(70, 76, 88)) + CountPixels(canvas, Ui::Rgb(220, 140, 40)), 40);
    }
    Ui::SimulateKey(window, int(d->body_canvas), 'L' | Ui::KeyCtrl);  // back to the form view
    Pump();

    SwitchDbbTable(u"orders", session_);
    // The orders have no list layout, so the same shortcut opens the form layout in the designer
    // that has just shown a list.
    ASSERT_FALSE(session_->list_view->Loaded);
    Ui::SimulateKey(window, int(session_->canvas), 'L' | Ui::KeyCtrl);
    Pump();
    ASSERT_EQ(session_->view_mode, 2);
    EXPECT_EQ(d->kind, u"form");
    EXPECT_EQ(d->widgets.size(), 8u);
    EXPECT_TRUE(Ui::IsGadgetVisible(int(d->canvas)));
    EXPECT_GT(CountPixels(d->canvas, Ui::Rgb(70, 76, 88)) + CountPixels(d->canvas, Ui::Rgb(220, 140, 40)), 40);
    CloseAllDbbWindows(0);
    // A file database stays open after its last window has closed, so it is closed here before the
    // next pass opens the other copy.
    CloseDbbSessionDatabase();
  }
}

TEST_F(DesignerWindow, AFailedSaveOnLeavingIsShownAndTheModelStaysDirty) {
  Open();
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  // The loaded form is turned into a list whose body has no height, which the save refuses. The
  // dirty flag makes leaving the designer try that save.
  d->kind = u"list";
  d->body_height = 0;
  d->dirty = 1;
  calls_.clear();
  SetDbbViewMode(1, session_);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].title, u"Layout Designer");
  EXPECT_EQ(calls_[0].text, u"List layout requires a valid body_band with height > 0");
  // The failed save does not hold back the switch. The flag stays set, so the change still counts
  // as unsaved and a later save can pick it up.
  EXPECT_EQ(session_->view_mode, 1);
  EXPECT_EQ(d->dirty, 1);
}

TEST_F(DesignerWindow, ClosingTheDatabaseStoresTheLayoutAndEmptiesTheDesigner) {
  Open();
  SetDbbViewMode(2, session_);
  DbbLayoutDesigner* d = D();
  d->widgets[0].x += 16;
  d->dirty = 1;
  // The path is asked for while the database is open, as the handle can no longer be used for it
  // after the close.
  const std::u16string path = Dbb::DbFileName(G_DbbDatabase, u"main");
  // The changed layout has to be written before the connection goes. Afterwards the designer holds
  // neither widgets nor a database handle, so a later redraw cannot reach the closed one.
  ASSERT_TRUE(CloseDbbSessionDatabase());
  EXPECT_TRUE(d->widgets.empty());
  EXPECT_EQ(d->db, nullptr);
  EXPECT_EQ(d->dirty, 0);
  RedrawDesigner(d);  // draws an empty canvas
  sqlite3* db = nullptr;
  // The file is opened again on a new connection, which shows that the layout reached the file and
  // not just the session that was closed.
  ASSERT_EQ(Dbb::DbOpen(path, true, &db), 0);
  EXPECT_NE(GetLayoutJson(db, u"orders", u"form"), u"");
  Dbb::DbClose(db);
}

}  // namespace
