// The undo history, the stacking-order commands and groups over the designer model, with the
// real recording callbacks and gestures as the canvas delivers them.
#include <gtest/gtest.h>

#include <regex>

#include "dbbuilder/forms/designer/designer_arrange.h"
#include "dbbuilder/forms/designer/designer_history.h"
#include "dbbuilder/forms/designer/designer_selection.h"
#include "dbbuilder/forms/designer/designer_table.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

// Runs gestures and commands against the real undo history instead of the fixture's recorder.
// SetUp installs it after the base SetUp, whose callback assignments would otherwise overwrite it.
// Moves, stacking commands and grouping each leave a step in undo_steps; the tests then undo and
// redo it and compare positions, order, group ids and selection. Drag makes one step per call, and
// Select replaces the selection, so each test starts a command from a known state.
class History : public DesignerFixture {
 protected:
  void SetUp() override {
    DesignerFixture::SetUp();
    InstallDesignerHistory(&designer_);
  }
  // A press on the widget at (x, y) and a drag by dx without snapping.
  void Drag(int64_t x, int64_t y, int64_t dx) {
    // The press has to land on a widget and, if that one alone is selected, more than 7 from its
    // handles, or it would resize. On a widget of 40 by 20 the point 10 from its left and top is
    // clear of them.
    Down(x, y);
    Move(x + dx, y, kDesignerAlt);
    Up(x + dx, y, kDesignerAlt);
  }
  std::vector<std::u16string> Order() const {
    std::vector<std::u16string> ids;
    ListWidgetIds(&designer_, &ids);
    return ids;
  }
  void Select(std::initializer_list<const char16_t*> ids) {
    ClearDesignerSelection(&designer_);
    for (const char16_t* id : ids) SelectWidget(&designer_, id, 1);
  }
};

