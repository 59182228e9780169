// The graph under the mouse: selecting lines and boxes with the status they show, header drags
// with snapping and their history, panning by buttons, Space and the wheel.
#include <gtest/gtest.h>

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/forms/graph/graph_history.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "dbbuilder/forms/graph/graph_routes.h"
#include "tests/dbbuilder/forms/graph/graph_fixture.h"

namespace GraphTest {
namespace {

class Pointer : public GraphFixture {
 protected:
  // order_lines left of orders, so its line runs right at the height of order_id.
  void SetUp() override {
    Open(kShopSql);
    Box(u"order_lines").x = 40, Box(u"order_lines").y = 40;
    Box(u"orders").x = 400, Box(u"orders").y = 200;
    Box(u"customers").x = 40, Box(u"customers").y = 400;
    ComputeRelationshipRoutes(graph_);
  }
};

TEST_F(Pointer, AClickSelectsTheLineWithinReachOrTheBoxUnderIt) {
  const GraphRelationship& line = Line(u"order_lines");
  ASSERT_EQ(line.x1, 260);
  const int64_t y = line.y1;  // the first segment runs from x 260 to mid_x at this height
  Mouse(kGraphLeftDown, 280, y + 6);
  Mouse(kGraphLeftUp, 280, y + 6);
  EXPECT_EQ(graph_->status,
            u"Selected Relationship: order_lines.order_id -> orders.id (1:M, ON DELETE CASCADE)");
  EXPECT_TRUE(delete_enabled_);
  EXPECT_EQ(Line(u"order_lines").selected, 1);

  Mouse(kGraphLeftDown, 280, y + 7);
  EXPECT_EQ(graph_->status, kGraphReadyStatus);
  EXPECT_FALSE(delete_enabled_);
  EXPECT_TRUE(graph_->selected_rel_id.empty());
  EXPECT_EQ(Line(u"order_lines").selected, 0);

  Mouse(kGraphLeftDown, 500, 250);
  EXPECT_EQ(graph_->status, u"Selected Table: orders");
  EXPECT_EQ(Box(u"orders").selected, 1);
  EXPECT_EQ(Box(u"order_lines").selected, 0);
  EXPECT_EQ(graph_->dragging, 0);  // below the header: a selection, no drag
}

TEST_F(Pointer, AHeaderDragSnapsAndRecordsOneStep) {
  Drag(410, 205, 13, 13);  // world = mouse while the pan is 0
  EXPECT_EQ(Box(u"orders").x, 416);
  EXPECT_EQ(Box(u"orders").y, 216);
  ASSERT_EQ(graph_->undo_steps.size(), 1u);
  EXPECT_EQ(graph_->undo_steps[0].label, u"Move Table Box");
  EXPECT_EQ(Line(u"order_lines").x2, 416);  // the line follows

  // A press and release without a move stores the arrangement but records nothing.
  SetDbbSetting(file_->db, kGraphLayoutSetting, u"");
  Mouse(kGraphLeftDown, 60, 45);
  Mouse(kGraphLeftUp, 60, 45);
  EXPECT_EQ(graph_->undo_steps.size(), 1u);
  EXPECT_NE(GetDbbSetting(file_->db, kGraphLayoutSetting, u""), u"");

  // Undo puts the box back and stores that; Redo moves it again.
  EXPECT_EQ(GraphUndo(graph_), 1);
  EXPECT_EQ(Box(u"orders").x, 400);
  EXPECT_NE(GetDbbSetting(file_->db, kGraphLayoutSetting, u"").find(u"\"orders\":{\"x\":400,\"y\":200}"),
            std::u16string::npos);
  EXPECT_EQ(GraphUndo(graph_), 0);
  EXPECT_EQ(GraphRedo(graph_), 1);
  EXPECT_EQ(Box(u"orders").x, 416);
  EXPECT_EQ(GraphRedo(graph_), 0);

  // Without snapping the box moves by the mouse's distance.
  graph_->snap_enabled = 0;
  Drag(420, 220, 3, -5);
  EXPECT_EQ(Box(u"orders").x, 419);
  EXPECT_EQ(Box(u"orders").y, 211);
}

TEST_F(Pointer, TheHistoryKeepsFiftyStepsAndANewMoveEmptiesRedo) {
  graph_->snap_enabled = 0;
  for (int i = 0; i < 51; ++i) Drag(60 + i, 45, 1, 0);
  ASSERT_EQ(graph_->undo_steps.size(), kGraphMaxUndoSteps);
  EXPECT_EQ(graph_->undo_steps.front().before[1].x, 41);  // the first move (40 -> 41) was dropped
  ASSERT_EQ(GraphUndo(graph_), 1);
  ASSERT_EQ(GraphUndo(graph_), 1);
  EXPECT_EQ(graph_->redo_steps.size(), 2u);
  Drag(100, 45, 2, 0);
  EXPECT_TRUE(graph_->redo_steps.empty());
  EXPECT_EQ(graph_->undo_steps.size(), kGraphMaxUndoSteps - 1);
}

TEST_F(Pointer, ResetPlacesEveryBoxOnTheGridAndRecordsNothing) {
  Drag(410, 205, 40, 0);
  GraphUndo(graph_);
  ASSERT_EQ(graph_->undo_steps.size(), 0u);
  ASSERT_EQ(graph_->redo_steps.size(), 1u);
  EXPECT_EQ(ResetGraphLayout(graph_), 1);
  for (size_t i = 0; i < graph_->boxes.size(); ++i) {
    EXPECT_EQ(graph_->boxes[i].x, int64_t(40 + 280 * (i % 3)));
    EXPECT_EQ(graph_->boxes[i].y, int64_t(40 + 240 * (i / 3)));
  }
  EXPECT_EQ(graph_->undo_steps.size(), 0u);
  EXPECT_EQ(graph_->redo_steps.size(), 1u);
}

TEST_F(Pointer, PansByButtonsSpaceAndWheel) {
  for (int down : {kGraphRightDown, kGraphMiddleDown}) {
    graph_->pan_x = graph_->pan_y = 0;
    Mouse(down, 100, 100);
    Mouse(kGraphMouseMove, 130, 90);
    Mouse(down == kGraphRightDown ? kGraphRightUp : kGraphMiddleUp, 130, 90);
    Mouse(kGraphMouseMove, 500, 500);  // after the release nothing follows the mouse
    EXPECT_EQ(graph_->pan_x, 30);
    EXPECT_EQ(graph_->pan_y, -10);
  }
  // A left drag with Space held pans too and selects nothing.
  Mouse(kGraphLeftDown, 500, 250, false, 0, true);
  Mouse(kGraphMouseMove, 510, 250);
  Mouse(kGraphLeftUp, 510, 250);
  EXPECT_EQ(graph_->pan_x, 40);
  EXPECT_TRUE(graph_->selected_table.empty());
  // The pan shifts what a click hits: orders now starts at 440, 190 on the canvas.
  Mouse(kGraphLeftDown, 445, 195);
  EXPECT_EQ(graph_->selected_table, u"orders");
  Mouse(kGraphLeftUp, 445, 195);
  Mouse(kGraphWheel, 0, 0, false, 2);
  EXPECT_EQ(graph_->pan_y, -10 + 60);
  Mouse(kGraphWheel, 0, 0, true, -1);
  EXPECT_EQ(graph_->pan_x, 40 - 30);
}

}  // namespace
}  // namespace GraphTest
