// The geometry of the main window: where every control goes for a client size and the state of
// the bars, panels and the active session.
//
// The geometry is one pure function (ComputeMainWindowLayout) from a record of inputs to a record
// of rectangles, so it is tested without a window; LayoutMainWindow (main_window.h) gathers the
// inputs, applies the rectangles to the gadgets and runs the follow-ups. Sizes are logical pixels;
// the line height comes in device pixels and is converted where the layout mixes the two.
//
// Fixed sizes: tab bar 28 high, status line 24, vertical scroll bars 20 wide, horizontal ones 14
// high, split gap 6 (26 in a vertical split while pane 0 shows its bar, which stands in the gap),
// preview splitter 5 wide, find bar 62 high (90 when its check boxes need a third row), SQL bar 32
// (96 expanded), results panel 170.
#pragma once

#include <map>

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  int show = -1;  // 1 shown, 0 hidden, -1 left as it is (the find bar shows its own controls)
};

struct MainLayoutInputs {
  int clientWidth = 1, clientHeight = 1;
  int toolbarHeight = 0;    // the toolbar's height, or the cached one
  int favoritesHeight = 0;  // 0 without favourites
  // The active session (all 0 without one).
  bool hasSession = false;
  bool welcome = true;       // no session, or the welcome page shows
  int splitMode = 0;         // 0 none, 1 vertical, 2 horizontal
  float splitRatio = 0.5f;   // pane 0's share of a vertical split (GetSplitRatio)
  int splitPaneLeast = 0;    // the narrowest a split pane is drawn (GetSplitPaneLeastWidth; 0: gutter + 8)
  bool markdownFile = false;
  int markdownMode = 0;      // 0 editor only, 1 editor and preview, 2 preview only
  float previewRatio = 0.5f;
  int gutterWidth = 0;
  int pane0VisibleRows = 1;
  bool wordWrapActive = false;
  bool sideBySideDiff = false;
  // Bars and panels.
  bool findBarVisible = false;
  bool findFieldHasText = false;
  bool sqlBarExists = false;
  bool sqlBarVisible = false;
  bool sqlBarExpanded = false;
  bool aiEnabled = true;
  bool resultsPanelVisible = false;
  bool resultsContainerExists = true;
  bool primaryVScroll = false, secondaryVScroll = false, hScroll = false;
  int lineHeight = 16;  // device pixels
  double displayScale = 1.0;
};

struct MainLayout {
  // Control number -> rectangle and whether it is shown. Controls not listed are left alone.
  std::map<int, LayoutRect> controls;
  int top = 0;          // below the toolbar and the favourites bar
  int editTop = 0;      // first editor row
  int editHeight = 1;   // the editor area above the results panel and the status line
  int canvasHeight = 1; // the editor canvas (without the horizontal scroll bar)
  int textWidth = 1;    // the editor area without the rightmost vertical scroll bar
  int editorWidth = 0, previewX = 0, previewWidth = 0;
  int markdownMode = 0;
  bool showEditor = true, showPreview = false, horizontalBar = false;
  int split = 0;
  int findHeight = 62;
  bool findCompact = false;
  int sqlTop = 0, sqlHeight = 32, sqlTextWidth = 0;
  // Panes: tops and heights; in a vertical split pane 0's width and the gap between the panes.
  int paneTop[2] = {0, 0}, paneHeight[2] = {1, 1};
  int splitLeftWidth = 0, splitGap = 6;
  int hSplitOffset = 0;  // pane 1's top below the editor top in a horizontal split
};

// The controls' numbers the layout places (find bar and SQL bar included).
enum LayoutControl : int {
  Layout_TabBar = 1, Layout_FindLabel = 2, Layout_FindField = 3, Layout_ReplaceLabel = 4, Layout_ReplaceField = 5,
  Layout_FindNext = 6, Layout_FindPrevious = 7, Layout_Replace = 8, Layout_ReplaceAll = 9, Layout_FindClose = 10,
  Layout_MatchCase = 11, Layout_WholeWord = 12, Layout_Regex = 13, Layout_ScopeLabel = 14, Layout_Scope = 15,
  Layout_ResultsList = 16, Layout_EditorCanvas = 17, Layout_PreviewSplitter = 18, Layout_Preview = 19,
  Layout_VScroll0 = 20, Layout_VScroll1 = 21, Layout_HScroll0 = 23, Layout_HScroll1 = 24, Layout_StatusLine = 25,
  Layout_SqlBar = 88, Layout_SqlText = 89, Layout_SqlRun = 90, Layout_SqlClose = 91, Layout_SqlStatus = 92,
  Layout_ResultsPanel = 93, Layout_SqlHistory = 101, Layout_SqlSave = 102, Layout_SqlCopyCli = 105,
  Layout_FindCopyCli = 106, Layout_SqlAi = 107, Layout_SqlExpand = 108, Layout_FindClear = 118,
};

MainLayout ComputeMainWindowLayout(const MainLayoutInputs& in);

// 1 when a point of the editor canvas lies on the gap between the panes of a split view (in a
// vertical split only the gap's part right of pane 0's scroll bar; in a horizontal split the 6
// rows below pane 0 and its scroll bar). Canvas pixels; canvasWidth/Height are the canvas's size.
int SplitGapContains(const MainLayout& layout, const MainLayoutInputs& in, int x, int y, int canvasWidth,
                      int canvasHeight);
