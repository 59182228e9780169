// The shell's view services; see view_wiring.h.
#include "app/view_wiring.h"

#include "logs/index/log_index_jobs.h"
#include "logs/index/log_index_publish.h"
#include "logs/log_levels.h"
#include "view/editing/edit_queue.h"
#include "selfcheck/frame/mode_table.h"
#include "shell/startup/background_cancel.h"
#include "shell/canvas/canvas_input.h"
#include "shell/commands/command_states.h"
#include "shell/window/control_events.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/window/main_window.h"
#include "shell/window/panel_visibility.h"
#include "shell/startup/session_registry.h"
#include "shell/settings/settings_apply.h"
#include "shell/bars/status_messages.h"
#include "shell/wiring/ui_hooks.h"
#include "shell/window/window_title.h"
#include "core/document/large/large_file_session.h"
#include "core/document/session/editor_session.h"
#include "core/work/slot_call.h"
#include "core/document/background/progress_records.h"
#include "view/editing/background_paste.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_motion.h"
#include "view/editing/clipboard_edits.h"
#include "view/carets/diff_view_keys.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/preview/markdown_preview.h"
#include "view/preview/preview_link.h"
#include "view/editing/session_change_pass.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/chrome/status_line.h"
#include "view/editing/tab_key.h"
#include "view/editing/typing_edits.h"
#include "view/chrome/tab_strip.h"
#include "view/open/time_sliced_open.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/carets/word_motion.h"
#include "view/rows/word_wrap.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/print_document.h"
#include "view/ui/scroll_bar_canvas.h"
#include "view/ui/status_bar_output.h"
#include "view/ui/tab_hittest_check.h"
#include "view/ui/view_painting.h"
#include "sql/ui/bar/sql_bar_run.h"
#include "search/editor/find/find_options.h"
#include "scripting/macros/macro_state.h"
#include "shell/canvas/welcome_page.h"

namespace {

// What the view asks of the shell.
void WireShellIntoView() {
  // The view reaches the shell through these slots alone, and it may draw only after they are
  // filled. The lambdas look up their state when called, not at wiring time.
  ViewShellSlots& shell = G_ViewShellSlots;
  // The slot carries no session, so the current one is looked up on each call and the menu checks
  // follow the active tab.
  shell.updateModeMenuChecks = [] { UpdateModeMenuChecks(CurrentSession()); };
  shell.updateMainWindowTitle = [](EditorSession* session) { UpdateMainWindowTitle(session); };
  shell.updateCommandStates = [] { UpdateCommandStates(CurrentSession()); };
  shell.updateStatusBar = [] { UpdateStatusBar(); };
  shell.requestStatusRefresh = [] { RequestStatusRefresh(); };
  shell.statusMessageHoldsLine = [] { return StatusMessageHoldsLine(); };
  // Reads the flag at the moment of the question; storing its value here would freeze it at its
  // start-up state.
  shell.isMacroRecording = [] { return MacroIsRecording; };
  shell.findBarVisible = [] { return G_FindBarVisible; };
  shell.findBarSyncFromSession = [](EditorSession* session) { FindBar_SyncFromSession(session); };
  shell.setActiveSession = [](EditorSession* session, TabContext* tab) { SetActiveSession(session, tab); };
  shell.loadEditorFont = [](int64_t size) { return LoadEditorFont(size); };
  shell.drawPaneScrollBar = [](EditorSession* session, int pane) { DrawPaneScrollBar(session, pane); };
  // The session is ignored, as the page depends on the canvas size alone; the sizes are narrowed
  // to the int the page drawing takes.
  shell.showWelcomePage = [](EditorSession*, int64_t width, int64_t height) { ShowWelcomePage(int(width), int(height)); };
  G_IsPointOnSplitGap = [](int64_t x, int64_t y, EditorSession* session) { return IsOverSplitGap(int(x), int(y), session); };
  G_ViewDataToolsSlots.detectLineLogLevel = [](const std::u16string& text) { return DetectLineLogLevel(text); };
  // A text change in the view is passed on to the log code, so that what it derived from the old
  // text can follow.
  G_ViewDataToolsSlots.textChanged = [](EditorSession* session) { OnLogTextChanged(session); };
  // Runs when the log index has something new for the view. Results that are waiting are applied
  // first, because each later step depends on the list of rows they produce.
  G_LogIndexViewSlots.refreshActiveView = [](EditorSession* session) {
    TryApplyPendingSessionResults(session);
    CallSlot(G_SessionHooks.clampCaret, session);  // onto a line the new list shows
    // Comes after the clamp: the scroll has to aim at the caret's final line, not at one the new
    // list may have dropped.
    CallSlot(G_SessionHooks.ensureCaretVisible, session);
    RefreshVerticalScrollBarCanvases();
    // The repaint is last, so that rows, caret, scroll position and bars change together on the
    // screen.
    CallSlot(G_SessionHooks.refreshActiveEditor);
  };
}

// What the shell asks of the view's painting.
void WireViewPaintingIntoShell() {
  // One slot does both steps: the line is drawn first, then the SQL bar brings its matched count
  // up to date, so each refresh of the status bar also refreshes that count.
  G_UiHooks.renderStatusBar = [] {
    RenderStatusBar();
    RefreshSqlBarMatchedStatus();  // the bar's row count holds only while its row map does
  };
}

// The keystroke road: control events, the canvas's input, the edit queue, the editing commands.
void WireEditingIntoShell() {
  RegisterEditQueue();
  RegisterBackgroundPaste();
  // The cancel command learns here which paste it can stop. The token counts only while the paste
  // is active; afterwards the answer is 0, so a finished paste's token is never offered.
  G_WorkerCancelSlots.jobId[kOpPaste] = [] { return G_PasteProgress.active ? G_PasteProgress.token : int64_t(0); };
}

}  // namespace

// The editing road is registered first, then the view's calls into the shell, then the painting
// and the shell's status bar hook. It belongs to start-up, before the first event reaches the
// canvas.
void WireViewIntoShell() {
  WireEditingIntoShell();
  WireShellIntoView();
  RegisterViewPainting();
  WireViewPaintingIntoShell();
  // The self-checks that drive the view.
  SelfCheck_RegisterMode("test-tab-hittest", [](const ModeRunArgs&, std::string* detail) { return RunTabHitTestTests(detail); });
}
