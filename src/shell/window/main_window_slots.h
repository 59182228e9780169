// What the main window's set-up and layout reach in modules built apart from it: the find bar and
// the SQL bar's state and popups. Each module fills its slots at start-up; an empty slot leaves
// its control absent or blank and does nothing else. GUI thread only.
#pragma once

#include <functional>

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
};
inline MainWindowSlots G_MainWindowSlots;
