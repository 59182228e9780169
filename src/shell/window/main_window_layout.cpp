// The main window's geometry; see main_window_layout.h.
#include "shell/window/main_window_layout.h"

#include <algorithm>
#include <tuple>

#include "view/rows/split_panes.h"

namespace {

// Computes every control's rectangle from the inputs alone, reading no window and keeping no
// state. The work runs in dependency order: the Markdown view and split decide the widths, the
// bars stacked from the top fix where the editor begins, the status line and results panel bound
// it below, and the panes and scroll bars divide what remains. Helpers write into the same layout
// record, so later steps rely on the heights they leave there. The split-gap test repeats the
// horizontal split arithmetic through the shared helper, to find the gap from a canvas size.
constexpr int kTabBarH = 28, kStatusH = 24, kVBarW = 20, kHBarH = 14, kSplitterW = 5, kResultsH = 170;

int AtLeast(int v, int minimum) { return v < minimum ? minimum : v; }

// Device pixels of the line height to logical pixels, rounded half up.
int ToLogical(int device, double scale) {
  // A scale of zero or less counts as 1, which avoids dividing by zero. At scale 1.5, 25 device
  // pixels become 17 logical ones.
  if (scale <= 0) scale = 1;
  return int(device / scale + 0.5);
}

// Placing a control again replaces its earlier rectangle, so each one ends with a single entry.
void Place(MainLayout& l, int control, int x, int y, int w, int h, int show) {
  l.controls[control] = LayoutRect{x, y, w, h, show};
}

// offset is pane 1's top measured from the canvas top, not from pane 0's lower edge.
struct HorizontalSplit {
  int topH = 1, offset = 1, bottomH = 1;
};

// Pane 0 keeps its rows, pane 1 takes the rest below a 6-pixel gap (and pane 0's scroll bar).
HorizontalSplit SplitHorizontally(int canvasH, int lineH, int pane0RowsHeight, bool hbar) {
  HorizontalSplit s;
  const int bar = hbar ? kHBarH : 0;
  s.topH = AtLeast(pane0RowsHeight, lineH);
  // Canvas 600, rows 300 high, scroll bars on: pane 1 starts at 300 + 6 + 14 = 320 and is 600 -
  // 320 - 14 = 266 high, leaving room for its own bar.
  s.offset = s.topH + 6 + bar;
  s.bottomH = canvasH - s.offset - bar;
  if (s.bottomH < lineH) {
    s.bottomH = lineH;
    s.topH = AtLeast(canvasH - s.bottomH - 6 - 2 * bar, lineH);
    s.offset = s.topH + 6 + bar;
  }
  // The canvas cannot hold two lines and the gap, so pane 1 is reduced to the last pixel row to
  // keep its top inside the canvas.
  if (s.offset >= canvasH) {
    s.offset = canvasH - 1;
    s.bottomH = 1;
  }
  return s;
}

// Runs even while the bar is hidden: positions stay current and visibility is left alone, except
// for the clear button, which is shown or hidden here.
void LayoutFindBar(MainLayout& l, const MainLayoutInputs& in, int editTop0) {
  const int w = in.clientWidth;
  const int y1 = editTop0 + 6, y2 = editTop0 + 34;
  const int fw = w < 760 ? 180 : w < 980 ? 220 : 280;
  const int fieldX = 8 + 60 + 2;
  const int afterField = fieldX + fw + 10;
  // 584 is the width of the four buttons and three check boxes with the gaps between them. At
  // width 900 the controls after the field start at 300 and end at 884, so they fit; at 800 the
  // check boxes move to a third row.
  l.findCompact = afterField + 584 > w;
  l.findHeight = l.findCompact ? 90 : 62;
  Place(l, Layout_FindLabel, 8, y1 + 3, 60, 20, -1);
  Place(l, Layout_FindField, fieldX, y1, fw, 24, -1);
  // The clear button sits over the field's right end, which is why its x is derived from the
  // field's width.
  if (in.findBarVisible && in.findFieldHasText) Place(l, Layout_FindClear, fieldX + fw - 20, y1 + 2, 18, 20, 1);
  else Place(l, Layout_FindClear, -100, -100, 18, 20, 0);
  Place(l, Layout_ReplaceLabel, 8, y2 + 3, 60, 20, -1);
  Place(l, Layout_ReplaceField, fieldX, y2, fw, 24, -1);
  int x = afterField;
  for (const auto& [control, width, gap] : {std::tuple{Layout_FindNext, 76, 4}, {Layout_FindPrevious, 76, 4},
                                            {Layout_FindClose, 64, 4}, {Layout_FindCopyCli, 68, 6}}) {
    Place(l, control, x, y1, width, 24, -1);
    x += width + gap;
  }
  int cx = l.findCompact ? afterField : x;
  const int cy = l.findCompact ? y2 + 28 : y1 + 2;
  for (const auto& [control, width] : {std::pair{Layout_MatchCase, 96}, {Layout_WholeWord, 98}, {Layout_Regex, 80}}) {
    Place(l, control, cx, cy, width, 20, -1);
    cx += width + 4;
  }
  x = afterField;
  Place(l, Layout_Replace, x, y2, 76, 24, -1);
  x += 76 + 4;
  Place(l, Layout_ReplaceAll, x, y2, 92, 24, -1);
  x += 92 + 58;
  Place(l, Layout_ScopeLabel, x, y2 + 3, 45, 20, -1);
  x += 45 + 4;
  Place(l, Layout_Scope, x, y2, 170, 24, -1);
}

void LayoutSqlBar(MainLayout& l, const MainLayoutInputs& in) {
  const int w = in.clientWidth;
  // A hidden bar only needs its container hidden; its children get no entry and sqlTextWidth stays
  // 0.
  if (!in.sqlBarVisible) {
    Place(l, Layout_SqlBar, 0, l.sqlTop, w, l.sqlHeight, 0);
    return;
  }
  Place(l, Layout_SqlBar, 0, l.sqlTop, w, l.sqlHeight, 1);
  const int aiW = in.aiEnabled ? 52 : 0;
  const int statusW = w < 800 ? 110 : 180;
  const struct {
    int control, width;
  } buttons[] = {{Layout_SqlRun, 50},     {Layout_SqlAi, aiW},    {Layout_SqlHistory, 55}, {Layout_SqlSave, 50},
                 {Layout_SqlCopyCli, 65}, {Layout_SqlExpand, 28}, {Layout_SqlClose, 50},   {Layout_SqlStatus, statusW}};
  int sum = 0;
  for (const auto& b : buttons) sum += b.width;
  // The text field takes what the buttons leave. At width 1000 with the AI button the widths sum
  // to 530, giving 1000 - 530 - 66 = 404; 66 covers the margins and gaps. Below 100 it stops
  // shrinking and the buttons run past the right edge.
  l.sqlTextWidth = AtLeast(w - sum - 66, 100);
  int x = 8;
  Place(l, Layout_SqlText, x, 4, l.sqlTextWidth, l.sqlHeight - 8, 1);
  x += l.sqlTextWidth + 6;
  for (const auto& b : buttons) {
    // The disabled button is hidden and x does not advance, so the next button takes its place.
    if (b.control == Layout_SqlAi && !in.aiEnabled) {
      Place(l, Layout_SqlAi, x, 4, 52, 24, 0);
      continue;
    }
    Place(l, b.control, x, 4, b.width, 24, 1);
    x += b.width + 6;
  }
}

}  // namespace

