// Scripted gestures on the designer model: hits, handles, moves, resizes, marquee, groups, Esc,
// and the bands of a list layout.
#include <gtest/gtest.h>

#include "dbbuilder/forms/designer/designer_selection.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

using Gestures = DesignerFixture;

// Plays presses, moves and releases against the model and checks selection, geometry, guides,
// cursor and recorded steps. A press takes a resize handle, a widget or its label, or else starts
// a marquee; moves then change the model, and the release ends the gesture and records a step for
// a move or resize. Alt switches snapping off, so tests that expect exact distances pass it, while
// Ctrl toggles the selection without starting a move. The later tests cover the bands of a list,
// ignored events and scaled displays.
TEST_F(Gestures, ClickOnALabelSelectsAndDragsTheWidgetWithItsLabel) {
  Add(u"w_1", 180, 0, 265, 24, 16, 3, 140, 20);
  Down(20, 10);
  EXPECT_EQ(SelectedIds(), std::vector<std::u16string>{u"w_1"});
  EXPECT_EQ(designer_.primary_id, u"w_1");
  EXPECT_EQ(designer_.moving, 1);
  Move(30, 25, kDesignerAlt);
  EXPECT_EQ(W(u"w_1").x, 190);
  EXPECT_EQ(W(u"w_1").y, 15);
  EXPECT_EQ(W(u"w_1").label_x, 26);
  EXPECT_EQ(W(u"w_1").label_y, 18);
  EXPECT_EQ(cursor_, DesignerCursor::kMove);
  Up(30, 25);
  ASSERT_EQ(steps_.size(), 1u);
  EXPECT_EQ(steps_[0].label, u"Move");
  ASSERT_EQ(steps_[0].before.size(), 1u);
  EXPECT_EQ(steps_[0].before[0].x, 180);
  EXPECT_EQ(steps_[0].after[0].x, 190);
  EXPECT_EQ(designer_.moving, 0);
}

TEST_F(Gestures, TheLaterOfTwoOverlappingWidgetsIsHitAndEmptyCanvasStartsAMarquee) {
  Add(u"a", 0, 0, 100, 50);
  Add(u"b", 50, 20, 100, 50);
  // The point 60, 30 lies in a (0 to 100, 0 to 50) and in b (50 to 150, 20 to 70), so only the
  // widget order decides.
  Down(60, 30);
  EXPECT_EQ(SelectedIds(), std::vector<std::u16string>{u"b"});
  Up(60, 30);
  Down(400, 400);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(designer_.marquee, 1);
  EXPECT_EQ(cursor_, DesignerCursor::kCross);
}

TEST_F(Gestures, HandlesOnlyWithExactlyOneSelected) {
  Add(u"a", 100, 100, 80, 40);
  Add(u"b", 300, 100, 80, 40);
  SelectWidget(&designer_, u"a", 0);
  // Handles count clockwise from the top left: 1 is that corner, 2 the middle of the top edge, 5
  // the bottom right corner. That corner is at 180, 140, so 187, 147 is 7 away and hits, while 188
  // is 8 away and misses.
  EXPECT_EQ(HitTestResizeHandle(&designer_, 100, 100), 1);
  EXPECT_EQ(HitTestResizeHandle(&designer_, 140, 100), 2);
  EXPECT_EQ(HitTestResizeHandle(&designer_, 187, 147), 5);
  EXPECT_EQ(HitTestResizeHandle(&designer_, 188, 147), 0);
  // The last argument 1 adds b to the selection instead of replacing it, and with two selected the
  // handle at 100, 100 is gone.
  SelectWidget(&designer_, u"b", 1);
  EXPECT_EQ(HitTestResizeHandle(&designer_, 100, 100), 0);
  // A press on a corner of one of two selected widgets moves both.
  Down(100, 100);
  EXPECT_EQ(designer_.resizing, 0);
  EXPECT_EQ(designer_.moving, 1);
  Move(110, 100, kDesignerAlt);
  EXPECT_EQ(W(u"a").x, 110);
  EXPECT_EQ(W(u"b").x, 310);
}

TEST_F(Gestures, HandleCursorsByRole) {
  // Indexed by handle number. Opposite handles share a cursor, and 0 and 9 lie outside the range 1
  // to 8 and give the arrow.
  const DesignerCursor expected[] = {DesignerCursor::kArrow,      DesignerCursor::kDiagonalDown, DesignerCursor::kVertical,
                                     DesignerCursor::kDiagonalUp, DesignerCursor::kHorizontal,   DesignerCursor::kDiagonalDown,
                                     DesignerCursor::kVertical,   DesignerCursor::kDiagonalUp,   DesignerCursor::kHorizontal,
                                     DesignerCursor::kArrow};
  for (int64_t handle = 0; handle <= 9; ++handle) EXPECT_EQ(ResizeHandleCursor(handle), expected[handle]) << handle;
}

