// The main event loop; see main_loop.h.
#include "shell/startup/main_loop.h"
#include "shell/favorites/favorites_bar.h"

#include "core/document/crash_recovery.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/document_hooks.h"
#include "core/document/session/command_handlers.h"
#include "core/document/session/editor_session.h"
#include "tabular/state/table_state.h"
#include "core/document/recent_files.h"
#include "core/document/background/worker_events.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/macros/macro_state.h"
#include "shell/startup/background_cancel.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/palette/command_palette.h"
#include "shell/assistant/nl_sql_popup.h"
#include "shell/bars/status_messages.h"
#include "shell/bars/toolbar_icon_sets.h"
#include "shell/startup/command_line_files.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_table.h"
#include "shell/window/control_numbers.h"
#include "shell/window/editor_focus.h"
#include "shell/commands/edit_shortcut_routing.h"
#include "shell/settings/hotkeys.h"
#include "shell/window/panel_visibility.h"
#include "shell/window/window_messages.h"
#include "shell/startup/session_registry.h"
#include "shell/startup/shutdown_signals.h"
#include "shell/bars/status_bar_fields.h"
#include "shell/wiring/ui_hooks.h"
#include "search/editor/find/find_options.h"
#include "shell/window/main_window.h"
#include "logs/tail/live_tail.h"
#include "search/diff/side_by_side_diff.h"
#include "shell/assistant/ai_sql_client.h"
#include "shell/bars/highlight_alert_notices.h"
#include "shell/canvas/canvas_input.h"
#include "shell/settings/preferences_window.h"
#include "shell/window/control_events.h"
#include "view/carets/diff_view_keys.h"
#include "view/carets/indexed_jump.h"
#include "view/chrome/selection_time_span.h"
#include "view/chrome/status_line.h"
#include "view/editing/session_change_pass.h"
#include "view/editing/tab_key.h"
#include "view/ui/scroll_bar_canvas.h"

