// The four snap operations and SnapToGrid, as tables of cases.
#include <gtest/gtest.h>

#include "dbbuilder/forms/designer/designer_snap.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

// Calls the snap functions directly, without canvas events, and checks the DesignerSnap they fill.
// Each of them returns 1 when a line is in reach and sets delta, guide and kind: 1 for the grid, 2
// for a centre line, 3 for a widget edge, or kind 0 with guide -1 when nothing is near. Candidates
// come from the grid and from the other widgets in the fixture's designer, so the tests control
// them through grid_spacing and Add.
TEST(DesignerSnapToGrid, RoundsHalvesAwayFromZero) {
  struct Case {
    // 12 lies halfway between 8 and 16 and goes to 16, -12 goes to -16, while 11 goes back to 8. A
    // spacing of 0 or less returns the value as it is.
    int64_t value, spacing, expected;
  } cases[] = {{12, 8, 16}, {-12, 8, -16}, {11, 8, 8}, {13, 0, 13}, {13, -4, 13}, {4, 8, 8}, {-4, 8, -8}, {3, 8, 0}, {0, 8, 0}};
  for (const Case& c : cases) EXPECT_EQ(SnapToGrid(c.value, c.spacing), c.expected) << c.value << " " << c.spacing;
}

using Snapping = DesignerFixture;

TEST_F(Snapping, MoveOntoTheGridTriesLeftThenRightThenCentre) {
  struct Case {
    int64_t left, width, snapped, delta, guide, kind;
  } cases[] = {
      {13, 16, 1, 3, 16, 1},   // 13, 29, 21 all 3 from a grid line: the left edge is tried first
      {13, 24, 1, -1, 24, 1},  // centre 25 is 1 from 24
      {16, 16, 1, 0, 16, 1},   // on the grid already
  };
  for (const Case& c : cases) {
    DesignerSnap s;
    EXPECT_EQ(SnapMoveX(&designer_, c.left, c.width, &s), c.snapped) << c.left << "+" << c.width;
    EXPECT_EQ(s.delta, c.delta);
    EXPECT_EQ(s.guide, c.guide);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(SnapMoveY(&designer_, c.left, c.width, &s), c.snapped);
    EXPECT_EQ(s.delta, c.delta);
  }
}

TEST_F(Snapping, TheNearestLineWinsAndAtEqualDistanceAnEdgeBeatsACentreBeatsTheGrid) {
  struct Case {
    const char* what;
    int64_t other_x, other_width, spacing, edge, snapped, guide, kind;
  } cases[] = {
      {"3 from a widget edge and 3 from the grid: the edge", 16, 30, 8, 43, 1, 46, 3},
      {"3 from a centre line and 3 from the grid: the centre", 16, 28, 8, 27, 1, 30, 2},
      {"2 from the grid, 4 from a widget edge: the grid", 16, 30, 8, 42, 1, 40, 1},
      {"7 from every line: no snap", 43, 50, 0, 36, 0, -1, 0},
      {"spacing 0: only widgets", 43, 50, 0, 46, 1, 43, 3},
  };
  for (const Case& c : cases) {
    designer_.widgets.clear();
    Add(u"o", c.other_x, 100, c.other_width, 20);
    designer_.grid_spacing = c.spacing;
    DesignerSnap s;
    EXPECT_EQ(SnapEdgeX(&designer_, c.edge, &s), c.snapped) << c.what;
    EXPECT_EQ(s.guide, c.guide) << c.what;
    EXPECT_EQ(s.kind, c.kind) << c.what;
    // The delta is what the caller adds to reach the guide: 46 - 43 = 3, or 0 without a snap.
    EXPECT_EQ(s.delta, c.snapped ? c.guide - c.edge : 0) << c.what;
    // The same on the vertical axis.
    designer_.widgets[0].y = c.other_x;
    // Reuses the horizontal numbers as top and height, so the expected guide stays the same.
    designer_.widgets[0].height = c.other_width;
    EXPECT_EQ(SnapEdgeY(&designer_, c.edge, &s), c.snapped) << c.what;
    EXPECT_EQ(s.guide, c.guide) << c.what;
  }
}

TEST_F(Snapping, SelectedWidgetsOtherBandsAndSnapOffAreNeverTargets) {
  designer_.grid_spacing = 0;
  Add(u"o", 43, 0, 50, 20);
  DesignerSnap s;
  EXPECT_EQ(SnapMoveX(&designer_, 45, 10, &s), 1);
  // 45 is pulled to the left edge of o at 43.
  EXPECT_EQ(s.delta, -2);
  designer_.widgets[0].selected = 1;
  EXPECT_EQ(SnapMoveX(&designer_, 45, 10, &s), 0);
  // Each switch is set back before the next one, so that only one condition at a time rules the
  // widget out.
  designer_.widgets[0].selected = 0;
  designer_.snap_enabled = 0;
  EXPECT_EQ(SnapMoveX(&designer_, 45, 10, &s), 0);
  designer_.snap_enabled = 1;
  MakeList();
  designer_.widgets[0].band = u"header";
  EXPECT_EQ(SnapMoveX(&designer_, 45, 10, &s), 0);
  designer_.widgets[0].band = u"";  // an empty band counts as the body
  EXPECT_EQ(SnapMoveX(&designer_, 45, 10, &s), 1);
  EXPECT_EQ(SnapMoveX(nullptr, 45, 10, &s), 0);
}

TEST_F(Snapping, MoveCandidatesCompareEachEdgeWithBothEdgesOfTheOther) {
  designer_.grid_spacing = 0;
  Add(u"o", 100, 200, 50, 40);  // right 150, bottom 240, middle 220
  DesignerSnap s;
  EXPECT_EQ(SnapMoveX(&designer_, 153, 20, &s), 1);  // left against the other's right
  EXPECT_EQ(s.delta, -3);
  EXPECT_EQ(SnapMoveX(&designer_, 75, 20, &s), 1);  // right 95 against the other's left
  EXPECT_EQ(s.delta, 5);
  // The top at 207 is 7 from 200, too far to snap, so the middle at 217 decides. A distance of 5
  // still snaps, as the case above shows.
  EXPECT_EQ(SnapMoveY(&designer_, 207, 20, &s), 1);  // middle 217 against 220
  EXPECT_EQ(s.guide, 220);
  EXPECT_EQ(s.kind, 2);
}

}  // namespace
}  // namespace DesignerTest
