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
#include <vector>

#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"

struct EditorSession;
struct TabContext;

// One field of a CSV row, in UTF-16 units of the row's text: its 1-based start and its length.
struct CsvFieldSpan {
  int64_t start = 0, length = 0;
  int quoted = 0;
};
// The fields of a row: read in place from the grid's row cache entry (a row of millions of fields
// is never copied to be painted), or a list of its own.
struct CsvFieldList {
  const CsvRowFields* entry = nullptr;  // the cache's own, valid until the cache changes
  std::vector<CsvFieldSpan> owned;
  CsvFieldList() = default;
  CsvFieldList(std::vector<CsvFieldSpan> fields) : owned(std::move(fields)) {}  // NOLINT: a list is a list
  explicit CsvFieldList(const CsvRowFields* cached) : entry(cached) {}
  size_t size() const { return entry ? size_t(entry->fieldCount) : owned.size(); }
  bool empty() const { return size() == 0; }
  CsvFieldSpan operator[](size_t i) const {
    if (!entry) return owned[i];
    return CsvFieldSpan{entry->starts[i], entry->lengths[i], entry->quoted[i]};
  }
};
// What a highlight rule makes of a line (colours -1 when the rule sets none).
struct HighlightRuleVisual {
  int64_t textColor = -1, backColor = -1, gutterColor = -1;
  std::u16string gutterIcon;
};

// The window runtime and the editor canvas (gadget 17), and the painter.
struct ViewWindowSlots {
  std::function<int64_t()> editorCanvasWidth;   // logical pixels; 0 while there is no canvas
  std::function<int64_t()> editorCanvasHeight;
  std::function<double()> displayScale;          // dots per inch / 96
  std::function<void(int64_t* width, int64_t* height)> mainWindowClientSize;
  std::function<void()> captureCanvasMouse;
  std::function<void()> releaseCanvasMouse;
  std::function<void()> setCursorSizeWE;
  std::function<void()> setCursorArrow;
  std::function<void()> redrawEditorCanvas;
  // The system's double-click time (ms) and distance (pixels); 0 when it does not say.
  std::function<int64_t()> doubleClickTimeMs;
  std::function<int64_t()> doubleClickDistance;
  std::function<int()> clipboardHasText;         // non-empty Unicode text on the clipboard
  std::function<void()> updateVerticalScrollBars;
  std::function<void(EditorSession*, int force)> updateScrollBars;  // and the scroll overview
  // The Markdown preview's web view (gadget 19): made on first use, and sent to a URL.
  std::function<void()> ensurePreviewWebView;
  std::function<void(int64_t gadget, const std::u16string& url)> setWebViewUrl;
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
  // 1 while a transient status message keeps the status line (it is dropped once expired).
  std::function<int()> statusMessageHoldsLine;
  // A transient message that holds the status line for a while.
  std::function<void(const std::u16string& text, int64_t durationMs)> showStatusMessage;
  std::function<int()> isMacroRecording;
  std::function<int()> findBarVisible;
  std::function<void(EditorSession*)> findBarSyncFromSession;
  // Stores the active session of a tab record (the one before keeps its position).
  std::function<void(EditorSession*, TabContext*)> setActiveSession;
  // Loads the editor font (the configured face, else its fallback) at a size; 1 when loaded.
  std::function<int(int64_t size)> loadEditorFont;
  // Repaints pane 0's or pane 1's horizontal scroll bar.
  std::function<void(EditorSession*, int pane)> drawPaneScrollBar;
  // Paints the welcome page on the open drawing target.
  std::function<void(EditorSession*, int64_t width, int64_t height)> showWelcomePage;
};
inline ViewShellSlots G_ViewShellSlots;

// The columns before each side's text in the side-by-side diff (its "- ", "+ " or "~ " marker):
// the caret's column 0 is drawn after them.
inline constexpr int64_t kDiffMarkerColumns = 2;