namespace {

// Waits for one window event at a time, hands it to the handler for its kind and then does a short
// follow-up, whether or not an event came. Events of DB Builder windows leave through the optional
// slots; those of the main window go to the editor's own handlers, which read the current session
// anew instead of keeping a pointer. Menu ids pass a chain of tests whose order decides who gets
// the id. MenuShortcutTakesKey repeats part of that chain for the shortcuts, so the two have to
// change together. Handlers end the loop by setting G_QuitRequested.
MainLoopSlots& L() { return G_MainLoopSlots; }

template <class F, class... A>
void Call(const F& slot, A&&... args) {
  if (slot) slot(std::forward<A>(args)...);
}
template <class F, class... A>
int Ask(const F& slot, A&&... args) {
  // An empty isDbbWindow slot therefore answers 0, no window counts as a DB Builder window, and
  // the branches behind that test are skipped.
  return slot ? int(slot(std::forward<A>(args)...)) : 0;
}

bool PaletteVisible() { return G_PaletteVisible != 0; }
bool FindBarVisible() { return G_FindBarVisible != 0; }
bool PreferencesOpen() { return IsPreferencesWindowOpen() != 0; }
bool Live(int gadget) { return Ui::HasGuiContext() && Ui::IsGadget(gadget); }

void ScrollDragSteps() {
  // Confirmed against the open sessions before the scroll bars use it; a null answer skips both
  // steps.
  EditorSession* s = SessionManager::ValidateSession(CurrentSession());
  if (!s) return;
  HandleScrollbarGadgetEvent(s);
  HandleHScrollBarEvent(s);
}

// The focus after a command or an activation: the open cell editor, else the editor canvas.
void ReturnFocus(bool checkQuit) {
  if (!Live(Gadget_EditorCanvas)) return;
  // A menu command may just have asked to quit, and then the focus is left alone; window
  // activation passes false and skips this test.
  if (checkQuit && G_QuitRequested) return;
  // Each of these takes keyboard input of its own, so moving the focus to the canvas would pull it
  // away while the user types there.
  if (PaletteVisible() || FindBarVisible() || PreferencesOpen()) return;
  // The SQL bar's query field keeps the focus it was given (SQL Query shows the bar and focuses it).
  if (G_SqlBarVisible && Ui::GetActiveGadget() == Gadget_SqlField) return;
  FocusEditorView(CurrentSession());
}

void OnTimer(const Ui::UiEvent& e) {
  if (e.menu == kTimerDbbActivate) {
    // Removed before the activation, which makes the timer fire once only.
    Ui::RemoveWindowTimer(e.window, kTimerDbbActivate);
    Call(L().activateCurrentDbbWindow);
  }
  if (e.window != kMainWindow) {
    // The activation timer was dealt with above and must not reach the window's own timer handler
    // as well.
    if (e.menu != kTimerDbbActivate && Ask(L().isDbbWindow, e.window)) Call(L().handleDbbTimer, e.window, e.menu);
    return;
  }
  if (e.menu == kTimerCaret) {
    RefreshExpiredStatusMessage();
    BlinkCaret();
    ShowSelectionTimeDelta();
  } else if (e.menu == kTimerFrame) {
    PumpDeferredJobs();
    // The session is read again for each step, so a step that changes the active session leaves no
    // old pointer to the next one.
    RunBackgroundOpStep(CurrentSession());
    ScrollDragSteps();
    RunPendingTailStart();
    Call(L().followGrowingGrids);
    StepLiveTails();
    DeliverHighlightAlertNotices();
  }
}

void RecordTabStep(int handled, int shift) {
  // Only a Tab that something acted on becomes a macro step; 9 is the Tab key code.
  if (handled) RecordMacroKeyStep(9, shift, 0, 0);
}

// Tab in the side-by-side view switches its panes; elsewhere it is the editor's (the canvas's
// capture) or the window's accelerator.
int TabKey(int shift) { return IsSideBySideViewActive() ? HandleDiffViewKey(9, 0) : HandleTabKey(shift); }
// In the side-by-side view the shift state is dropped (modifiers 0), so Tab and Shift+Tab do the
// same there.
int TabShortcut(int shift) { return IsSideBySideViewActive() ? HandleDiffViewKey(9, 0) : HandleTabShortcut(shift); }

void OnCustomEvent(const Ui::UiEvent& e) {
  const int id = e.kind;
  // A DB Builder window's count event is the window's; the editor's workers use the id too.
  if (id == 0x10064 && e.window != kMainWindow && Ask(L().isDbbWindow, e.window)) {
    Call(L().handleDbbCountEvent, e.window);
    return;
  }
  // Asked before the switch, so an id with a registered worker handler never reaches the cases
  // below.
  if (HasWorkerEventHandler(id)) {
    HandleWorkerEvent(WorkerEvent{id, e.window, e.data});
    return;
  }
  switch (id) {
    case Event_AiSqlDone: OnAiSqlGenerated(reinterpret_cast<AiSqlRequest*>(e.data)); return;
    case Event_AiSqlFailed: OnAiSqlRequestFailed(reinterpret_cast<AiSqlRequest*>(e.data)); return;
    // The event's data is the address of the request. A cancelled request has no result to show
    // and is freed here; the two cases above hand the pointer on to their handlers.
    case Event_AiSqlCanceled: FreeAiSqlRequest(reinterpret_cast<AiSqlRequest*>(e.data)); return;
    case Event_ActivateDbbWindow: Call(L().activateCurrentDbbWindow); return;
    case Event_ShutdownSignal: HandleTerminateRequest(); return;
    case Event_EditorTabShortcut:
    case Event_EditorShiftTabShortcut: {
      // Leaving here also keeps the key out of a macro being recorded.
      if (FindBarVisible() || PaletteVisible() || PreferencesOpen() || IsBackgroundOpRunning()) return;
      const int shift = id == Event_EditorShiftTabShortcut;
      RecordTabStep(TabKey(shift), shift);
      return;
    }
    default: return;  // the dialogs that start other workers wait for their own events
  }
}

void OnMenu(const Ui::UiEvent& e) {
  const int id = e.menu;
  if (e.window != kMainWindow && Ask(L().isDbbWindow, e.window)) {
    Call(L().handleDbbMenuEvent, e.window, id);
    return;
  }
  // A focused input field has first claim on the edit shortcuts. The early return also skips
  // ReturnFocus, which could take the focus away from that field.
  if (RouteEditShortcutToFocusedField(id)) return;
  if (id == Shortcut_EditorTab || id == Shortcut_EditorShiftTab) {
    const int shift = id == Shortcut_EditorShiftTab;
    RecordTabStep(TabShortcut(shift), shift);
  } else if (id == Cmd_EditCell) {
    EditorSession* s = CurrentSession();
    if (s && TableModeOf(s).CsvTableMode && Document_Core::G_DocumentHooks.isCsvGridView &&
        Document_Core::G_DocumentHooks.isCsvGridView(s))
      HandleMenuCommand(s, Cmd_EditCell, 0, &G_QuitRequested);
  } else if (id >= Cmd_NextError && id <= Cmd_PreviousVisibleLine) {
    if (const CommandHandler* navigate = FindCommandHandler(id))
      navigate->run(CurrentSession(), id);
    else
      ReportCommandNotAvailable(id);
  } else {
    // Any other command closes the palette first. The palette command and Esc are exempt because
    // their branches below read its visibility: hidden here, the palette command would open it
    // again instead of closing it.
    if (PaletteVisible() && id != Cmd_CommandPalette && id != Cmd_CancelOperation) HideCommandPalette(0);
    if (HandleStatusBarPopupCommand(id)) return;
    const bool busy = IsBackgroundOpRunning() != 0;
    // One Esc undoes one thing, in this order. With the palette open over a running operation, the
    // first Esc closes the palette and the second cancels the operation.
    if (id == Cmd_CancelOperation) {
      if (PaletteVisible())
        HideCommandPalette(1);
      else if (busy)
        CancelBackgroundOperation();
      else if (DropKeptJump(CurrentSession()))
        return;  // the view stops waiting for a mapped file's index and stays where it is
      else if (G_CommandServices.sqlBarEscape && G_CommandServices.sqlBarEscape())
        return;  // the SQL bar's popup or the bar itself, from its query field
      else if (FindBarVisible())
        Call(G_CommandServices.findBarClose);
    } else if (id == Cmd_CommandPalette) {
      if (busy) return;
      if (PaletteVisible())
        HideCommandPalette(1);
      else
        HandleMenuCommand(CurrentSession(), Cmd_CommandPalette, 0, &G_QuitRequested);
    } else if (busy) {
      // Exit only cancels the operation; it has to be chosen again to quit. Other commands
      // arriving here are dropped.
      if (id == Cmd_Exit) CancelBackgroundOperation();
    } else if (id >= int(Cmd_FirstRecentFile) && id < int(Cmd_FirstRecentFile + Document_Core::kRecentMenuEntries)) {
      Document_Core::OpenRecentFileByMenuId(CurrentSession(), id);
    } else if (id == Cmd_PlayLastMacro && Ui::GetActiveGadget() == Gadget_EditorCanvas) {
      // The macro hotkey pressed in the editor plays the macro also while a recording runs (the
      // menu item is disabled then); the playback records nothing.
      PlayMacro(MacroRepeatCount);
    } else {
      ExecuteCommand(id, &G_QuitRequested);
    }
  }
  ReturnFocus(true);
}

}  // namespace

