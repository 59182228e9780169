// The SQL bar's popup (container 103, canvas 104): completions of the word at the caret (mode 1),
// the query history (2) and the saved queries (3). It sits below the query field when the window
// has room there, else above it, always inside the window; it draws the list of
// sql_completion_list.h, follows the mouse and inserts the chosen item. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace Ui {
struct UiEvent;
}
struct EditorSession;

namespace SqlPopupGadgets {
inline constexpr int kPanel = 103, kCanvas = 104;
}

// Opens or refreshes the popup in a mode (mode 1 reads the session's tabs, the text and the
// caret; modes 2 and 3 ignore them). An empty completion list closes it; an empty history or
// saved list shows "No matches".
void ShowSqlCompletionPopup(int mode, EditorSession* session, std::u16string_view text, int64_t caret);
// Sizes and places the panel (width at least 320; below y when there is room, else above the bar).
void LayoutSqlCompletionPopup(int x, int y, int width);
// Places the panel under the SQL bar's query field (as the window's layout does).
void PlaceSqlCompletionPopup();
void SqlAutocompleteDraw();
void HideSqlCompletionPopup();
int SqlCompletionVisible();
// The mode shown, 0 when closed.
int SqlCompletionMode();
// Canvas height / 24, at least 1 (1 while the canvas does not exist).
int SqlCompletionVisibleRows();
// The shown item under a canvas y (the canvas's height, or the panel's for the items while no
// canvas exists), or -1.
int SqlCompletionItemAtCanvasY(int y);
// Up (-1) or Down (+1) in the list, redrawn.
void MoveSqlCompletionSelectionShown(int delta);
// Inserts the selected item into the field, re-coloured, and closes the popup.
void AcceptSqlCompletion(int queryField);
// The canvas's mouse: hover follows it, a click accepts the item under it.
void HandleSqlCompletionCanvasEvent(const Ui::UiEvent& event);
