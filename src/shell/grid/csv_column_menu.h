// The grid header's column menu: a right press in the frozen header offers "Hide column" for the
// column under the press, "Show: …" per hidden column and "Show all columns"; on a boundary
// with hidden columns in its gap only the columns hidden there. After a choice the visible
// columns are rebuilt, the sidecar is written and the grid repainted. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EditorSession;

inline constexpr int kCsvMenuHideColumn = 3001;
inline constexpr int kCsvMenuShowAll = 3002;
inline constexpr int kCsvMenuShowFirst = 3010;  // + the data column

struct CsvColumnMenuItem {
  int id = 0;                // 0: a separator
  std::u16string text;
};
struct CsvColumnMenu {
  int64_t column = -1;       // the data column pressed on, or -1 on a boundary
  int64_t boundary = -1;     // the gap pressed on (0 .. visible columns), or -1
  std::vector<CsvColumnMenuItem> items;
};

// The menu for a press at canvas x in the header band.
CsvColumnMenu BuildCsvColumnMenu(EditorSession* session, int64_t x);
// Runs a chosen item (0: nothing chosen).
void ApplyCsvColumnMenuChoice(EditorSession* session, const CsvColumnMenu& menu, int id);
// Opens the menu at the canvas point and runs the choice.
void ShowCsvColumnMenu(EditorSession* session, int x, int y);
