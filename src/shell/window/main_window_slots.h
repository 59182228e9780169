// What the main window's set-up and layout reach in modules built apart from it: the find bar,
// the SQL bar's popups, the palette, the favourites bar, the welcome page, the toolbar's icons,
// the view's pane geometry and scroll bars. Each module fills its slots at start-up; an empty
// slot leaves its control absent or blank (no gutter, no favourites, no icon images) and does
// nothing else. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

struct EditorSession;

struct MainWindowSlots {
  // The find bar: creates its controls 2..15, 106, 118 on window 1 (whether it shows is the
  // command services' findBarVisible).
  std::function<void()> findBarCreate;
  // The SQL bar's state and popups.
  std::function<int()> sqlBarExpanded;
  std::function<int()> sqlCompletionVisible;
  std::function<void(int x, int y, int width)> layoutSqlCompletionPopup;
  std::function<void()> hideSqlCompletionPopup;
  std::function<void()> applySqlBarTheme;
  std::function<int()> nlSqlPanelVisible;
  std::function<void(int x, int y, int width)> layoutNlToSqlPopup;
  std::function<void()> hideNlSqlAssistantPanel;
  // The command palette and the favourites bar.
  std::function<void()> layoutCommandPalette;
  std::function<void()> applyCommandPaletteTheme;
  std::function<void(int y, int width)> layoutFavoritesBar;
  std::function<int()> favoritesBarHeight;
  // The welcome page, painted on the editor canvas.
  std::function<void(EditorSession*, int width, int height)> showWelcomePage;
  // The toolbar's icon sets (rebuilt for the theme and installed on the buttons).
  std::function<void()> refreshToolbarTheme;
  // The view: gutter width, pane 0's visible rows, the editor font's metrics, the horizontal
  // scroll bar's track and thumb of a pane (1 when the content scrolls) and the pane being dragged.
  std::function<int(EditorSession*)> gutterWidth;
  std::function<int(EditorSession*)> pane0VisibleRows;
  std::function<void()> measureEditorFontMetrics;
  std::function<int(EditorSession*, int pane, int* trackX, int* trackWidth, int* thumbX, int* thumbWidth)>
      horizontalScrollBar;
  std::function<int()> hScrollDragPane;  // -1 while no thumb is dragged
  // The log tools' tray icon, added when the main window opens and removed at the end of the run.
  std::function<void(int window)> ensureTrayIcon;
  std::function<void()> removeTrayIcon;
};
inline MainWindowSlots G_MainWindowSlots;