TEST_F(History, FiftyStepsAreKeptAndUndoReplaysThemNewestFirst) {
  Add(u"a", 0, 0, 40, 20);
  // The press follows the widget, whose left edge is at 2 * i, so each drag starts 10 inside it.
  // After 51 drags x is 51 * 2 = 102.
  for (int i = 0; i < 51; ++i) Drag(10 + i * 2, 10, 2);
  EXPECT_EQ(W(u"a").x, 102);
  // The 51st step pushes out the oldest one, which is why undoing cannot get back to 0.
  EXPECT_EQ(designer_.undo_steps.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(DesignerUndo(&designer_), 1) << i;
  EXPECT_EQ(W(u"a").x, 2);  // the state after the first move
  EXPECT_EQ(DesignerUndo(&designer_), 0);
  EXPECT_EQ(CanDesignerRedo(&designer_), 1);
  // Redo starts with the step undone last, the move from 2 to 4.
  EXPECT_EQ(DesignerRedo(&designer_), 1);
  EXPECT_EQ(W(u"a").x, 4);
}

TEST_F(History, ANewStepEmptiesRedoAndAClickRecordsNothing) {
  Add(u"a", 0, 0, 40, 20);
  Down(10, 10);
  Up(10, 10);
  // The click had equal geometry before and after, and the history does not keep it.
  EXPECT_EQ(CanDesignerUndo(&designer_), 0);
  Drag(10, 10, 30);
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  EXPECT_EQ(W(u"a").x, 0);
  // Recorded after an undo, this step discards the undone move by 30, so Redo has nothing left.
  Drag(10, 10, 5);
  EXPECT_EQ(DesignerRedo(&designer_), 0);
  EXPECT_EQ(W(u"a").x, 5);
}

TEST_F(History, UndoOfAMoveRestoresLabelsSelectionAndPrimary) {
  Add(u"a", 100, 0, 40, 20, 10, 0, 60, 20);
  Add(u"b", 100, 100, 40, 20, 10, 100, 60, 20);
  Add(u"c", 300, 300, 40, 20);
  Select({u"a", u"b"});
  designer_.primary_id = u"b";
  Down(110, 110);  // on b: both move
  Move(130, 110, kDesignerAlt);
  Up(130, 110, kDesignerAlt);
  ASSERT_EQ(W(u"a").x, 120);
  ASSERT_EQ(W(u"b").label_x, 30);
  ASSERT_EQ(designer_.primary_id, u"b");
  // Changes selection and primary after the move, so that Undo has to bring back those of the step
  // and not just leave the current ones.
  Select({u"a", u"c"});
  designer_.primary_id = u"a";
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  EXPECT_EQ(W(u"a").x, 100);
  EXPECT_EQ(W(u"a").label_x, 10);
  EXPECT_EQ(W(u"b").x, 100);
  EXPECT_EQ(W(u"b").label_x, 10);
  // c was selected just before the undo but was not part of the step, so it drops out.
  EXPECT_EQ(SelectedIds(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(designer_.primary_id, u"b");
  EXPECT_EQ(designer_.selection_count, 2);
  EXPECT_EQ(designer_.guide_x, -1);
}

TEST_F(History, StackingCommandsMoveTheSelectionAndUndoRestoresTheOrder) {
  struct Case {
    int64_t (*command)(DbbLayoutDesigner*);
    const char16_t* label;
    std::vector<std::u16string> order;
  };
  // B and D are selected among A, B, C, D. Forward swaps B with C, while D is already last and
  // stays. Backward swaps B with A and D with C. To front and to back keep B before D.
  const Case cases[] = {
      {BringForward, u"Bring Forward", {u"A", u"C", u"B", u"D"}},
      {SendBackward, u"Send Backward", {u"B", u"A", u"D", u"C"}},
      {BringToFront, u"Bring to Front", {u"A", u"C", u"B", u"D"}},
      {SendToBack, u"Send to Back", {u"B", u"D", u"A", u"C"}},
  };
  for (const Case& c : cases) {
    designer_.widgets.clear();
    ClearDesignerHistory(&designer_);
    // Clearing the widget vector does not touch the history or the selection count, so each case
    // resets them by hand.
    designer_.selection_count = 0;
    for (const char16_t* id : {u"A", u"B", u"C", u"D"}) Add(id, 0, 0, 10, 10);
    Select({u"B", u"D"});
    ASSERT_EQ(c.command(&designer_), 1) << U8(c.label);
    EXPECT_EQ(Order(), c.order) << U8(c.label);
    ASSERT_EQ(designer_.undo_steps.size(), 1u);
    EXPECT_EQ(designer_.undo_steps[0].label, c.label);
    ASSERT_EQ(DesignerUndo(&designer_), 1);
    EXPECT_EQ(Order(), (std::vector<std::u16string>{u"A", u"B", u"C", u"D"})) << U8(c.label);
    // Redo has to reach the same order as the command itself did.
    ASSERT_EQ(DesignerRedo(&designer_), 1);
    EXPECT_EQ(Order(), c.order) << U8(c.label);
  }
}

TEST_F(History, ACommandThatChangesNothingLeavesTheHistory) {
  for (const char16_t* id : {u"A", u"B", u"C"}) Add(id, 0, 0, 10, 10);
  Select({u"C"});
  // Records one step, so that the commands below have a history they could wrongly add to.
  Drag(5, 5, 20);
  ASSERT_EQ(designer_.undo_steps.size(), 1u);
  // C is last already, so neither command changes the order; both answer 0 and record nothing.
  EXPECT_EQ(BringToFront(&designer_), 0);
  EXPECT_EQ(BringForward(&designer_), 0);
  EXPECT_EQ(designer_.undo_steps.size(), 1u);
  ClearDesignerSelection(&designer_);
  EXPECT_EQ(SendToBack(&designer_), 0);
  // Reverts the drag at once, which shows that no empty step was put on top of it.
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  EXPECT_EQ(W(u"C").x, 0);
  // Without a designer nothing answers 1.
  EXPECT_EQ(DesignerUndo(nullptr), 0);
  EXPECT_EQ(CanDesignerUndo(nullptr), 0);
  EXPECT_EQ(BringToFront(nullptr), 0);
}

TEST_F(History, GroupAndUngroupAreRecordedThroughTheGroupIds) {
  // Starts in a group of its own, so that Undo has a former id to restore and not just an empty
  // one.
  Add(u"a", 0, 0, 10, 10).group_id = u"grp_OLD";
  Add(u"b", 20, 0, 10, 10);
  Add(u"c", 40, 0, 10, 10);
  Add(u"d", 60, 0, 10, 10);
  Select({u"a"});
  // A single widget makes no group: the id is empty and no step is recorded.
  EXPECT_EQ(GroupSelection(&designer_), u"");
  EXPECT_EQ(CanDesignerUndo(&designer_), 0);
  Select({u"a", u"b", u"c"});
  const std::u16string id = GroupSelection(&designer_);
  EXPECT_TRUE(std::regex_match(U8(id), std::regex("grp_[0-9A-F]{12}"))) << U8(id);
  EXPECT_EQ(W(u"a").group_id, id);
  EXPECT_EQ(W(u"c").group_id, id);
  EXPECT_EQ(W(u"d").group_id, u"");
  // Each widget gets back its own earlier id: a its old group, b none.
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  EXPECT_EQ(W(u"a").group_id, u"grp_OLD");
  EXPECT_EQ(W(u"b").group_id, u"");
  ASSERT_EQ(DesignerRedo(&designer_), 1);
  // Ungrouping through one member clears all three; Undo gives them back.
  Select({u"b"});
  ASSERT_EQ(UngroupSelection(&designer_), 1);
  for (const char16_t* w : {u"a", u"b", u"c"}) EXPECT_EQ(W(w).group_id, u"") << U8(w);
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  for (const char16_t* w : {u"a", u"b", u"c"}) EXPECT_EQ(W(w).group_id, id) << U8(w);
  // d belongs to no group, so there is nothing to clear and the answer is 0.
  Select({u"d"});
  EXPECT_EQ(UngroupSelection(&designer_), 0);
  EXPECT_NE(NewGroupId(), NewGroupId());
}

TEST_F(History, ReorderKeepsUnnamedWidgetsAndSkipsUnknownIds) {
  for (const char16_t* id : {u"A", u"B", u"C", u"D"}) Add(id, 0, 0, 10, 10);
  // X does not exist and is skipped. C and A come first as listed, then B and D, which are not
  // named, in their former order.
  ReorderWidgets(&designer_, {u"C", u"X", u"A"});
  EXPECT_EQ(Order(), (std::vector<std::u16string>{u"C", u"A", u"B", u"D"}));
  ReorderWidgets(&designer_, {});
  EXPECT_EQ(Order(), (std::vector<std::u16string>{u"C", u"A", u"B", u"D"}));
}

TEST_F(History, ATableSwitchEmptiesBothHistories) {
  OpenDb("CREATE TABLE t1(id INTEGER PRIMARY KEY, name TEXT); CREATE TABLE t2(id INTEGER PRIMARY KEY, v TEXT);",
         u"t1");
  SetDesignerTable(&designer_, u"t1");
  ASSERT_FALSE(designer_.widgets.empty());
  const std::u16string first = designer_.widgets[0].id;
  SelectWidget(&designer_, first, 0);
  ASSERT_EQ(SendToBack(&designer_) + BringToFront(&designer_), 1);
  ASSERT_EQ(DesignerUndo(&designer_), 1);
  ASSERT_EQ(CanDesignerRedo(&designer_), 1);
  SelectWidget(&designer_, first, 0);
  BringToFront(&designer_);
  // Default widget ids start at w_1 for each table, so a step kept from t1 could be applied to a
  // widget of t2.
  SetDesignerTable(&designer_, u"t2");
  EXPECT_EQ(CanDesignerUndo(&designer_), 0);
  EXPECT_EQ(CanDesignerRedo(&designer_), 0);
}

}  // namespace
}  // namespace DesignerTest
