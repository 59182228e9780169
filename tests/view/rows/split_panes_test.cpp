// Split panes: the geometry of both splits, hit tests, the text area, and switching the split.
#include "view/rows/split_panes.h"

#include <gtest/gtest.h>

#include "tests/view/view_fixture.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"

namespace {

using ViewTest::ViewFixture;

// Checks how a canvas is shared between two panes and what becomes of each pane's view when the
// split changes. Mode 0 is no split, 1 sets the panes side by side and 2 one above the other. Pane
// sizes and hit tests have to agree on one gap and one ratio, which the tests set through the
// session's layout and pane state. The expected numbers follow from the canvas size less the gap.
TEST_F(ViewFixture, VerticalSplitGeometry) {
  EditorSession* s = Session(u"x");
  Canvas(800);
  PaneStateOf(s).splitMode = 1;
  ViewLayoutOf(s).splitRatio = 0.5f;
  EXPECT_EQ(GetSplitGapWidth(s), 6);
  EXPECT_EQ(GetSplitPaneWidth(s, 0), 397);
  EXPECT_EQ(GetSplitPaneWidth(s, 1), 397);
  SplitPaneHit hit;
  ASSERT_EQ(HitTestSplitPane(s, 403, 10, &hit), 1);
  EXPECT_EQ(hit.pane, 1);
  EXPECT_EQ(hit.x, 0);
  HitTestSplitPane(s, 402, 10, &hit);  // the gap belongs to pane 0
  EXPECT_EQ(hit.pane, 0);
  // 5% of the 794 shared pixels would be 39, but a pane is held at 68 here, and pane 1 gets the
  // remaining 726.
  ViewLayoutOf(s).splitRatio = 0.05f;
  EXPECT_EQ(GetSplitPaneWidth(s, 0), 68);
  EXPECT_EQ(GetSplitPaneWidth(s, 1), 726);
  ViewLayoutOf(s).splitRatio = 0.99f;
  EXPECT_EQ(GetSplitRatio(s), 0.95f);
  ViewLayoutOf(s).splitRatio = 0.01f;
  EXPECT_EQ(GetSplitRatio(s), 0.05f);
  // A ratio of 0 counts as not set and reads as one half, while 0.01 is raised to the lower limit.
  ViewLayoutOf(s).splitRatio = 0.0f;
  EXPECT_EQ(GetSplitRatio(s), 0.5f);
  // The bar adds 20 to the gap of 6, so each pane is (800 - 26) / 2 = 387 wide.
  G_VScrollBarShown[0] = 1;  // the bar stands in the gap
  EXPECT_EQ(GetSplitGapWidth(s), 26);
  EXPECT_EQ(GetSplitPaneWidth(s, 1), 800 - 387 - 26);
  // The text area: the pane less the gutter and 2, never below 1 pixel.
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 1.0f), 387 - 62);
  ViewLayoutOf(s).gutterWidthPx = 5000;
  PaneStateOf(s).splitMode = 0;
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 1.0f), 1);
}

TEST_F(ViewFixture, TextAreaScalesAndNeedsNoCanvas) {
  EditorSession* s = Session(u"x");
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 0.0f), 1);  // no canvas yet
  Canvas(800);
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 1.0f), 738);
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 2.5f), 1938);
  // A scale argument of 0 takes the display scale. Only the canvas grows with it, not the 62
  // pixels taken off: 800 * 1.5 - 62 = 1138.
  G_ViewWindowSlots.displayScale = [] { return 1.5; };
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 0.0f), 1138);
  // A side-by-side diff halves the area even in split mode 0, and its gap scales too: 6 * 1.5 = 9.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 0.0f), (1200 - 9) / 2 - 62);
  EXPECT_EQ(GetEditorTextAreaWidthPx(s, 0, 1.0f), 397 - 62);
}

