// The macro's prompts; see macro_dialogs.h.
#include "scripting/ui/macros/macro_dialogs.h"

#include <string>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/document_hooks.h"
#include "core/document/session/editor_session.h"
#include "core/text/hotkey_text.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_requesters.h"
#include "scripting/macros/macro_script.h"
#include "scripting/macros/macro_state.h"
#include "scripting/macros/macro_step_list.h"
#include "view/carets/caret_visibility.h"
#include "view/highlight/grammar_files.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"

namespace {

constexpr int64_t kJavaScriptLanguage = 2;

// Any slot may be empty, so each use tests its slot before calling it.
MacroHostSlots& H() { return G_MacroHostSlots; }

void StatusText(const std::u16string& text) {
  if (H().status) H().status(text, 0);
}

void Error(const std::u16string& title, const std::u16string& text) {
  Ui::MessageRequester(title, text, Ui::Msg_Ok | Ui::Msg_IconError);
}

std::u16string Number(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

// The leading integer of an answer (after blanks), or -1 when it has none.
int64_t LeadingCount(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  int64_t value = -1;
  // The first digit turns -1 into 0, which keeps "0" apart from an answer without a number: "12
  // times" gives 12, "0" gives 0, "abc" gives -1.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (value < 0) value = 0;
    // Digits are ignored once the value reaches 1000000000, so a long run cannot overflow. The
    // largest result is 9999999999, from 999999999 and one more 9.
    if (value < 1000000000) value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

void EditMacroSteps() {
  if (MacroSteps.empty()) {
    StatusText(u"Macro: nothing to edit.");
    return;
  }
  while (true) {
    // The prompt text is built anew on each pass, so it follows the edits made by the answers
    // before it.
    const Ui::TextChoice answer = Ui::InputRequester(u"Edit macro steps", MacroEditPrompt(), u"done");
    // Cancel only leaves the loop. Edits from earlier answers stay, and the status text and the
    // command refresh below still follow.
    if (answer.cancelled) break;
    const MacroEditOutcome outcome = ApplyMacroEditAnswer(answer.text);
    if (outcome.ends) break;
    // A refused answer shows its error and the loop asks again.
    if (!outcome.error.empty()) Error(u"Edit macro steps", outcome.error);
  }
  StatusText(u"Macro: steps updated (" + Number(int64_t(MacroSteps.size())) + u").");
  if (H().refreshCommandStates) H().refreshCommandStates();
}

void SetMacroRepeatDialog() {
  const Ui::TextChoice answer = Ui::InputRequester(u"Macro repeat", u"Repeat count (1..1000)", Number(MacroRepeatCount));
  if (answer.cancelled || answer.text.empty()) return;
  const int64_t count = LeadingCount(answer.text);
  // One test covers both failures: an answer without a number arrives as -1, which is below the
  // minimum.
  if (count < kMacroRepeatMin || count > kMacroRepeatMax) {
    Error(u"Macro repeat", u"Repeat count must be between 1 and 1000.");
    return;
  }
  MacroRepeatCount = count;
  StatusText(u"Macro: repeat set to " + Number(count));
}

void SetMacroHotkeyDialog() {
  const Ui::TextChoice answer =
      Ui::InputRequester(u"Macro hotkey", u"Enter hotkey (example: Ctrl+Shift+M)", MacroHotkeyText());
  if (answer.cancelled || answer.text.empty()) return;
  int64_t key = 0, ctrl = 0, shift = 0, alt = 0;
  // The hotkey is parsed into locals, so a refused text leaves the current one untouched.
  if (!ParseHotkeyText(answer.text, &key, &ctrl, &shift, &alt)) {
    Error(u"Macro hotkey", u"Invalid hotkey format.");
    return;
  }
  G_MacroHotkeyKey = key;
  G_MacroHotkeyCtrl = ctrl;
  G_MacroHotkeyShift = shift;
  G_MacroHotkeyAlt = alt;
  // The stored text comes from MacroHotkeyText, not from what the user typed, so this line must
  // follow the four assignments above.
  G_MacroHotkeyText = MacroHotkeyText();
  if (H().installHotkey) H().installHotkey();
  StatusText(u"Macro: hotkey set to " + G_MacroHotkeyText);
}

void ConvertMacroToScript() {
  const Document_Core::DocumentHooks& hooks = Document_Core::G_DocumentHooks;
  if (MacroSteps.empty()) {
    if (hooks.mainWindowExists && hooks.mainWindowExists())
      Ui::MessageRequester(u"Macro", u"No macro has been recorded yet.", Ui::Msg_Ok | Ui::Msg_IconInfo);
    return;
  }
  const std::u16string script = MacroToScript();
  // Without the hook, or when it gives no session, the command ends silently and the macro is
  // unchanged.
  EditorSession* s = hooks.newSession ? hooks.newSession() : nullptr;
  if (!s) return;
  if (G_ActiveTab) G_ActiveTab->activeSession = s;
  // The reset must come before the insert, which puts the script at offset 0 of an empty document.
  ResetSessionToNewDocument(s);
  Document_Core::InsertText(s->text, 0, script);
  Document_Core::BreakTypingRun(s->text);  // the script is one undo step of its own
  // The empty path leaves the tab untitled, and the modified mark records that the script has not
  // been saved anywhere.
  s->path.clear();
  SetSessionModified(1, s);
  // The language is set on the session, passed to the hook and its grammar loaded before the
  // viewport cache is dropped, so that the next paint does not reuse lines cached under the
  // earlier language.
  s->language.CurrentHostGrammarID = kJavaScriptLanguage;
  if (hooks.setDocumentLanguage) hooks.setDocumentLanguage(s, kJavaScriptLanguage);
  LoadGrammar(kJavaScriptLanguage);
  InvalidateViewportCache(s);
  if (hooks.onSessionTextChanged) hooks.onSessionTextChanged(s, 0);
  EnsureCaretVisible(s);
  if (hooks.refreshAfterTabSwitch) hooks.refreshAfterTabSwitch(s);
  RefreshActiveEditor();
  // Calls the slot directly because StatusText passes 0 as the duration, while this message has
  // its own.
  if (H().status) H().status(u"Macro converted to JavaScript in new tab.", kMacroStatusMs);
}