MainLayout ComputeMainWindowLayout(const MainLayoutInputs& in) {
  MainLayout l;
  // Raised to 1 so the widths below start from a positive value.
  const int w = AtLeast(in.clientWidth, 1), h = AtLeast(in.clientHeight, 1);
  const int minPreviewPane = in.gutterWidth + 220, minSplitPane = in.gutterWidth + 8;
  const bool welcome = !in.hasSession || in.welcome;

  // Steps 5 to 8: the top, the split, the Markdown view.
  l.top = in.toolbarHeight + in.favoritesHeight;
  const int editTop0 = l.top + kTabBarH;
  l.split = in.hasSession && !welcome ? in.splitMode : 0;
  int m = 0;
  // Only a Markdown file off the welcome page gets a mode; a value outside 0 to 2 is treated as
  // editor and preview.
  if (in.hasSession && !welcome && in.markdownFile) m = in.markdownMode < 0 || in.markdownMode > 2 ? 1 : in.markdownMode;
  l.showEditor = m != 2;
  l.showPreview = m >= 1;
  // Preview only has no panes to divide, so the split is dropped before the flags below are
  // derived from it.
  if (!l.showEditor) l.split = 0;
  const bool vsplit = l.split == 1, hsplit = l.split == 2;
  const bool prim = l.showEditor && in.primaryVScroll;
  const bool sec = l.showEditor && l.split != 0 && in.secondaryVScroll;

  // Step 9: editor and preview widths.
  l.editorWidth = w;
  l.previewX = w;
  l.previewWidth = 0;
  if (m == 2) {
    l.editorWidth = 0;
    l.previewX = 0;
    l.previewWidth = w;
  } else if (m == 1) {
    bool editorOnly = w <= kSplitterW + 2;
    if (!editorOnly) {
      const float r = std::clamp(in.previewRatio, 0.1f, 0.9f);
      int leftW = AtLeast(int(float(w) * r), minPreviewPane);
      int previewW = w - leftW - kSplitterW;
      // When both minimums cannot be met, the preview's wins. With width 1000, gutter 50 and ratio
      // 0.9 the editor would get 900 and the preview 95, so the preview is raised to 270 and the
      // editor becomes 725.
      if (previewW < minPreviewPane) {
        previewW = minPreviewPane;
        leftW = w - previewW - kSplitterW;
      }
      if (leftW < 1 || previewW < 1) {
        editorOnly = true;
      } else {
        l.editorWidth = leftW;
        l.previewX = leftW + kSplitterW;
        l.previewWidth = previewW;
      }
    }
    if (editorOnly) {
      // Too narrow for two panes: the mode falls back to 0, so callers see the view actually laid
      // out, not the one requested.
      m = 0;
      l.showPreview = false;
    }
  }
  l.markdownMode = m;

  // Step 10: the text width and the tab bar.
  if (l.showEditor) {
    // Only a bar at the right edge narrows the text. In a vertical split pane 0's bar stands in
    // the gap, so pane 1's alone counts; in a horizontal split either bar narrows both panes.
    const bool rightBar = (vsplit && sec) || (hsplit && (prim || sec)) || (l.split == 0 && prim);
    l.textWidth = AtLeast(l.editorWidth - (rightBar ? kVBarW : 0), 1);
  } else {
    l.textWidth = 1;
  }
  Place(l, Layout_TabBar, 0, l.top, l.showEditor ? l.textWidth : w, kTabBarH, -1);

  // Steps 11 to 14: find bar, SQL bar, the editor's top.
  LayoutFindBar(l, in, editTop0);
  // findHeight was just set by LayoutFindBar, so that call has to come first.
  l.sqlTop = editTop0 + (in.findBarVisible ? l.findHeight : 0);
  l.sqlHeight = in.sqlBarExpanded ? 96 : 32;
  if (in.sqlBarExists) LayoutSqlBar(l, in);
  l.editTop = l.sqlTop + (in.sqlBarVisible ? l.sqlHeight : 0);
  const int bottom = h - kStatusH;

  // Step 15: the results panel.
  if (in.resultsPanelVisible) {
    // The panel is 170 high but leaves the editor 80 pixels. With height 300 and the editor at 28,
    // the bottom is 276 and the top is 108 rather than 106.
    const int panelTop = std::max(bottom - kResultsH, l.editTop + 80);
    const int panelH = bottom - panelTop;
    if (in.resultsContainerExists) {
      Place(l, Layout_ResultsPanel, 0, panelTop, w, panelH, 1);
      // Inside the container the list's coordinates are relative to it, and the container's
      // visibility covers the list, hence -1.
      Place(l, Layout_ResultsList, 0, 30, w, panelH - 30, -1);
    } else {
      Place(l, Layout_ResultsList, 0, panelTop, w, panelH, 1);
    }
    l.editHeight = panelTop - l.editTop;
  } else {
    Place(l, in.resultsContainerExists ? Layout_ResultsPanel : Layout_ResultsList, 0, 0, w, kResultsH, 0);
    l.editHeight = bottom - l.editTop;
  }
  l.editHeight = AtLeast(l.editHeight, 1);

  // Steps 16 to 18: the canvas and the panes.
  l.horizontalBar = l.showEditor && in.hasSession && !in.wordWrapActive && in.hScroll;
  // In a horizontal split each pane's bar lies within the canvas and SplitHorizontally subtracts
  // it, so taking it off here too would count it twice.
  l.canvasHeight = AtLeast(l.editHeight - (l.horizontalBar && !hsplit ? kHBarH : 0), 1);
  for (int p = 0; p < 2; ++p) {
    l.paneTop[p] = l.editTop;
    l.paneHeight[p] = l.canvasHeight;
  }
  if (l.showEditor && hsplit) {
    const int lineH = AtLeast(ToLogical(in.lineHeight, in.displayScale), 1);
    // Rows are multiplied before converting, so rounding happens once: 10 rows of 25 at scale 1.5
    // give 167, not 10 times 17.
    const int rowsH = ToLogical(in.pane0VisibleRows * in.lineHeight, in.displayScale);
    const HorizontalSplit s = SplitHorizontally(l.canvasHeight, lineH, rowsH, l.horizontalBar);
    l.paneHeight[0] = s.topH;
    l.paneTop[1] = l.editTop + s.offset;
    l.paneHeight[1] = s.bottomH;
    l.hSplitOffset = s.offset;
  }
  l.splitGap = 6 + (prim ? kVBarW : 0);
  // Where the painter puts the panes (a dragged divider moves both).
  const int least = in.splitPaneLeast > 0 ? in.splitPaneLeast : minSplitPane;
  const int leftW = int(SplitLeftPaneWidth(l.textWidth, l.splitGap, least, in.splitRatio));
  l.splitLeftWidth = leftW;
  int bar0X = 0, bar1X = 0;
  if (l.showEditor) {
    // In a vertical split pane 0's bar begins where the pane ends, at the start of the widened
    // gap.
    bar0X = vsplit ? leftW : l.editorWidth - kVBarW;
    bar1X = l.editorWidth - kVBarW;
  }

  // Steps 19 to 23: canvas, splitter, scroll bars, preview.
  if (l.showEditor) Place(l, Layout_EditorCanvas, 0, l.editTop, l.textWidth, l.canvasHeight, 1);
  else Place(l, Layout_EditorCanvas, 0, l.editTop, 1, 1, 0);
  if (m == 1 && l.showEditor && l.showPreview)
    Place(l, Layout_PreviewSplitter, l.editorWidth, l.editTop, kSplitterW, l.editHeight, 1);
  else
    Place(l, Layout_PreviewSplitter, w - 1, l.editTop, 1, 1, 0);
  Place(l, Layout_VScroll0, bar0X, l.paneTop[0], kVBarW, l.paneHeight[0], prim ? 1 : 0);
  Place(l, Layout_VScroll1, bar1X, l.paneTop[1], kVBarW, l.paneHeight[1], sec ? 1 : 0);
  if (l.showPreview) Place(l, Layout_Preview, l.previewX, l.editTop, l.previewWidth, l.editHeight, 1);
  else Place(l, Layout_Preview, w - 1, l.editTop, 1, 1, 0);

  const int barY = l.editTop + l.canvasHeight;
  if (!l.horizontalBar) {
    Place(l, Layout_HScroll0, 0, barY, l.textWidth, kHBarH, 0);
    Place(l, Layout_HScroll1, 0, barY, l.textWidth, kHBarH, 0);
  } else if (in.sideBySideDiff) {
    // The right half takes the odd pixel: 981 splits into 490 and 491.
    const int half = l.textWidth / 2;
    Place(l, Layout_HScroll0, 0, barY, half, kHBarH, 1);
    Place(l, Layout_HScroll1, half, barY, l.textWidth - half, kHBarH, 1);
  } else if (hsplit) {
    // Each bar sits directly under its own pane; the 6-pixel gap follows pane 0's bar.
    Place(l, Layout_HScroll0, 0, l.paneTop[0] + l.paneHeight[0], l.textWidth, kHBarH, 1);
    Place(l, Layout_HScroll1, 0, l.paneTop[1] + l.paneHeight[1], l.textWidth, kHBarH, 1);
  } else if (vsplit) {
    Place(l, Layout_HScroll0, 0, barY, AtLeast(leftW, 1), kHBarH, 1);
    Place(l, Layout_HScroll1, leftW + l.splitGap, barY, AtLeast(l.textWidth - leftW - l.splitGap, 1), kHBarH, 1);
  } else {
    Place(l, Layout_HScroll0, 0, barY, l.textWidth, kHBarH, 1);
    Place(l, Layout_HScroll1, 0, barY, l.textWidth, kHBarH, 0);
  }

  // Step 24: the status line.
  Place(l, Layout_StatusLine, 0, bottom, w, kStatusH, -1);
  return l;
}

int SplitGapContains(const MainLayout& l, const MainLayoutInputs& in, int x, int y, int canvasWidth,
                      int canvasHeight) {
  if (l.split == 0 || canvasWidth < 1 || canvasHeight < 1) return 0;
  if (x < 0 || y < 0 || x >= canvasWidth || y >= canvasHeight) return 0;
  if (l.split == 1) {
    const int bar = in.primaryVScroll ? kVBarW : 0;
    // With pane 0 ending at 477 and its bar shown, the gap is 26 wide but only x 497 to 502
    // counts; the 20 pixels before belong to the bar.
    const int gapX = l.splitLeftWidth + bar;
    const int gapW = l.splitGap - bar;
    if (gapW < 1) return 0;
    return x >= gapX && x < gapX + gapW ? 1 : 0;
  }
  const int lineH = AtLeast(in.lineHeight, 1);
  const HorizontalSplit s = SplitHorizontally(canvasHeight, lineH, in.pane0VisibleRows * lineH, in.hScroll);
  // With an offset of 320 this matches rows 314 to 319.
  return y >= s.offset - 6 && y < s.offset ? 1 : 0;
}