TEST_F(ViewFixture, RowsOfPanes) {
  // A part row counts here (491 / 16 = 30.7 gives 31), whereas ComputeVisibleRows drops it (150 /
  // 16 = 9.4 gives 9).
  EXPECT_EQ(ComputeEditSplitPaneRows(491, 16), 31);
  EXPECT_EQ(ComputeEditSplitPaneRows(618, 40), 16);
  EXPECT_EQ(ComputeEditSplitPaneRows(0, 16), 1);
  EXPECT_EQ(ComputeVisibleRows(100, 16, 1.5f), 9);
  EXPECT_EQ(ComputeVisibleRows(0, 16, 1.0f), 1);
  EditorSession* s = Session(u"x");
  Canvas(800, 406);
  PaneStateOf(s).splitMode = 2;
  ViewLayoutOf(s).splitRatio = 0.5f;
  EXPECT_EQ(GetPaneVisibleRows(0, s), 12);  // (406 - 6) / 2 = 200 pixels
  EXPECT_EQ(GetPaneVisibleRows(1, s), 12);
  SplitPaneHit hit;
  // Pane 0 ends after its 12 whole rows, at 192 and not at 200, so pane 1 starts at 192 + 6 = 198.
  HitTestSplitPane(s, 5, 12 * 16 + 6, &hit);
  EXPECT_EQ(hit.pane, 1);
  EXPECT_EQ(hit.y, 0);
  PaneStateOf(s).splitMode = 1;
  EXPECT_EQ(GetPaneVisibleRows(1, s), 20);
}

TEST_F(ViewFixture, SwitchingTheSplit) {
  std::vector<std::u16string> said;
  Document_Core::G_DocumentHooks.setStatusText = [&](const std::u16string& t) { said.push_back(t); };
  EXPECT_EQ(ToggleSplitView(nullptr, 1, 1), 0);
  EXPECT_EQ(said.back(), u"No document to split.");
  std::u16string lines;
  for (int k = 0; k < 100; ++k) lines += u"line\n";
  EditorSession* s = Session(lines);
  EXPECT_EQ(ToggleSplitView(s, 0, 1), 1);
  EXPECT_EQ(said.back(), u"Split view: off.");
  PaneStateOf(s).TopLineValue = 30;
  PaneStateOf(s).firstColumnPane0 = 4;
  EXPECT_EQ(ToggleSplitView(s, 1, 1), 1);
  EXPECT_EQ(said.back(), u"Split view: vertical.");
  EXPECT_EQ(PaneStateOf(s).topLinePane1, 30);
  EXPECT_EQ(ViewLayoutOf(s).splitRatio, 0.5f);
  EXPECT_EQ(ToggleSplitView(s, 2, 1), 1);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane1, 4);  // a horizontal split starts pane 1 at pane 0's column
  PaneStateOf(s).activePane = 1;
  PaneStateOf(s).topLinePane1 = 50;
  PaneStateOf(s).firstColumnPane1 = 9;
  EXPECT_EQ(ToggleSplitView(s, 2, 1), 1);  // the mode in force again: off, keeping pane 1's view
  EXPECT_EQ(said.back(), u"Split view: off.");
  EXPECT_EQ(PaneStateOf(s).splitMode, 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 50);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 9);
  // A refused switch returns 0, reports why and leaves the mode alone.
  Document_Core::G_DocumentHooks.isSideBySideDiffActive = [] { return 1; };
  EXPECT_EQ(ToggleSplitView(s, 1, 1), 0);
  EXPECT_EQ(said.back(), u"Split view is unavailable while side-by-side diff is active.");
  EXPECT_EQ(PaneStateOf(s).splitMode, 0);
}

TEST_F(ViewFixture, PaneTopsStayInRange) {
  std::u16string lines;
  for (int k = 0; k < 30; ++k) lines += u"line\n";
  EditorSession* s = Session(lines);  // 31 lines
  EXPECT_EQ(SetPaneTopLine(0, 100, s), 100);  // no split: stored as given
  PaneStateOf(s).splitMode = 1;
  EXPECT_EQ(SetPaneTopLine(1, 100, s), 0);
  EXPECT_EQ(PaneStateOf(s).topLinePane1, 11);  // 31 rows, 20 visible
  // Pane 0 still held the 100 stored before the split, and setting pane 1 brings it into range as
  // well.
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 11);
  EXPECT_EQ(GetSecondaryPaneTopLine(s), 11);
}

}  // namespace