TEST_F(Gestures, TopLeftHandleDraggedFarKeepsTheMinimumWithRightAndBottomFixed) {
  Add(u"a", 100, 100, 80, 40);
  SelectWidget(&designer_, u"a", 0);
  Down(100, 100);
  EXPECT_EQ(designer_.resizing, 1);
  EXPECT_EQ(cursor_, DesignerCursor::kDiagonalDown);
  // Pulls the corner 400 past its start. The right edge stays at 180 and the bottom at 140, so the
  // minimum of 20 by 16 puts the origin at 160, 124.
  Move(500, 500);
  EXPECT_EQ(W(u"a").x, 160);
  EXPECT_EQ(W(u"a").y, 124);
  EXPECT_EQ(W(u"a").width, 20);
  EXPECT_EQ(W(u"a").height, 16);
  Up(500, 500);
  ASSERT_EQ(steps_.size(), 1u);
  EXPECT_EQ(steps_[0].label, u"Resize");
  EXPECT_EQ(designer_.resizing, 0);
}

TEST_F(Gestures, BottomRightHandleSnapsTheDraggedEdgesAndLeavesTheLabel) {
  // Without a grid only the edges and centre lines of b can attract the dragged edges.
  designer_.grid_spacing = 0;
  Add(u"a", 100, 100, 80, 40, 10, 100, 60, 20);
  Add(u"b", 300, 200, 50, 50);
  SelectWidget(&designer_, u"a", 0);
  Down(180, 140);
  Move(180 + 117, 140 + 57);  // right edge 297 → b's left 300; bottom 197 → b's top 200
  EXPECT_EQ(W(u"a").x, 100);
  // The drag alone gives 80 + 117 = 197 and 40 + 57 = 97; the pull of 3 on each edge makes it 200
  // and 100.
  EXPECT_EQ(W(u"a").width, 200);
  EXPECT_EQ(W(u"a").height, 100);
  EXPECT_EQ(designer_.guide_x, 300);
  // Kind 3 is the edge of another widget; 1 is a grid line and 2 a centre line.
  EXPECT_EQ(designer_.guide_x_kind, 3);
  EXPECT_EQ(designer_.guide_y, 200);
  EXPECT_EQ(W(u"a").label_x, 10);
  Up(297, 197);
  // The release takes the guide away, and -1 means none.
  EXPECT_EQ(designer_.guide_x, -1);
}

TEST_F(Gestures, AMoveStopsAtZeroByTheLeftmostLabel) {
  Add(u"a", 50, 10, 100, 20, 5, 10, 40, 20);
  Add(u"b", 200, 10, 50, 20);
  Down(60, 15);
  Down(210, 15, kDesignerCtrl);
  ASSERT_EQ(designer_.selection_count, 2);
  // A plain press on a widget that is already selected keeps the whole selection, so both will
  // move.
  Down(60, 15);
  // Asks for 30 to the left, but the label of a starts at 5, so the whole selection moves by 5
  // only: 50 to 45 and 200 to 195. Stopping each widget on its own would change their spacing.
  Move(30, 15);
  EXPECT_EQ(W(u"a").label_x, 0);
  EXPECT_EQ(W(u"a").x, 45);
  EXPECT_EQ(W(u"b").x, 195);
}

TEST_F(Gestures, AltDisablesSnappingAndGuides) {
  Add(u"a", 16, 16, 48, 16);
  Down(20, 20);
  Move(23, 20, kDesignerAlt);
  EXPECT_EQ(W(u"a").x, 19);
  EXPECT_EQ(designer_.guide_x, -1);
  EXPECT_EQ(designer_.guide_y, -1);
  Move(23, 20);
  EXPECT_EQ(W(u"a").x, 16);  // back onto the grid
  EXPECT_EQ(designer_.guide_x, 16);
  EXPECT_EQ(designer_.guide_x_kind, 1);
}

TEST_F(Gestures, AMarqueeTouchingOnlyALabelSelectsTheWidget) {
  Add(u"a", 100, 10, 50, 20, 100, 40, 50, 20);
  Add(u"b", 300, 50, 50, 20);
  Down(125, 80);
  // The marquee covers 125 to 130 by 58 to 80 and reaches the label of a, which ends at 60, but
  // not its field, which ends at 30.
  Move(130, 58);
  EXPECT_EQ(SelectedIds(), std::vector<std::u16string>{u"a"});
  // Now the top is at 61, just below the label, so a drops out again: the selection follows the
  // marquee on each move and does not pile up.
  Move(130, 61);
  EXPECT_TRUE(SelectedIds().empty());
  Move(400, 0);
  EXPECT_EQ(designer_.selection_count, 2);
  EXPECT_EQ(designer_.primary_id, u"b");
  Move(130, 58);
  Up(130, 58);
  EXPECT_EQ(designer_.primary_id, u"a");
  EXPECT_EQ(designer_.marquee, 0);
  EXPECT_EQ(cursor_, DesignerCursor::kArrow);
  // Selecting changes no geometry, so no step is recorded.
  EXPECT_TRUE(steps_.empty());
}