int MenuShortcutTakesKey(int id) {
  // An id outside the command table, such as 0 or kCommandTableSize, is not looked up as a
  // command; its shortcut keeps the key.
  if (id < 1 || id >= kCommandTableSize) return 1;
  // These ids are handled in OnMenu ahead of ExecuteCommand, so whether the command can run does
  // not decide about their key. An id given its own branch there belongs here too.
  if (id == Cmd_CommandPalette || id == Cmd_CancelOperation || id == Cmd_EditCell || id == Cmd_PlayLastMacro ||
      (id >= Cmd_NextError && id <= Cmd_PreviousVisibleLine))
    return 1;
  return FocusedFieldTakesEditShortcut(id) || IsCommandRunnable(id);
}

namespace {

void OnLeftClick(const Ui::UiEvent& e) {
  if (e.window != kMainWindow) return;
  if (PaletteVisible() && Live(Gadget_PaletteContainer)) {
    const int x = Ui::GadgetX(Gadget_PaletteContainer), y = Ui::GadgetY(Gadget_PaletteContainer);
    // The right and bottom edges are exclusive: a container at x 100 with width 50 covers 100 to
    // 149. A click outside hides the palette and still goes on to the tests below.
    const bool inside = e.mouseX >= x && e.mouseX < x + Ui::GadgetWidth(Gadget_PaletteContainer) && e.mouseY >= y &&
                        e.mouseY < y + Ui::GadgetHeight(Gadget_PaletteContainer);
    if (!inside) HideCommandPalette(0);
  }
  if (G_NlSqlPopupVisible) {
    auto within = [&](int g) {
      if (!Live(g)) return false;
      const int x = Ui::GadgetX(g), y = Ui::GadgetY(g);
      return e.mouseX >= x && e.mouseX < x + Ui::GadgetWidth(g) && e.mouseY >= y && e.mouseY < y + Ui::GadgetHeight(g);
    };
    // The SQL bar counts as inside, so a click on it leaves the panel open. A gadget that does not
    // exist contains no point.
    if (!within(Gadget_NlSqlPanel) && !within(Gadget_SqlBar)) HideNlSqlAssistantPanel();
  }
  if (Live(Gadget_StatusBar)) {
    const int x = Ui::GadgetX(Gadget_StatusBar), y = Ui::GadgetY(Gadget_StatusBar);
    const bool inside = e.mouseX >= x && e.mouseX < x + Ui::GadgetWidth(Gadget_StatusBar) && e.mouseY >= y &&
                        e.mouseY < y + Ui::GadgetHeight(Gadget_StatusBar);
    // StatusBarFieldAt takes x relative to the bar, not to the window. Field 4 is finished here,
    // and the return keeps the general status bar handler from acting on the same click.
    if (inside && StatusBarFieldAt(e.mouseX - x) == 4) {
      HandleMenuCommand(CurrentSession(), Cmd_JsonOpenAsGrid, 0, &G_QuitRequested);
      return;
    }
  }
  HandleStatusBarClickAt(e.mouseX, e.mouseY);
}

void OnCloseRequest(const Ui::UiEvent& e) {
  if (e.window == kMainWindow) {
    HandleMainWindowCloseRequest();
  } else if (e.window == kPreferencesWindow) {
    ClosePreferencesWindow(0);
  } else if (Ask(L().isDbbWindow, e.window)) {
    Call(L().closeDbbWindow, e.window);
  }
}

void AfterEvent() {
  // The event may have taken the window down, and the steps below update its controls.
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow)) return;
  EditorSession* s = CurrentSession();
  if (G_ActiveTab && G_ActiveTab->redrawRequested) {
    // Cleared before the results are applied, so a request raised meanwhile survives until the
    // next pass. The status flag below follows the same order.
    G_ActiveTab->redrawRequested = 0;
    if (s) TryApplyPendingSessionResults(s);
  }
  // What the event changed in the caret, the text or the selection shows in the status line.
  if (G_StatusRefreshRequested) {
    G_StatusRefreshRequested = 0;
    UpdateStatusBar();
  }
  UpdateToolbarToggleStates(s);
  if (!G_QuitRequested) ScrollDragSteps();
}

}  // namespace

