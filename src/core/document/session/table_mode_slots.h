// What the core asks the table mode about a tab. The table mode's state is the tabular
// feature's (tabular/state), which fills these when its library loads; an empty slot answers
// as a tab without a table does (off, none, nothing to do). GUI thread only.
#pragma once

#include <cstdint>
#include <string>

struct EditorSession;

struct TableModeSlots {
  int (*tableModeOn)(EditorSession*) = nullptr;  // the tab shows its text as a table
  int (*jsonGridOn)(EditorSession*) = nullptr;   // ... as the JSON grid
  // Save As without the hidden columns: whether a column is hidden, the table's delimiter (""
  // while none is chosen), and forgetting the hidden columns once the file is written.
  int (*hasHiddenColumns)(EditorSession*) = nullptr;
  std::u16string (*delimiter)(EditorSession*) = nullptr;
  void (*forgetHiddenColumns)(EditorSession*) = nullptr;
  // A caret move that drops the selection: the grid's selection anchor goes to its cursor.
  void (*anchorAtCursor)(EditorSession*) = nullptr;
  // An NDJSON file inside an archive opens as a grid on its model (columns: -1 when not known).
  void (*showNdjsonGrid)(EditorSession*, void* model, int64_t columns) = nullptr;
};
inline TableModeSlots G_TableModeSlots;