// Search and text tools: the side-by-side diff and the line filter's switch.
struct ViewSearchSlots {
  std::function<int64_t(EditorSession*, int64_t line)> sideBySideRowOfLine;  // -1 none
  std::function<std::u16string(EditorSession*, int64_t row)> sideBySideRowText;
  // The active pane's file line a row shows (-1 a gap), and the widest row of either file in
  // columns, its marker ("- ", "+ ", "~ ": kDiffMarkerColumns) included.
  std::function<int64_t(int64_t row)> sideBySideActiveLine;
  std::function<int64_t()> sideBySideMaxRowWidth;
  std::function<int64_t()> diffHunkCount;
  std::function<void(EditorSession*, int on)> setFilterAsYouType;
  std::function<void(EditorSession*, int rebuild)> applyLineFilter;
  // The text tools' block operations: the rectangle straight to the clipboard (1 copied, -1
  // when the caller builds the text), a block pasted one line per row at the caret (1 when the
  // text changed), one indent level off the selected lines.
  std::function<int(EditorSession*)> putRectSelectionOnClipboard;
  std::function<int(EditorSession*, const std::u16string& text)> pasteColumnBlock;
  std::function<void(EditorSession*)> dedentSelection;
  // The 1-based position of the next match of `needle` in a line from the 1-based `start`, 0
  // when none (match case, whole word).
  std::function<int64_t(const std::u16string& line, const std::u16string& needle, int64_t start, int matchCase,
                        int wholeWord)>
      findTextInLine;
  // The side-by-side diff's row painter: draws a display row on the open target.
  std::function<void(int64_t row, int64_t y, int64_t width)> drawSideBySideRow;
  std::function<int64_t()> currentDiffHunk;  // -1 none
  // For the scroll overview: the lines of the session's Find in Files results, and the anchor
  // lines of the diff hunks shown for it (in list order).
  std::function<std::vector<int64_t>(EditorSession*)> findInFilesLines;
  std::function<std::vector<int64_t>(EditorSession*)> diffHunkLines;
};
inline ViewSearchSlots G_ViewSearchSlots;

// Tabular data: the CSV grid's rows and projections, the JSON grid.
struct ViewTabularSlots {
  std::function<int64_t(EditorSession*)> gridVisibleRowCount;               // CSV grid rows
  std::function<int64_t(EditorSession*, int64_t row)> csvViewRowToDocRow;
  std::function<int(EditorSession*)> sortProjectionActive;
  std::function<int64_t(EditorSession*, int64_t line)> sortLineToRow;       // -1 none
  std::function<int64_t(EditorSession*, int64_t row)> sortRowToLine;
  std::function<int(EditorSession*)> filterProjectionActive;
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
  // Grid rows: the fields of a row (start, length, quoted, in UTF-16 units of the row text;
  // empty when the row cannot be split), a field's shown text (at most maxChars), the fields of
  // a plain table row, the grid's column count, the selection statistics of the status line.
  std::function<CsvFieldList(EditorSession*, int64_t row, const std::u16string& text)> csvRowFields;
  std::function<std::u16string(EditorSession*, const std::u16string& text, const CsvFieldSpan& field, int64_t maxChars)>
      csvCellText;
  std::function<std::vector<std::u16string>(EditorSession*, const std::u16string& text)> csvSplitLine;
  std::function<int64_t(EditorSession*)> csvGridColumnCount;
  // Before a paint: the grid learns its column count from the rows around the screen.
  std::function<void(EditorSession*)> updateCsvGridColumnCount;
  std::function<std::u16string(EditorSession*)> selectionStatsText;
  // The CSV compare result: a row's status (1 modified, 2 added, 3 removed, 0 none) and whether
  // a cell of a modified row changed.
  std::function<int(EditorSession*, int64_t row)> compareRowStatus;
  std::function<int(EditorSession*, int64_t row, int64_t column)> compareCellChanged;
  std::function<int64_t(EditorSession*)> jsonGridColumnCount;
  std::function<std::u16string(EditorSession*)> jsonGridMessage;
  // The grid's cell block to the clipboard (1 copied, -1 when the caller builds the text from
  // csvSelectionAsText).
  std::function<int(EditorSession*)> copyCsvSelectionToClipboard;
  std::function<std::u16string(EditorSession*)> csvSelectionAsText;
  // The change pass: publishes a staged sort or filter block; 1 when something was published.
  std::function<int(EditorSession*)> publishStagedResults;
};
inline ViewTabularSlots G_ViewTabularSlots;

// What the view asks of the data tools above it: the Parquet and NDJSON grids' rows, the SQL
// bar's in-place row map, the JSON grid's hint, log levels and highlight rules.
struct ViewDataToolsSlots {
  std::function<int64_t(EditorSession*)> parquetRowCount;
  std::function<std::u16string(EditorSession*, int64_t row)> parquetRowText;
  std::function<int64_t(EditorSession*)> ndjsonRowCount;
  std::function<std::u16string(EditorSession*, int64_t row)> ndjsonRowText;
  std::function<int(EditorSession*)> sqlRowMapActive;
  std::function<int64_t(EditorSession*, int64_t line)> sqlLineToRow;        // -1 none
  // Display severity of a line: 3 fatal, 2 error, 1 warning, 0 none.
  std::function<int64_t(const std::u16string& text)> detectLineLogLevel;
  // The first matching highlight rule of the active set: colours (-1 none) and a gutter icon.
  std::function<HighlightRuleVisual(EditorSession*, const std::u16string& text)> matchLineVisual;
  std::function<int(EditorSession*)> isJsonArrayFile;  // the "[Open in Grid]" hint
  std::function<void(EditorSession*)> rebuildLevelFilterLines;
  // After every text change: the log index follows edits that move line numbers.
  std::function<void(EditorSession*)> textChanged;
};
inline ViewDataToolsSlots G_ViewDataToolsSlots;