TEST_F(Gestures, CtrlClickTogglesAWholeGroupAndAPlainClickSelectsIt) {
  Add(u"a", 0, 0, 50, 20).group_id = u"grp_1";
  Add(u"b", 100, 0, 50, 20).group_id = u"grp_1";
  Add(u"c", 200, 0, 50, 20);
  // One press on a takes in b as well, and the last member of the group becomes primary.
  Down(10, 10, kDesignerCtrl);
  EXPECT_EQ(SelectedIds(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(designer_.primary_id, u"b");
  EXPECT_EQ(designer_.moving, 0);
  // Pressing the other member takes the whole group out again, which leaves no primary.
  Down(110, 10, kDesignerCtrl);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(designer_.primary_id, u"");
  Down(210, 10);
  // A plain press replaces the selection, so c is dropped and the group comes in.
  Down(10, 10);
  EXPECT_EQ(SelectedIds(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(designer_.primary_id, u"b");
  EXPECT_EQ(designer_.moving, 1);
}

TEST_F(Gestures, CtrlClickDeselectingThePrimaryHandsItToTheFirstSelected) {
  Add(u"a", 0, 0, 50, 20);
  Add(u"b", 100, 0, 50, 20);
  Add(u"c", 200, 0, 50, 20);
  Down(10, 10);
  Down(110, 10, kDesignerCtrl);
  Down(210, 10, kDesignerCtrl);
  EXPECT_EQ(designer_.primary_id, u"c");
  // With c gone, a and b remain, and a comes first in widget order, so it becomes primary although
  // b was selected later.
  Down(210, 10, kDesignerCtrl);
  EXPECT_EQ(designer_.selection_count, 2);
  EXPECT_EQ(designer_.primary_id, u"a");
  Down(10, 10, kDesignerCtrl);
  EXPECT_EQ(designer_.primary_id, u"b");
  Down(110, 10, kDesignerCtrl);
  EXPECT_EQ(designer_.primary_id, u"");
}

TEST_F(Gestures, EscMidDragKeepsThePositionsAndRecordsNothing) {
  Add(u"a", 40, 40, 50, 20);
  Down(50, 50);
  // Moves by 25, from 40 to 65.
  Move(75, 50, kDesignerAlt);
  // Esc ends the drag and clears the selection but does not put the widget back, so the model is
  // dirty without a step.
  Key(kDesignerKeyEscape);
  EXPECT_EQ(W(u"a").x, 65);
  EXPECT_EQ(designer_.moving, 0);
  EXPECT_EQ(designer_.selection_count, 0);
  EXPECT_EQ(designer_.dirty, 1);
  // The drag is already over, so neither this release nor the next move may shift the widget or
  // record a step.
  Up(75, 50);
  Move(100, 50);
  EXPECT_EQ(W(u"a").x, 65);
  EXPECT_TRUE(steps_.empty());
  Key('A');  // only Esc is handled
  EXPECT_EQ(W(u"a").x, 65);
}

TEST_F(Gestures, AClickWithoutMovingRecordsTheUnchangedGeometryForTheHistoryToDrop) {
  Add(u"a", 40, 40, 50, 20);
  Down(50, 50);
  Up(50, 50);
  // The model reports the click as a step with equal snapshots and stays clean; leaving such a
  // step out is up to the history.
  ASSERT_EQ(steps_.size(), 1u);
  EXPECT_EQ(steps_[0].before[0].x, steps_[0].after[0].x);
  EXPECT_EQ(designer_.dirty, 0);
}

TEST_F(Gestures, AHeaderWidgetIsNeitherHitNorSnappedFromTheBodyCanvas) {
  MakeList();
  designer_.grid_spacing = 0;
  Add(u"h", 0, 0, 100, 20, 0, 0, 0, 0, u"header");
  Add(u"b", 200, 4, 50, 20, 200, 4, 0, 0, u"body");
  // The same point lies inside the header widget, but coordinates count per band, so the press
  // finds nothing and starts a marquee.
  Down(10, 10, 0, kBodyCanvas);
  EXPECT_EQ(designer_.active_band, u"body");
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(designer_.marquee, 1);
  Up(10, 10, 0, kBodyCanvas);
  Down(210, 10, 0, kBodyCanvas);
  Move(210 - 97, 10, 0, kBodyCanvas);  // left 103: 3 from the header widget's right edge
  // If the header widget were a target, the left edge would be pulled from 103 to 100.
  EXPECT_EQ(W(u"b").x, 103);
  EXPECT_EQ(designer_.guide_x, -1);
  Up(113, 10, 0, kBodyCanvas);
  // From the header canvas the header widget is hit.
  Down(10, 10, 0, kHeaderCanvas);
  EXPECT_EQ(designer_.active_band, u"header");
  EXPECT_EQ(SelectedIds(), std::vector<std::u16string>{u"h"});
}

TEST_F(Gestures, AnEventOfAnotherGadgetKeepsTheActiveBandWhileItsCanvasExists) {
  MakeList();
  Add(u"h", 0, 0, 100, 20, 0, 0, 0, 0, u"header");
  Down(10, 10, 0, kHeaderCanvas);
  // Gadget 99 is none of the designer's canvases, so the event cannot choose a band and the header
  // stays active.
  Up(10, 10, 0, 99);
  EXPECT_EQ(designer_.active_band, u"header");
  // Once the header canvas is gone, the next event from elsewhere falls back to the body.
  designer_.header_canvas = -1;
  Move(10, 10, 0, 99);
  EXPECT_EQ(designer_.active_band, u"body");
}

TEST_F(Gestures, EventsOfAMissingCanvasOrOtherTypesAreIgnored) {
  Add(u"a", 0, 0, 50, 20);
  // Reports the form canvas as gone, so a press that would hit a is dropped.
  designer_.calls.gadget_exists = [](int64_t gadget) { return gadget != kFormCanvas; };
  Down(10, 10);
  EXPECT_EQ(designer_.selection_count, 0);
  designer_.calls.gadget_exists = nullptr;
  Send(99, 10, 10);
  EXPECT_EQ(designer_.selection_count, 0);
  EXPECT_EQ(HandleDesignerCanvasEvent(nullptr, DesignerCanvasEvent{}), 0);
  EXPECT_EQ(HitTestResizeHandle(nullptr, 0, 0), 0);
  EXPECT_EQ(DesignerSelectionCount(nullptr), 0);
}

TEST_F(Gestures, HoverShowsHandleMoveAndArrowCursorsWithoutRedrawing) {
  Add(u"a", 100, 100, 80, 40);
  SelectWidget(&designer_, u"a", 0);
  // Counted after the selection, so that only redraws caused by hovering would show.
  const int before = redraws_;
  // The point 180, 120 is the middle of the right edge, which is handle 4.
  Move(180, 120);
  EXPECT_EQ(designer_.hover_handle, 4);
  EXPECT_EQ(cursor_, DesignerCursor::kHorizontal);
  Move(140, 120);
  EXPECT_EQ(cursor_, DesignerCursor::kMove);
  Move(10, 10);
  EXPECT_EQ(cursor_, DesignerCursor::kArrow);
  EXPECT_EQ(redraws_, before);
}

TEST_F(Gestures, DevicePixelsAtOneAndAHalfRoundHalfUp) {
  designer_.display_scale = 1.5;
  Add(u"a", 10, 10, 21, 21);
  // 21 * 1.5 = 31.5 becomes 32. Back again, 16 / 1.5 = 10.67 becomes 11 and -1 / 1.5 = -0.67
  // becomes -1.
  EXPECT_EQ(DesignerToDevice(21, 1.5), 32);
  EXPECT_EQ(DesignerToLayout(16, 1.5), 11);
  EXPECT_EQ(DesignerToLayout(-1, 1.5), -1);
  EXPECT_EQ(DesignerToLayout(3, 1.5), 2);
  SelectWidget(&designer_, u"a", 0);
  // The reach of 7 is in device pixels and does not grow with the scale.
  EXPECT_EQ(HitTestResizeHandle(&designer_, 47 + 7, 47), 5);  // 15 + 32 device pixels
  EXPECT_EQ(HitTestResizeHandle(&designer_, 47 + 8, 47), 0);
  Down(30, 30);
  // Moves of 1, 2 and 3 device pixels are 0.67, 1.33 and 2 layout units, which round to 1, 1 and
  // 2.
  Move(31, 30, kDesignerAlt);
  EXPECT_EQ(W(u"a").x, 11);
  Move(32, 30, kDesignerAlt);
  EXPECT_EQ(W(u"a").x, 11);
  Move(33, 30, kDesignerAlt);
  EXPECT_EQ(W(u"a").x, 12);
}

}  // namespace
}  // namespace DesignerTest
