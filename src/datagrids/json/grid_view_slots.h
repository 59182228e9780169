// What the JSON and NDJSON grid modes ask of the editor around them (the view, the CSV grid's
// state and the status bar), filled at start-up; an empty member does nothing.
#pragma once

#include <functional>
#include <string>

struct EditorSession;

struct JsonGridViewSlots {
  std::function<void(EditorSession*)> leaveSplitView;  // when split view is on
  // The column filter (patterns too), the sort, the grid state; the column layout when asked.
  std::function<void(EditorSession*, bool columnLayout)> resetCsvView;
  // After entering a grid: the cell selection anchor at (0, 0) and word wrap off.
  std::function<void(EditorSession*)> enteredGrid;
  // Viewport cache, caret clamp and visibility, scroll bars, menus, title, status bar, repaint.
  std::function<void(EditorSession*)> refreshView;
  std::function<void(const std::u16string&)> statusMessage;  // a timed message (2500 ms)
  std::function<void(const std::u16string&)> statusField;    // the status bar's text, kept
  // A file opened straight into a grid: recent files, menus, title and repaint (main window only).
  std::function<void(EditorSession*, const std::string& path)> openedGridFile;
};
inline JsonGridViewSlots G_JsonGridViewSlots;

template <typename Slot, typename... Args>
void CallGridViewSlot(const Slot& slot, Args&&... args) {
  if (slot) slot(std::forward<Args>(args)...);
}
