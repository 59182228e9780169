// Diff-view keys; see diff_view_keys.h.
#include "view/carets/diff_view_keys.h"

#include <algorithm>

#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/state/caret_state.h"

// Moves the caret by keys while the side-by-side diff is shown, and blocks the Ctrl letters for
// editing and selecting there. It changes the caret's line and column directly, then clamps,
// collapses the selections, scrolls and refreshes. A result of 1 means the key was used up, 0
// leaves it to the caller.
int HandleDiffViewKey(int64_t key, int modifiers) {
  EditorSession* s = GetSessionOrActive(nullptr);
  if (!IsSideBySideDiffActive() || !s) return 0;
  const bool ctrl = (modifiers & kDiffKeyCtrl) != 0;
  // Folds letters so that 'a' (97) matches 'A' (65); the switch below still tests the key as it
  // came.
  const int64_t upper = key >= 'a' && key <= 'z' ? key - 32 : key;
  if (ctrl && (upper == 'A' || upper == 'C' || upper == 'X' || upper == 'V' || upper == 'Z' || upper == 'Y')) {
    Document_Core::ShowStatusText(u"Action is unavailable in side-by-side diff view.");
    return 1;
  }
  const int64_t rows = std::max<int64_t>(1, GetSessionViewLineCount(s));
  const int64_t page = std::max<int64_t>(1, G_VisibleRows);
  SessionCaretState& c = CaretOf(s);
  switch (key) {
    case 37: if (c.caretColumn > 0) --c.caretColumn; break;
    case 39: if (c.caretColumn < GetSessionLineLength(s, c.caretLine)) ++c.caretColumn; break;
    case 38: if (c.caretLine > 0) --c.caretLine; break;
    case 40: if (c.caretLine < rows - 1) ++c.caretLine; break;
    case 36:
      c.caretColumn = 0;
      if (ctrl) c.caretLine = 0;
      break;
    case 35:
      if (ctrl) c.caretLine = rows - 1;
      c.caretColumn = GetSessionLineLength(s, c.caretLine);
      break;
    case 33: c.caretLine -= page; break;
    case 34: c.caretLine += page; break;
    case 9: G_DiffActiveSide = G_DiffActiveSide == 1 ? 0 : 1; break;
    // Returns before the caret or the selection is touched.
    default: return 0;
  }
  c.caretLine = std::clamp<int64_t>(c.caretLine, 0, rows - 1);
  // Comes after the line's clamp, as the limit is the new line's length.
  c.caretColumn = std::clamp<int64_t>(c.caretColumn, 0, GetSessionLineLength(s, c.caretLine));
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  c.blinkPhase = 1;
  EnsureCaretVisible(s);
  ShellUpdateStatusBar();
  RefreshActiveEditor();
  return 1;
}
