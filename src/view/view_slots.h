// What the view's row engine asks of its neighbours, one slot record per neighbour. The view
// sits below the shell, search, tabular data and the log tools in the link order, and its model
// code (rows, wrap, columns) does not link the window runtime; those modules fill these records
// at start-up. An empty slot answers the neutral value: no canvas (width 0), scale 1, no grid,
// no projection, no diff. Plain text and the line and level filters need none of them.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct EditorSession;

// The window runtime and the editor canvas (gadget 17), and the painter.
struct ViewWindowSlots {
  std::function<int64_t()> editorCanvasWidth;   // logical pixels; 0 while there is no canvas
  std::function<int64_t()> editorCanvasHeight;
  std::function<double()> displayScale;          // dots per inch / 96
  std::function<void(int64_t* width, int64_t* height)> mainWindowClientSize;
  std::function<void()> captureCanvasMouse;
  std::function<void()> setCursorSizeWE;
  std::function<void()> redrawEditorCanvas;
  // The system's double-click time (ms) and distance (pixels); 0 when it does not say.
  std::function<int64_t()> doubleClickTimeMs;
  std::function<int64_t()> doubleClickDistance;
  std::function<int()> clipboardHasText;         // non-empty Unicode text on the clipboard
  std::function<void()> updateVerticalScrollBars;
};
inline ViewWindowSlots G_ViewWindowSlots;

// The application shell.
struct ViewShellSlots {
  std::function<void(EditorSession*)> layoutMainWindow;
  std::function<void()> updateModeMenuChecks;
  std::function<void(EditorSession*)> updateMainWindowTitle;
  std::function<void()> updateCommandStates;
  std::function<void()> updateStatusBar;          // the status line of the active tab, now
  std::function<void()> requestStatusRefresh;     // ... at the next pass of the main loop
};
inline ViewShellSlots G_ViewShellSlots;

// Search and text tools: the side-by-side diff and the line filter's switch.
struct ViewSearchSlots {
  std::function<int64_t(EditorSession*, int64_t line)> sideBySideRowOfLine;  // -1 none
  std::function<std::u16string(EditorSession*, int64_t row)> sideBySideRowText;
  std::function<int64_t()> diffHunkCount;
  std::function<void(EditorSession*, int on)> setFilterAsYouType;
  std::function<void(EditorSession*, int rebuild)> applyLineFilter;
  // The edit queue: a record that replaces the stream selection with the text (or inserts it at
  // the caret) and is applied at once; nonzero when queued. Kind 1 text, 4 paste.
  std::function<int(EditorSession*, int kind, const std::u16string& text, int64_t character)> submitEditCommand;
  // A typed character through the queue (into every row of a column caret).
  std::function<void(int64_t character)> handleTypedChar;
};
inline ViewSearchSlots G_ViewSearchSlots;

// Tabular data: the CSV grid's rows and projections, the JSON grid.
struct ViewTabularSlots {
  std::function<int64_t(EditorSession*)> gridVisibleRowCount;               // CSV grid rows
  std::function<int64_t(EditorSession*, int64_t row)> csvViewRowToDocRow;
  std::function<int(EditorSession*)> sortProjectionActive;
  std::function<int64_t(EditorSession*)> sortRowCount;
  std::function<int64_t(EditorSession*, int64_t line)> sortLineToRow;       // -1 none
  std::function<int64_t(EditorSession*, int64_t row)> sortRowToLine;
  std::function<int(EditorSession*)> filterProjectionActive;
  std::function<int64_t(EditorSession*)> filterProjectionRowCount;
  std::function<int64_t(EditorSession*, int64_t line)> filterProjectionLineToRow;  // -1 none
  std::function<int64_t(EditorSession*)> jsonGridRecordCount;               // -1 without a model
  std::function<std::u16string(EditorSession*, int64_t row)> jsonGridRowText;
  std::function<void(EditorSession*)> leaveCsvTableMode;
  std::function<int64_t(EditorSession*)> visibleCsvColumnCount;            // at least 1
  std::function<int64_t(EditorSession*)> csvColumnCount;                    // of the document
  std::function<int64_t(EditorSession*, int64_t x)> hitTestCsvColumn;      // display position
  std::function<void(EditorSession*)> commitCsvCellEdit;
  std::function<void(EditorSession*, int keepCursor)> resetCsvGridState;
  // After a text change: the column filter, the sort, the row index and the grid state go.
  std::function<void(EditorSession*)> resetCsvAfterTextChange;
};
inline ViewTabularSlots G_ViewTabularSlots;

// The view's own modules that are not in the build yet: the Markdown preview and the
// time-sliced open.
struct ViewPendingSlots {
  std::function<void(EditorSession*, int64_t line)> schedulePreviewUpdate;  // follow a top row
  std::function<void()> resetAsyncOpenState;
};
inline ViewPendingSlots G_ViewPendingSlots;

// Log, JSON and SQL tools: the Parquet and NDJSON grids and the SQL bar's in-place row map.
struct ViewLogToolsSlots {
  std::function<int64_t(EditorSession*)> parquetRowCount;
  std::function<std::u16string(EditorSession*, int64_t row)> parquetRowText;
  std::function<int64_t(EditorSession*)> ndjsonRowCount;
  std::function<std::u16string(EditorSession*, int64_t row)> ndjsonRowText;
  std::function<int(EditorSession*)> sqlRowMapActive;
  std::function<int64_t(EditorSession*, int64_t line)> sqlLineToRow;        // -1 none
};
inline ViewLogToolsSlots G_ViewLogToolsSlots;
