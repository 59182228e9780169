// The main window's geometry as a pure function: find bar rows, SQL bar widths, the results
// panel, split panes and their gap, the Markdown preview and the smallest windows.
#include "shell/window/main_window_layout.h"

#include <gtest/gtest.h>

namespace {

// Fills the inputs that the tests share: a window of the given client size with a 30-pixel toolbar
// and an open session, not the welcome page. Fields left at their defaults matter too, since the
// tests rely on the find bar, SQL bar, results panel and scroll bars being off until they are
// switched on.
MainLayoutInputs Window(int w, int h) {
  MainLayoutInputs in;
  in.clientWidth = w;
  in.clientHeight = h;
  in.toolbarHeight = 30;
  in.hasSession = true;
  in.welcome = false;
  return in;
}

// Looks a control's rectangle up with at(), so a control absent from the layout throws instead of
// yielding an empty rectangle. The reference points into the layout passed in, so callers that
// pass a temporary must use it or copy it within the same statement.
const LayoutRect& At(const MainLayout& l, int control) { return l.controls.at(control); }

// The widths stand on both sides of each threshold. The field is 280 wide from 980 up, 220 from
// 760 to 979 and 180 below that, while the third row appears on its own condition: with a 220
// field the row needs 70 + 220 + 10 + 584 = 884 pixels, so 884 still fits and 883 does not.
TEST(MainWindowLayout, FindFieldNarrowsAndCheckBoxesMoveToAThirdRow) {
  const struct {
    int width, field;
  } cases[] = {{1200, 280}, {980, 280}, {979, 220}, {884, 220}, {883, 220}, {760, 220}, {759, 180}};
  for (const auto& k : cases) {
    MainLayoutInputs in = Window(k.width, 700);
    in.findBarVisible = true;
    const MainLayout l = ComputeMainWindowLayout(in);
    SCOPED_TRACE(k.width);
    EXPECT_EQ(At(l, Layout_FindField).width, k.field);
    EXPECT_EQ(At(l, Layout_FindField).x, 70);
    // Compact exactly when the field's end plus 584 passes the width.
    EXPECT_EQ(l.findCompact, 70 + k.field + 10 + 584 > k.width);
    EXPECT_EQ(l.findHeight, l.findCompact ? 90 : 62);
    // The top of the find bar's second row in window pixels: 30 for the toolbar, 28 for the row
    // under it and 34 into the find bar, which is 92. In the compact form the check boxes go 28
    // lower, to 120, and line up with the buttons' left edge after the field.
    const int y2 = 30 + 28 + 34;
    if (l.findCompact) {
      EXPECT_EQ(At(l, Layout_MatchCase).y, y2 + 28);
      EXPECT_EQ(At(l, Layout_MatchCase).x, 70 + k.field + 10);
    } else {
      EXPECT_EQ(At(l, Layout_MatchCase).y, 30 + 28 + 6 + 2);
      EXPECT_EQ(At(l, Layout_MatchCase).x, At(l, Layout_FindCopyCli).x + 68 + 6);
    }
    EXPECT_EQ(l.sqlTop, 30 + 28 + l.findHeight);
    EXPECT_EQ(l.editTop, l.sqlTop);
  }
  MainLayoutInputs in = Window(759, 700);
  EXPECT_EQ(ComputeMainWindowLayout(in).findHeight, 90) << "the height is known even while hidden";
  EXPECT_EQ(ComputeMainWindowLayout(in).editTop, 58) << "a hidden find bar takes no room";
}

TEST(MainWindowLayout, ClearButtonOnlyWithTextInAShownFindBar) {
  MainLayoutInputs in = Window(1200, 700);
  EXPECT_EQ(At(ComputeMainWindowLayout(in), Layout_FindClear).x, -100);
  in.findBarVisible = true;
  in.findFieldHasText = true;
  const LayoutRect clear = At(ComputeMainWindowLayout(in), Layout_FindClear);
  // The button lies inside the field's right end: the field spans 70 to 350, the button 330 to
  // 348. In the hidden state above, the layout still holds an entry for it, parked at x -100.
  EXPECT_EQ(clear.x, 70 + 280 - 20);
  EXPECT_EQ(clear.width, 18);
  EXPECT_EQ(clear.show, 1);
}

// Two widths on each side of 800 are tried, each with and without the AI button, which is on by
// default in the inputs. Switching it off frees 58 pixels, of which 52 go to the text field and 6
// to a wider margin at the right.
TEST(MainWindowLayout, SqlBarWidthsFollowTheWindowAndTheAssistantSwitch) {
  for (int w : {1400, 900, 799, 300}) {
    SCOPED_TRACE(w);
    MainLayoutInputs in = Window(w, 700);
    in.sqlBarExists = in.sqlBarVisible = true;
    const MainLayout on = ComputeMainWindowLayout(in);
    in.aiEnabled = false;
    const MainLayout off = ComputeMainWindowLayout(in);
    const int status = w < 800 ? 110 : 180;
    EXPECT_EQ(At(on, Layout_SqlStatus).width, status);
    EXPECT_GE(At(on, Layout_SqlText).width, 100);
    EXPECT_EQ(At(on, Layout_SqlAi).show, 1);
    EXPECT_EQ(At(off, Layout_SqlAi).show, 0);
    // These sums hold only while the text field is wider than its minimum of 100. Once it is held
    // at 100, the row no longer adds up to the window's width. At 1400 the status text starts at
    // 1400 - 4 - 6 - 180 = 1210 with the button and at 1204 without it.
    if (At(on, Layout_SqlText).width > 100) {
      EXPECT_EQ(At(off, Layout_SqlText).width, At(on, Layout_SqlText).width + 52);
      // The row ends 4 pixels (10 without the AI button) before the bar's edge, counting the
      // gap after the status text.
      EXPECT_EQ(At(on, Layout_SqlStatus).x + status + 6, w - 4);
      EXPECT_EQ(At(off, Layout_SqlStatus).x + status + 6, w - 10);
    }
    EXPECT_EQ(At(on, Layout_SqlBar).y, 58);
    EXPECT_EQ(on.editTop, 58 + 32);
  }
  // Expanded SQL bar and find bar together: at 1000 pixels the find bar is not compact (944 fits),
  // so it adds 62 and the editor starts at 58 + 62 + 96 = 216.
  MainLayoutInputs in = Window(1000, 700);
  in.sqlBarExists = in.sqlBarVisible = in.sqlBarExpanded = true;
  in.findBarVisible = true;
  const MainLayout l = ComputeMainWindowLayout(in);
  EXPECT_EQ(At(l, Layout_SqlBar).height, 96);
  EXPECT_EQ(At(l, Layout_SqlText).height, 88);
  EXPECT_EQ(l.editTop, 58 + 62 + 96);
}

// The panel's bottom edge stays on the status line, 24 pixels above the window's bottom, and its
// top gives way as the window shrinks. At 800 it spans 606 to 776, its full 170. At 250 the top
// may not pass 58 + 80 = 138, so at most 88 pixels remain above the status line at 226.
TEST(MainWindowLayout, ResultsPanelNeverRisesAboveEditorTopPlus80) {
  for (int h : {800, 400, 250, 120}) {
    SCOPED_TRACE(h);
    MainLayoutInputs in = Window(1000, h);
    in.resultsPanelVisible = true;
    const MainLayout l = ComputeMainWindowLayout(in);
    const LayoutRect panel = At(l, Layout_ResultsPanel);
    EXPECT_GE(panel.y, l.editTop + 80);
    EXPECT_EQ(panel.y + panel.height, h - 24);
    // The list keeps the same y of 30 at every window height although the panel moves, so its
    // position is counted from the panel's top.
    EXPECT_EQ(At(l, Layout_ResultsList).y, 30);
    EXPECT_EQ(At(l, Layout_StatusLine).y, h - 24);
    if (h == 800) {
      EXPECT_EQ(panel.height, 170);
    }
    EXPECT_GE(l.editHeight, 1);
  }
}

TEST(MainWindowLayout, VerticalSplitGapHoldsPane0sScrollBar) {
  MainLayoutInputs in = Window(1000, 700);
  in.splitMode = 1;
  in.primaryVScroll = in.secondaryVScroll = true;
  in.gutterWidth = 40;
  const MainLayout l = ComputeMainWindowLayout(in);
  // The gap is 20 pixels for pane 0's scroll bar plus the 6-pixel divider. Pane 1's bar takes its
  // 20 from the window's right edge, which leaves 980 for the canvas: pane 0 covers 0 to 476, its
  // bar 477 to 496, the divider 497 to 502, and pane 1 starts at 503.
  EXPECT_EQ(l.splitGap, 26);
  EXPECT_EQ(l.textWidth, 980);
  EXPECT_EQ(l.splitLeftWidth, (980 - 26) / 2);
  EXPECT_EQ(At(l, Layout_VScroll0).x, l.splitLeftWidth);
  EXPECT_EQ(At(l, Layout_VScroll1).x, 980);
  EXPECT_EQ(At(l, Layout_VScroll1).show, 1);
  // Sweeps one row of the canvas to find which pixels count as the divider. Only the 6 after the
  // scroll bar may, because a press on the bar must scroll and not start a drag.
  const int canvasW = l.textWidth, canvasH = l.canvasHeight;
  int hits = 0, first = -1;
  for (int x = 0; x < canvasW; ++x)
    if (SplitGapContains(l, in, x, 10, canvasW, canvasH)) {
      if (first < 0) first = x;
      ++hits;
    }
  EXPECT_EQ(hits, 6);
  EXPECT_EQ(first, l.splitLeftWidth + 20);
  // The canvas height itself is already the first row below the canvas, so the bounds are
  // exclusive.
  EXPECT_EQ(SplitGapContains(l, in, first, canvasH, canvasW, canvasH), 0) << "outside the canvas";

  in.primaryVScroll = false;
  const MainLayout noBar = ComputeMainWindowLayout(in);
  EXPECT_EQ(noBar.splitGap, 6);
  EXPECT_EQ(SplitGapContains(noBar, in, noBar.splitLeftWidth, 10, noBar.textWidth, noBar.canvasHeight), 1);
  in.splitMode = 0;
  const MainLayout none = ComputeMainWindowLayout(in);
  EXPECT_EQ(SplitGapContains(none, in, none.splitLeftWidth, 10, none.textWidth, none.canvasHeight), 0);
}

TEST(MainWindowLayout, HorizontalSplitKeepsPane0sRowsAndASixPixelGap) {
  MainLayoutInputs in = Window(1000, 700);
  in.splitMode = 2;
  in.pane0VisibleRows = 10;
  in.lineHeight = 16;
  // Unlike in the vertical split, pane 0's scroll bar does not widen the gap here, since it stands
  // beside the pane and not between the two panes.
  in.primaryVScroll = true;
  const MainLayout l = ComputeMainWindowLayout(in);
  // Ten rows of 16 pixels make 160, the gap covers rows 160 to 165 of the canvas and pane 1 starts
  // at 166. Pane tops are in window pixels, hence the added editTop, while SplitGapContains takes
  // rows counted from the canvas's top.
  EXPECT_EQ(l.paneHeight[0], 160);
  EXPECT_EQ(l.paneTop[1], l.editTop + 166);
  EXPECT_EQ(l.paneHeight[1], l.canvasHeight - 166);
  int hits = 0;
  for (int y = 0; y < l.canvasHeight; ++y) hits += SplitGapContains(l, in, 5, y, l.textWidth, l.canvasHeight);
  EXPECT_EQ(hits, 6);
  EXPECT_EQ(SplitGapContains(l, in, 5, 160, l.textWidth, l.canvasHeight), 1);
  EXPECT_EQ(SplitGapContains(l, in, 5, 166, l.textWidth, l.canvasHeight), 0);
  // Too many rows for the canvas: pane 1 keeps one line.
  in.pane0VisibleRows = 500;
  const MainLayout big = ComputeMainWindowLayout(in);
  EXPECT_EQ(big.paneHeight[1], 16);
  EXPECT_EQ(big.paneHeight[0], big.canvasHeight - 16 - 6);
}

TEST(MainWindowLayout, TinyWindowsGiveACanvasOfOnePixel) {
  // The rows above and below the canvas need 58 + 24 = 82 pixels, so 81, 82 and 83 leave -1, 0 and
  // 1. All three must give 1, which keeps the canvas from ever having an empty or negative size.
  for (int h : {1, 30, 58 + 24 - 1, 58 + 24, 58 + 24 + 1}) {
    MainLayoutInputs in = Window(400, h);
    const MainLayout l = ComputeMainWindowLayout(in);
    EXPECT_EQ(At(l, Layout_EditorCanvas).height, std::max(1, h - 58 - 24)) << h;
    EXPECT_GE(l.canvasHeight, 1);
  }
  MainLayoutInputs in = Window(400, 60);
  in.hScroll = true;
  EXPECT_EQ(ComputeMainWindowLayout(in).canvasHeight, 1);
}

TEST(MainWindowLayout, MarkdownPreviewSplitsByTheRatio) {
  MainLayoutInputs in = Window(1000, 700);
  in.markdownFile = true;
  in.markdownMode = 1;
  in.gutterWidth = 30;
  const struct {
    float ratio;
    int left;
  } cases[] = {{0.5f, 500}, {0.95f, 900 - (250 - 95)}, {0.05f, 250}, {0.3f, 300}};
  for (const auto& k : cases) {
    in.previewRatio = k.ratio;
    const MainLayout l = ComputeMainWindowLayout(in);
    SCOPED_TRACE(k.ratio);
    // 0.95 is used as 0.9 (900), then the preview keeps its minimum of gutter + 220.
    EXPECT_EQ(l.editorWidth, k.left);
    EXPECT_EQ(l.previewX, k.left + 5);
    EXPECT_EQ(l.previewWidth, 1000 - k.left - 5);
    EXPECT_EQ(At(l, Layout_PreviewSplitter).show, 1);
    EXPECT_EQ(At(l, Layout_Preview).show, 1);
  }
  // With 7 pixels there is no room for both halves, and the layout reports mode 0 although the
  // inputs still ask for 1. Code that needs the mode in effect must read it from the result, not
  // from the inputs.
  in.clientWidth = 7;
  const MainLayout narrow = ComputeMainWindowLayout(in);
  EXPECT_EQ(narrow.markdownMode, 0);
  EXPECT_FALSE(narrow.showPreview);
  EXPECT_EQ(At(narrow, Layout_Preview).show, 0);

  // Mode 2 shows the preview alone over the full width. It also overrides the requested split, as
  // there is no editor to divide.
  in.clientWidth = 1000;
  in.markdownMode = 2;
  in.splitMode = 1;
  const MainLayout preview = ComputeMainWindowLayout(in);
  EXPECT_FALSE(preview.showEditor);
  EXPECT_EQ(preview.split, 0);
  EXPECT_EQ(At(preview, Layout_EditorCanvas).show, 0);
  EXPECT_EQ(At(preview, Layout_Preview).width, 1000);
  EXPECT_EQ(At(preview, Layout_TabBar).width, 1000);

  // The welcome page wins over the preview-only mode, which is still set in the inputs.
  in.welcome = true;
  const MainLayout welcome = ComputeMainWindowLayout(in);
  EXPECT_TRUE(welcome.showEditor);
  EXPECT_FALSE(welcome.showPreview);
}

TEST(MainWindowLayout, HorizontalScrollBarsFollowTheSplit) {
  MainLayoutInputs in = Window(1000, 700);
  in.hScroll = true;
  MainLayout l = ComputeMainWindowLayout(in);
  EXPECT_TRUE(l.horizontalBar);
  EXPECT_EQ(At(l, Layout_HScroll0).y, l.editTop + l.canvasHeight);
  EXPECT_EQ(At(l, Layout_HScroll0).show, 1);
  EXPECT_EQ(At(l, Layout_HScroll1).show, 0);
  EXPECT_EQ(l.canvasHeight, l.editHeight - 14);
  // The same inputs are changed step by step. A side-by-side diff puts the second bar at half the
  // text width without any split mode. Word wrap then removes the horizontal bar even though
  // hScroll is still set, and the canvas gets its 14 pixels back.
  in.sideBySideDiff = true;
  l = ComputeMainWindowLayout(in);
  EXPECT_EQ(At(l, Layout_HScroll1).x, l.textWidth / 2);
  in.sideBySideDiff = false;
  in.wordWrapActive = true;
  l = ComputeMainWindowLayout(in);
  EXPECT_FALSE(l.horizontalBar);
  EXPECT_EQ(l.canvasHeight, l.editHeight);
}

}  // namespace