// An empty slot answers 1 here, unlike Ask's 0, because 0 means a window was kept open and would
// block every exit.
int CloseDbbWindowsBeforeExit() { return L().closeAllDbbWindows ? L().closeAllDbbWindows() : 1; }

void HandleMainWindowCloseRequest() {
  // A close request during an operation only cancels it; the user has to close again to quit.
  if (IsBackgroundOpRunning()) {
    CancelBackgroundOperation();
    return;
  }
  // The DB Builder windows come first, and one kept open ends the exit before the save questions.
  // If those are then cancelled, the DB Builder windows are already closed.
  if (!CloseDbbWindowsBeforeExit()) return;
  if (SessionManager::PromptSaveAll(GetActiveTabContext())) G_QuitRequested = 1;
}

void HandleTerminateRequest() {
  if (IsBackgroundOpRunning()) CancelBackgroundOperation();  // the shutdown joins its worker
  CloseDbbWindowsBeforeExit();  // their questions answer at once now (Ui::ProgramEndRequested)
  // Covers every open session, not just the active one.
  for (EditorSession* s : G_SessionList) HandOverRecoveryFiles(s);
  G_KeepRecoveryAtExit = 1;
  G_QuitRequested = 1;
}

namespace {

// The main window's size procedure: lay it out for its new client size.
int LayoutForSize(int, int, int, int64_t) {
  LayoutMainWindow(CurrentSession());
  return 0;
}

void RouteEvent(const Ui::UiEvent& e) {
  switch (e.kind) {
    case Ui::Ev_Timer: OnTimer(e); break;
    case Ui::Ev_Menu: OnMenu(e); break;
    case Ui::Ev_Gadget:
      // The test for a non-negative gadget keeps an event without a gadget from matching when the
      // bar's number is negative too.
      if (e.window == kMainWindow && e.gadget >= 0 && e.gadget == FavoritesBarGadget())
        HandleFavoritesBarEvent(e.type, e.gadget, e.mouseX, e.mouseY);
      else if (!HandleCommandPaletteEvent(e, &G_QuitRequested) && !HandleNlSqlPopupEvent(e))
        HandleMainWindowGadgetEvent(e);
      break;
    case Ui::Ev_LeftClick: OnLeftClick(e); break;
    case Ui::Ev_ActivateWindow:
      if (e.window == kMainWindow)
        ReturnFocus(false);
      else if (Ask(L().isDbbWindow, e.window))
        Call(L().refreshDbbWindowOnActivate, e.window);
      break;
    case Ui::Ev_SizeWindow:
      // The size is packed as in a window message, height in the high word and width in the low 16
      // bits: 800 by 600 gives (600 << 16) | 800 = 39322400.
      if (e.window == kMainWindow)
        HandleWindowSizeAndScroll(e.window, kMessageSize, 0, (int64_t(Ui::WindowHeight(e.window)) << 16) |
                                                                 (Ui::WindowWidth(e.window) & 0xFFFF),
                                  kMainWindow, Gadget_VScrollPane0, Gadget_VScrollPane1, 0, 1, LayoutForSize, nullptr,
                                  nullptr);
      else if (Ask(L().isDbbWindow, e.window))
        Call(L().resizeDbbWindow, e.window);
      break;
    case Ui::Ev_WindowDrop:
      if (e.window != kMainWindow && Ask(L().isDbbWindow, e.window)) Call(L().handleDbbWindowDrop, e.window, e);
      break;
    case Ui::Ev_CloseWindow: OnCloseRequest(e); break;
    case Ui::Ev_Tray: Call(L().handleTrayEvent, e.type); break;
    default:
      if (e.kind >= Ui::Ev_FirstCustom) OnCustomEvent(e);
      break;
  }
}

}  // namespace

void RouteMainLoopEvent(const Ui::UiEvent& e) {
  RouteEvent(e);
  AfterEvent();
}

int MainLoopPass(int timeoutMs) {
  const int kind = Ui::WaitWindowEvent(timeoutMs);
  if (kind != Ui::Ev_None) RouteEvent(Ui::CurrentEvent());
  // Runs after a timeout too, so flags set outside event handling are noticed without waiting for
  // input.
  AfterEvent();
  return kind;
}

void MainEventLoop() {
  while (!G_QuitRequested) MainLoopPass(8);
}
