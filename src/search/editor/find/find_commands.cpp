// Find Next and Find Previous; see find_commands.h.
#include "search/editor/find/find_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/find_hooks.h"
#include "core/work/background_op.h"
#include "search/editor/find/find_bar_slots.h"
#include "search/editor/find/find_engine.h"
#include "search/editor/find/mapped_find_next.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/indexed_jump.h"
#include "view/rows/display_text.h"
#include "view/find/find_scope.h"
#include "view/grid/grid_columns.h"
#include "view/carets/selections.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/find_texts_state.h"
#include "view/state/caret_state.h"

namespace {

// Turns the find command of either direction into one search. The checks run in order: session,
// background work, find text, scope, and each can end the command early, so a later step can rely
// on the earlier ones.
int FindStep(EditorSession* s, int direction) {
  s = GetSessionOrActive(s);
  CancelMappedFindNext();  // a new search replaces one still running
  if (!s || IsBackgroundOpRunning()) return 0;
  // Must come before the find text and the scope are looked at, since both are read from the
  // session that this call refreshes.
  if (G_FindBarSlots.readOptions) G_FindBarSlots.readOptions(s);
  if (FindTextsOf(s).SearchText.empty()) {
    if (G_FindBarSlots.open) G_FindBarSlots.open(0);
    return 0;
  }
  if (GetFindCommandScope(s) == kFindInAllTabs) return Hook_FindAllInDocument(s, direction);
  const int64_t scope = GetEffectiveFindScope(s);
  if (scope == kFindInFolder) return Hook_ShowFindInFilesDialog(s);
  // A selection is left behind in the direction of travel, so the match just selected is not found
  // again: with 10..14 selected, Find Next starts at 14 and Find Previous at 10.
  const int64_t from = CaretOf(s).hasStreamSelection ? (direction < 0 ? GetSelectionStart(s) : GetSelectionEnd(s))
                                                   : GetCaretPos(s);
  // The 1 returned here means the search was taken on, not that a match is already selected.
  if (StartMappedFindNext(s, direction, from, 1)) return 1;  // answered by the worker later
  return FindOnWindowThread(s, direction, from);
}

// Makes the cell at (row, display column) the selected one and the anchor.
void SelectCell(EditorSession* s, int64_t row, int64_t column) {
  TableState& t = TableModeOf(s);
  // Cursor and anchor are set together so that no cell range stays stretched from an earlier
  // anchor.
  t.CsvCursorRow = t.CsvAnchorRow = row;
  t.CsvCursorColumn = t.CsvAnchorColumn = std::max<int64_t>(0, column);
}

}  // namespace

int ExecuteFindNext(EditorSession* s) { return FindStep(s, +1); }
int ExecuteFindPrevious(EditorSession* s) { return FindStep(s, -1); }

int FindOnWindowThread(EditorSession* s, int direction, int64_t from) {
  int64_t p = 0, n = 0;
  std::u16string stopped;
  if (FindMatchInSession(s, direction, from, 1, &p, &n, &stopped)) {
    SelectFoundMatch(s, p, n, direction < 0 ? 0 : 1);
    RefreshActiveEditor();
    ShellUpdateStatusBar();
    return 1;
  }
  ShowFindMissed(s, stopped);
  return 0;
}

void ShowFindMissed(EditorSession* s, const std::u16string& stopped) {
  // A stop reason goes first even while the level filter is on, because a search cut short cannot
  // claim that nothing was found.
  if (!stopped.empty()) Document_Core::ShowStatusText(u"Find: search stopped: " + stopped);
  else if (SessionLogLevelsOf(s).levelFilterActive)
    Document_Core::ShowStatusText(u"Not found (searching in visible filter rows).");
  else Document_Core::ShowStatusText(u"Find: no matches.");
}

void SelectFoundMatch(EditorSession* s, int64_t position, int64_t length, int caretAtEnd) {
  s = GetSessionOrActive(s);
  if (!s) return;
  // A hit far past a mapped file's index is selected when the indexing thread gets there.
  const OffsetSelect later = [](EditorSession* t, int64_t from, int64_t to, int atEnd) {
    // The delayed call carries an end position, while SelectFoundMatch takes a length: 500..507
    // comes back as position 500, length 7.
    SelectFoundMatch(t, from, to - from, atEnd);
  };
  // When this returns true, nothing below runs now; the caret, selection and grid cell stay
  // untouched until `later` calls this method again.
  if (KeepSelectionPastIndexReach(s, position, position + length, caretAtEnd, later)) return;
  CollapseRectSelectionToCaret(s);
  SetStreamSelection(position, position + length, s);
  SetSessionCaretFromPos(caretAtEnd ? position + length : position, s);
  CaretOf(s).blinkPhase = 1;
  G_FindHighlightsDismissed = 0;
  ClampSessionCaret(s);
  SyncCsvCellToMatch(s, position);
  EnsureCaretVisible(s);
}

int SyncCsvCellToMatch(EditorSession* s, int64_t position) {
  if (!s || !IsCsvGridActive(s)) return 0;
  const int64_t row = std::max<int64_t>(0, GetSessionLineFromPos(s, position));
  const int64_t column = std::max<int64_t>(1, ClampSessionColumn(s, position) + 1);
  const std::u16string text = GetDisplayLineText(row, s);
  CsvFieldList fields;
  if (G_ViewTabularSlots.csvRowFields) fields = G_ViewTabularSlots.csvRowFields(s, row, text);
  if (fields.empty()) {
    // With no fields to compare, the row still follows the match and the column stays where it
    // was.
    SelectCell(s, row, TableModeOf(s).CsvCursorColumn);
    return 1;
  }
  size_t field = fields.size() - 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int64_t start = fields[i].start;  // 1-based, as the column
    // Both ends count, and the first field that fits wins. A field with start 1 and length 3 takes
    // columns 1 to 4, so a match on the separator in column 4 selects the field before it.
    if (start <= column && column <= start + fields[i].length) {
      field = i;
      break;
    }
  }
  SelectCell(s, row, GetCsvColumnDisplayIndex(s, int64_t(field)));
  return 1;
}
