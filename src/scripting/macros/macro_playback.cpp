// Playing the macro back; see macro_state.h.
#include "scripting/macros/macro_state.h"

#include <chrono>
#include <string>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "search/state/find_texts_state.h"

namespace {

MacroHostSlots& H() { return G_MacroHostSlots; }

constexpr int64_t kPumpEveryMs = 16;

// The steady clock does not follow changes of the system time, so the pump interval cannot jump or
// go negative.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An empty slot gives 0, which callers treat the same as an action that was not carried out.
int Act(MacroKeyAction action, int64_t key, int extend) {
  return H().runKeyAction ? H().runKeyAction(action, key, extend) : 0;
}

// The Ctrl letters a replayed key runs; false for any other key.
bool CtrlLetterAction(int64_t key, MacroKeyAction* action) {
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  switch (key) {
    case 'Z': *action = MacroKeyAction::kUndo; return true;
    case 'Y': *action = MacroKeyAction::kRedo; return true;
    case 'A': *action = MacroKeyAction::kSelectAll; return true;
    case 'C': *action = MacroKeyAction::kCopy; return true;
    case 'X': *action = MacroKeyAction::kCut; return true;
    case 'V': *action = MacroKeyAction::kPaste; return true;
    case 'F': *action = MacroKeyAction::kOpenFind; return true;
    case 'H': *action = MacroKeyAction::kOpenReplace; return true;
    default: return false;
  }
}

// The key table below the Ctrl letters and the rectangle; false for a key it does not hold.
bool PlainKeyAction(int64_t key, bool ctrl, bool shift, MacroKeyAction* action) {
  using A = MacroKeyAction;
  // Ctrl picks the word or document form of a move, and Up and Down ignore it. Shift changes the
  // action for F3 alone; for the other keys the caller passes it on as the extend flag.
  switch (key) {
    case 114: *action = shift ? A::kFindPrevious : A::kFindNext; return true;  // F3
    case 37: *action = ctrl ? A::kWordLeft : A::kLeft; return true;
    case 39: *action = ctrl ? A::kWordRight : A::kRight; return true;
    case 38: *action = A::kUp; return true;
    case 40: *action = A::kDown; return true;
    case 36: *action = ctrl ? A::kDocumentStart : A::kLineStart; return true;
    case 35: *action = ctrl ? A::kDocumentEnd : A::kLineEnd; return true;
    case 8: *action = A::kBackspace; return true;
    case 46: *action = A::kDelete; return true;
    case 13: *action = A::kEnter; return true;
    case 9: *action = A::kTab; return true;
    default: return false;
  }
}

// One pass over the steps; false when a step stopped the playback.
bool PlayOnePass(int64_t* lastPumpMs) {
  // Steps are copied out one at a time: a replayed command may load or clear the macro.
  for (size_t i = 0; i < MacroSteps.size(); ++i) {
    const int64_t now = NowMs();
    // lastPumpMs belongs to PlayMacro and carries over from pass to pass, so a two-step macro
    // repeated 1000 times still pumps. The time is read again after the pump, so that the pump's
    // own duration does not count towards the next interval.
    if (now - *lastPumpMs >= kPumpEveryMs) {
      if (H().pumpWindowEvents) H().pumpWindowEvents();
      *lastPumpMs = NowMs();
    }
    // Asked before every step and after the pump, so an Esc taken in by that pump stops playback
    // before the next step runs.
    if (H().escapePressed && H().escapePressed()) {
      if (H().status) H().status(u"Macro: playback stopped.", kMacroStatusMs);
      return false;
    }
    // The loop reads the list's size afresh for each step, so the index stays in range even after
    // a command has shortened the list.
    const MacroStep step = MacroSteps[i];
    switch (step.kind) {
      case kMacroCommandStep: {
        // Fetched for each step, since a replayed command may have changed which session is
        // active.
        EditorSession* s = GetSessionOrActive(nullptr);
        if (!step.text.empty() && s) {
          // The recorded text must be in place before the command runs, or a replayed find would
          // search for whatever the session holds now.
          FindTextsOf(s).SearchText = step.text;
          if (H().showFindText) H().showFindText(step.text);
        }
        PlayMacroCommandStep(step.commandId);
        break;
      }
      // The result is ignored on purpose of continuing: a key that has no effect does not end the
      // playback, whereas a refused character does.
      case kMacroKeyStep: PlayMacroKeyStep(step.virtualKey, step.shift, step.ctrl, step.alt); break;
      case kMacroCharStep: {
        const int64_t code = MacroStepCharacterCode(step);
        // A step without a code or text is passed over, not counted as a failure.
        if (code <= 0) break;
        if (!PlayMacroCharStep(GetSessionOrActive(nullptr), MacroCharacterText(code), code, 1)) return false;
        break;
      }
      default: break;
    }
  }
  return true;
}

}  // namespace

void PlayMacroCommandStep(int64_t commandId) {
  if (H().runReplayCommand) H().runReplayCommand(commandId);
}

int PlayMacroKeyStep(int64_t key, int64_t shift, int64_t ctrl, int64_t alt) {
  MacroKeyAction action;
  // Ctrl letters come first and get extend 0, so Shift makes no difference to them: Ctrl+Shift+Z
  // runs kUndo just as Ctrl+Z does.
  if (ctrl && CtrlLetterAction(key, &action)) return Act(action, key, 0);
  // When the rectangle does not take the key, it falls through to the plain table: Alt+Shift+Left
  // then becomes kLeft with extend 1.
  if (alt && shift && Act(MacroKeyAction::kExtendRectangle, key, 1)) return 1;
  if (!PlainKeyAction(key, ctrl != 0, shift != 0, &action)) return 0;
  return Act(action, key, shift ? 1 : 0);
}

int PlayMacroCharStep(EditorSession* session, const std::u16string& text, int64_t, int) {
  // Each 0 from here ends the playback, so a character step with no active session stops the whole
  // macro.
  if (!session || text.empty() || !H().typeText) return 0;
  return H().typeText(session, text) ? 1 : 0;
}

int PlayMacro(int64_t repeatCount) {
  if (repeatCount < 1) repeatCount = 1;
  // The playing flag also blocks nesting: a replayed command that calls PlayMacro gets 0 instead
  // of recursing.
  if (IsBackgroundOpRunning() || MacroIsPlaying) return 0;
  if (MacroSteps.empty()) {
    if (H().status) H().status(u"Macro: nothing recorded.", kMacroStatusMs);
    return 0;
  }
  // A recording in progress is suspended, not ended; its flag is put back below whether the passes
  // complete or stop.
  const int wasRecording = MacroIsRecording;
  MacroIsRecording = 0;
  MacroIsPlaying = 1;
  // Must come before the first pass, or an Esc pressed earlier would stop the playback at its
  // first step.
  if (H().clearEscape) H().clearEscape();
  int64_t lastPumpMs = NowMs();
  bool completed = true;
  for (int64_t pass = 0; pass < repeatCount && completed; ++pass) completed = PlayOnePass(&lastPumpMs);
  // Both flags are restored before the result is looked at. If the playing flag stayed set,
  // recording and playback would be refused from then on.
  MacroIsPlaying = 0;
  MacroIsRecording = wasRecording;
  if (!completed) return 0;
  if (H().status)
    H().status(u"Macro: playback complete (x" + Utf8ToUtf16(std::to_string(repeatCount)) + u").", kMacroStatusMs);
  if (H().refreshCommandStates) H().refreshCommandStates();
  return 1;
}
