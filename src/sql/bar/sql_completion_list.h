// The SQL bar popup's list: the candidates of one opening, the items shown (filtered by the
// typed word and ranked by fuzzy score, at most 50), the selection, hover and scroll state, and
// what accepting an item makes of the query. Pure state and arithmetic, so the canvas code only
// draws it. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sql/bar/sql_completion_items.h"

inline constexpr int kSqlCompletionRowHeight = 24;
inline constexpr size_t kSqlCompletionMaxShown = 50;
inline constexpr int kSqlCompletionMaxRows = 8;

enum SqlCompletionMode : int { kSqlPopupClosed = 0, kSqlPopupComplete = 1, kSqlPopupHistory = 2, kSqlPopupSaved = 3 };

struct SqlCompletionList {
  int mode = kSqlPopupClosed;
  std::vector<SqlCompletionItem> candidates;
  std::vector<SqlCompletionItem> shown;
  int selected = -1;  // -1: none
  int hover = -1;
  int top = 0;  // the first item drawn
  SqlCompletionWord word;  // mode 1 only
};

// The popup's one list (one popup per main window).
inline SqlCompletionList G_SqlCompletion;

// The candidates matching the filter, best fuzzy score first, candidate order among equals, at
// most 50; the first selected, scrolled to the top, no hover.
void SqlAutocompleteUpdate(SqlCompletionList& list, std::u16string_view filter);
// count - visible rows, at least 0.
int SqlCompletionMaxTop(const SqlCompletionList& list, int visibleRows);
// Selection, scroll top and hover brought back into range.
void ClampSqlCompletionState(SqlCompletionList& list, int visibleRows);
// Scrolls so that the selected item is drawn.
void SqlAutocompleteEnsureSelectionVisible(SqlCompletionList& list, int visibleRows);
// Selection + delta within the items (0 when none was selected), then scrolled into view;
// nothing when no item is shown.
void MoveSqlCompletionSelection(SqlCompletionList& list, int delta, int visibleRows);
// The shown item under a canvas y, or -1.
int SqlCompletionItemAtY(const SqlCompletionList& list, int y, int canvasHeight);
// The selected item's insert text; "" when none is selected.
std::u16string SqlCompletionSelectedInsertText(const SqlCompletionList& list);
// The panel's height for the shown items: min(max(count, 1), 8) rows of 24 plus the 2-pixel frame.
int SqlCompletionPanelHeight(const SqlCompletionList& list);

// What accepting the selected item makes of the query: history and saved items replace the
// whole text, a completion only the word. false when nothing is selected.
bool ApplySqlCompletion(const SqlCompletionList& list, std::u16string_view text, std::u16string* result,
                        int64_t* caret);
