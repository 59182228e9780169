// Start-up wiring of the recorded macro; see macro_wiring.h.
#include "app/macro_wiring.h"

#include "core/document/session/editor_session.h"
#include "view/state/document_end.h"
#include "core/text/text_utf.h"
#include "scripting/macros/macro_file.h"
#include "scripting/macros/macro_state.h"
#include "scripting/ui/macros/macro_dialogs.h"
#include "scripting/ui/macros/macro_playback_window.h"
#include "shell/bars/find_bar_sync.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_dispatcher.h"
#include "shell/commands/command_services.h"
#include "shell/commands/command_states.h"
#include "shell/settings/hotkeys.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/session_registry.h"
#include "shell/wiring/ui_hooks.h"
#include "view/carets/caret_motion.h"
#include "view/carets/selections.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/edit_queue.h"
#include "view/editing/tab_key.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_settings.h"
#include "search/editor/find/find_commands.h"

namespace {

// Gives macro playback its way into the program: recorded commands go to the menu dispatcher,
// recorded keys to caret and editing calls, and recorded text to the typing path. WireMacroHost
// puts these functions into the host slots at start-up, and the macro engine calls them during a
// replay. They act on the session that is current at the time of each call, so a replayed step
// that switches tabs also changes the target of the steps after it.
void OpenFindBar(int withReplace) {
  // Cleared before the bar opens, so that highlights dismissed earlier no longer count as
  // dismissed.
  G_FindHighlightsDismissed = 0;
  const CommandServiceSlots& c = G_CommandServices;
  // The slot is read at the time of the call, so wiring order does not matter; while it is empty
  // the step does nothing.
  if (c.findBarOpen) c.findBarOpen(withReplace);
}

// Does nothing without a current session, yet RunKeyAction still reports the key as handled.
void FindStep(bool previous) {
  EditorSession* s = CurrentSession();
  if (!s) return;
  if (previous)
    ExecuteFindPrevious(s);
  else
    ExecuteFindNext(s);
}

// A replayed key's action on the active session, as the canvas does it for a pressed key.
int RunKeyAction(MacroKeyAction action, int64_t key, int extend) {
  using A = MacroKeyAction;
  // The calls below mostly take no session, so this one test covers them all; 0 tells the caller
  // that the key was not carried out.
  if (!CurrentSession()) return 0;
  switch (action) {
    case A::kUndo: UndoEdit(); return 1;
    case A::kRedo: RedoEdit(); return 1;
    case A::kSelectAll: SelectAllText(); return 1;
    case A::kCopy: CopySelectionToClipboard(); return 1;
    case A::kCut: CutSelection(); return 1;
    case A::kPaste: PasteFromClipboard(); return 1;
    case A::kOpenFind: OpenFindBar(0); return 1;
    case A::kOpenReplace: OpenFindBar(1); return 1;
    // The one action whose own result decides the return value: 0 means that the rectangle was not
    // extended by this key.
    case A::kExtendRectangle: return ExtendRectSelectionByKey(key) ? 1 : 0;
    case A::kFindNext: FindStep(false); return 1;
    case A::kFindPrevious: FindStep(true); return 1;
    case A::kLeft: MoveCaretLeft(extend); return 1;
    case A::kWordLeft: MoveCaretWordLeft(extend); return 1;
    case A::kRight: MoveCaretRight(extend); return 1;
    case A::kWordRight: MoveCaretWordRight(extend); return 1;
    case A::kUp: MoveCaretUp(extend); return 1;
    case A::kDown: MoveCaretDown(extend); return 1;
    case A::kLineStart: MoveCaretLineStart(extend); return 1;
    case A::kDocumentStart: MoveCaretDocumentStart(extend); return 1;
    case A::kLineEnd: MoveCaretLineEnd(extend); return 1;
    case A::kDocumentEnd: MoveCaretToDocumentEnd(extend != 0); return 1;
    case A::kBackspace: DeleteBackward(); return 1;
    case A::kDelete: DeleteForward(); return 1;
    case A::kEnter: InsertNewline(); return 1;
    case A::kTab: HandleTabKey(0); return 1;
  }
  // Reached only for an action value without a case above. A new MacroKeyAction needs its own
  // case, or its replay returns 0 here.
  return 0;
}

// A replayed character, as the canvas queues a typed one (a rectangle or column caret takes it
// as a column block).
int TypeText(EditorSession* s, const std::u16string& text) {
  // HandleTypedChar below takes no session, so text meant for any session but the current one is
  // refused rather than typed into the wrong document.
  if (!s || s != CurrentSession()) return 0;
  // In this mode only the first character of text is used, so a longer string has to arrive one
  // character at a time.
  if (HasRectSelectionOrMultiCaret(s)) {
    const char16_t first = text[0];
    int64_t code = first;
    // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A high surrogate with nothing after it is passed on as it is.
    if (IsHighSurrogate(first) && text.size() > 1) code = 0x10000 + ((int64_t(first) - 0xD800) << 10) + (text[1] - 0xDC00);
    HandleTypedChar(code, 0);
    return 1;
  }
  return SubmitEditCommand(s, kEditText, text, 1);
}

void WireMacroHost() {
  MacroHostSlots& h = G_MacroHostSlots;
  // The session is looked up again for each command, and the program's own quit flag is passed, as
  // the dispatcher expects.
  h.runReplayCommand = [](int64_t id) { HandleMenuCommand(CurrentSession(), int(id), 1, &G_QuitRequested); };
  h.runKeyAction = RunKeyAction;
  h.typeText = TypeText;
  // The text argument is ignored: the bar is refreshed from the session's find state instead.
  h.showFindText = [](const std::u16string&) { FindBar_SyncFromSession(CurrentSession()); };
  h.status = [](const std::u16string& text, int64_t ms) { ShowStatusMessage(text, ms); };
  h.refreshStatusBar = [] { UpdateStatusBar(); };
  h.refreshCommandStates = [] { UpdateCommandStates(CurrentSession()); };
  h.installHotkey = InstallMacroHotkeyShortcut;
  WireMacroPlaybackWindow();
}

void WireShellRecorders() {
}

}  // namespace

void WireMacros() {
  WireMacroHost();
  WireShellRecorders();
}
