// The diff commands of the window; see diff_view_commands.h.
#include "search/ui/diff_view_commands.h"

#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_requesters.h"
#include "search/diff/diff_hunks.h"
#include "search/diff/side_by_side_diff.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/rows/row_mappings.h"
#include "view/rows/word_wrap.h"
#include "view/state/rect_selection_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

// Every file may be compared, whatever its name.
constexpr char16_t kAllFiles[] = u"All files (*)|*";

// An empty path counts as missing, so a session without a file leads AskForFiles to prompt for the
// first one.
bool Missing(const std::string& path) { return path.empty() || Document_Core::FileSizeOrMissing(path) < 0; }

// Without a GUI nothing can be asked; the empty answer then reads as a cancelled prompt to
// AskForFiles.
std::string Ask(const char16_t* title, const std::string& initial) {
  if (!Ui::HasGuiContext()) return "";
  return Utf16ToUtf8(Ui::OpenFileRequester(title, Utf8ToUtf16(initial), kAllFiles, 0));
}

// Asks for both files (the first only when the session's file is not one); false when cancelled.
bool AskForFiles(EditorSession* s, const char16_t* first, const char16_t* second, std::string* a, std::string* b) {
  *a = s->path;
  if (Missing(*a)) *a = Ask(first, "");
  if (a->empty()) return false;
  *b = Ask(second, *a);
  // The second prompt starts from the first path, and an empty answer ends the command before a
  // diff is started.
  return !b->empty();
}

// After the rows changed under the caret: a valid caret, shown, and the window's texts.
void RefreshAfterViewChange(EditorSession* s) {
  InvalidateViewportCache(s);
  MarkSessionChanged(s, kDirtyAll);
  // The caret may still stand on a row that only the previous view had, so it is clamped before
  // the view scrolls to it.
  ClampSessionCaret(s);
  EnsureCaretVisible(s);
  ShellUpdateMainWindowTitle(s);
  UpdateCommandStates();
  RefreshActiveEditor();
}

// The diff state goes first, so that the refresh already works on the session's ordinary rows.
void CloseView(EditorSession* s) {
  Document_Core::ResetDiffViewState();
  RefreshAfterViewChange(s);
}

}  // namespace

int ShowDiffFilesDialog(EditorSession* s) {
  s = GetSessionOrActive(s);
  // Tested before the view is closed: while another background operation runs, the command changes
  // nothing.
  if (!s || IsBackgroundOpRunning()) return 0;
  // The view is closed before the prompts, so it stays closed when the user then cancels one of
  // them.
  if (IsSideBySideViewActive()) CloseView(s);
  std::string a, b;
  if (!AskForFiles(s, u"Select first file for diff", u"Select second file for diff", &a, &b)) return 0;
  return BeginAsyncLargeDiff(a, b);
}

void ShowSplitDiffDialog(EditorSession* s) {
  s = GetSessionOrActive(s);
  if (!s) return;
  // This comes before the background test below because the view's own diff may still be running,
  // and the toggle must be able to close the view then too.
  if (IsSideBySideViewActive()) {
    if (G_DiffProgress.active) G_DiffProgress.cancel.store(1);  // the run goes on; its end says canceled
    CloseView(s);
    ShowOperationStatus(u"Diff split view: closed.");
    return;
  }
  if (IsBackgroundOpRunning()) return;
  std::string a, b;
  if (!AskForFiles(s, u"Select first file for split diff", u"Select second file for split diff", &a, &b)) return;
  StartSideBySideDiffView(a, b);
}

int StartSideBySideDiffView(const std::string& pathA, const std::string& pathB) {
  EditorSession* s = GetSessionOrActive(nullptr);
  // Both files and the background slot are checked before any mode is switched off, so a refused
  // call leaves the window as it was.
  if (Missing(pathA) || Missing(pathB) || IsBackgroundOpRunning() || !s) return 0;
  if (IsSplitViewActive(s)) ToggleSplitView(s, 0, 0);
  // The slots may be empty, so each is tested before it is called.
  if (TableModeOf(s).CsvTableMode && G_ViewTabularSlots.leaveCsvTableMode) G_ViewTabularSlots.leaveCsvTableMode(s);
  if (IsLineFilterActive(s) && G_ViewSearchSlots.setFilterAsYouType) G_ViewSearchSlots.setFilterAsYouType(s, 0);
  if (G_WordWrapMode != 0) SetWordWrapMode(s, 0);
  Document_Core::ResetDiffViewState();
  if (!OpenSideBySideDocuments(pathA, pathB)) return 0;
  // Scroll and caret positions belong to the rows shown before, so both panes start again at the
  // top left.
  PaneStateOf(s).TopLineValue = 0;
  PaneStateOf(s).firstColumnPane0 = PaneStateOf(s).firstColumnPane1 = 0;
  CaretOf(s).caretLine = CaretOf(s).caretColumn = 0;
  // The caret is already at 0, 0 here, so the selections collapse to the start and not to the old
  // place.
  ClearSelectionAtCaret(s);
  CollapseRectSelectionToCaret(s);
  RectSelectionOf(s).shown = 0;
  CaretOf(s).blinkPhase = 1;
  G_DiffActiveSide = 0;
  // The documents are already open at this point; if the diff does not start, CloseView takes the
  // view down again and refreshes the window.
  if (!BeginAsyncLargeDiff(pathA, pathB)) {
    CloseView(s);
    return 0;
  }
  RefreshAfterViewChange(s);
  ShowOperationStatus(u"Diff split view: loading hunks...");
  return 1;
}
