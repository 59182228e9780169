// The stability suite's macro group; see macro_checks.h.
#include "selfcheck/stability/macros/macro_checks.h"

#include <string>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/text/hotkey_text.h"
#include "core/text/text_utf.h"
#include "scripting/macros/macro_file.h"
#include "scripting/macros/macro_state.h"
#include "shell/startup/session_registry.h"
#include "view/carets/caret_motion.h"
#include "view/editing/edit_queue.h"

namespace {

// Records macros into the global step list, plays them into the active session and compares the
// resulting text as UTF-8. Each recording is closed before playback, and the document is normally
// emptied in between, so the text compared comes from the playback. The checks share the global
// steps, repeat count and hotkey: SaveAndLoad expects the one-step macro, the count of 3 and the
// hotkey that RunMacroRecordingChecks set up just before it. The later checks record over that
// macro, so they must come after it.
struct Group {
  StabilitySuiteRun& run;

  EditorSession* Session() const { return GetSessionOrActive(nullptr); }
  void Reset() const { ResetSessionToNewDocument(Session()); }
  std::string Text() const {
    EditorSession* s = Session();
    return s ? Utf16ToUtf8(Document_Core::GetText(s->text, 0, GetSessionTextLength(s))) : std::string();
  }
  static void RecordChars(const char* text) {
    for (const char* c = text; *c; ++c) RecordMacroCharStep(*c);
  }
  // Plays once (or with the count) and compares; a failed playback skips the comparison.
  void PlayAndExpect(int64_t count, const std::string& expected, const std::string& failed,
                     const std::string& mismatch) const {
    if (!PlayMacro(count)) return run.Fail(failed);
    if (Text() != expected) run.Fail(mismatch);
  }
  static std::string Got(const std::string& text, const std::string& expected) {
    return " (got '" + text + "', expected '" + expected + "').";
  }
};

// Writes the key and the three modifier globals but not the hotkey's text, which the callers set
// themselves after a successful parse.
bool ParseHotkeyIntoMacro(const std::u16string& text) {
  return ParseHotkeyText(text, &G_MacroHotkeyKey, &G_MacroHotkeyCtrl, &G_MacroHotkeyShift, &G_MacroHotkeyAlt) != 0;
}

void SaveAndLoad(Group& g) {
  StabilitySuiteRun& run = g.run;
  if (!SaveMacroToFile(run.fixtures.macro)) return run.Fail("SaveMacroToFile failed.");
  // Steps, repeat count and hotkey are all changed after the save, so the values expected below, 1
  // step, a count of 3 and F12, can come only from the file.
  MacroSteps.clear();
  MacroRepeatCount = 1;
  if (ParseHotkeyIntoMacro(u"Ctrl+Shift+M")) G_MacroHotkeyText = u"Ctrl+Shift+M";
  if (!LoadMacroFromFile(run.fixtures.macro)) return run.Fail("LoadMacroFromFile failed.");
  if (MacroRepeatCount != 3) run.Fail("Macro load repeat mismatch.");
  if (MacroSteps.size() != 1) run.Fail("Macro load step count mismatch.");
  if (MacroHotkeyText() != u"Ctrl+Shift+F12") run.Fail("Macro load hotkey mismatch.");
}

// Find Next for "3" selects that digit and key 8, Backspace, deletes the selection: "12345"
// becomes "1245". If the find selected nothing, Backspace would remove some other character or
// none.
void SearchAndDelete(Group& g) {
  g.Reset();
  StartMacroRecording();
  Group::RecordChars("12345");
  RecordMacroCommandWithText(Cmd_FindNext, u"3");
  RecordMacroKeyStep(8, 0, 0, 0);
  StopMacroRecording();
  g.Reset();
  if (!PlayMacro(1)) return g.run.Fail("Macro playback failed for search+delete action.");
  const std::string text = g.Text();
  if (text != "1245") g.run.Fail("Macro search+delete playback mismatch" + Group::Got(text, "1245"));
}

void WordSelection(Group& g) {
  const std::u16string fixture = u"272,Germany,Electronics,249.50";
  const std::string expected = "X,Germany,Electronics,249.50";
  // Used before recording and again before playback, because the result depends on the caret
  // standing at the document start.
  const auto fresh = [&] {
    g.Reset();
    Document_Core::InsertText(g.Session()->text, 0, fixture);
    MoveCaretDocumentStart(0);
  };
  fresh();
  StartMacroRecording();
  // Ctrl+Shift+Right from the start must select just "272", so typing X leaves the comma in place.
  // A selection that took the comma as well would give "XGermany".
  RecordMacroKeyStep(39, 1, 1, 0);
  RecordMacroCharStep('X');
  StopMacroRecording();
  fresh();
  if (!PlayMacro(1)) return g.run.Fail("Macro playback failed for Ctrl+Shift+Right action.");
  const std::string text = g.Text();
  if (text != expected) g.run.Fail("Macro Ctrl+Shift+Right playback mismatch" + Group::Got(text, expected));
}

}  // namespace

void RunMacroRecordingChecks(StabilitySuiteRun& run) {
  Group g{run};
  // The helpers work on the active session, so the test session has to be made active first.
  if (run.session) SessionManager::ActivateSession(run.tab, run.session);
  g.Reset();

  StartMacroRecording();
  Group::RecordChars("AB");
  StopMacroRecording();
  g.Reset();
  g.PlayAndExpect(1, "AB", "Macro playback failed for text actions.", "Macro text playback mismatch.");

  g.Reset();
  // "abc" is typed before recording starts and there is no reset before playback: the macro holds
  // only the Backspace, which must turn the existing text into "ab".
  for (char c : std::string("abc")) HandleTypedChar(c);
  StartMacroRecording();
  RecordMacroKeyStep(8, 0, 0, 0);
  StopMacroRecording();
  g.PlayAndExpect(1, "ab", "Macro playback failed for key action.", "Macro key playback mismatch.");

  g.Reset();
  StartMacroRecording();
  Group::RecordChars("X");
  StopMacroRecording();
  // Passed to PlayMacro here, and left set so that SaveAndLoad can check that the file keeps it.
  MacroRepeatCount = 3;
  g.Reset();
  g.PlayAndExpect(MacroRepeatCount, "XXX", "Macro repeat playback failed.", "Macro repeat playback mismatch.");

  if (!ParseHotkeyIntoMacro(u"Ctrl+Shift+F12")) run.Fail("Macro hotkey parse failed.");
  else G_MacroHotkeyText = MacroHotkeyText();
  SaveAndLoad(g);
  SearchAndDelete(g);
  WordSelection(g);
}
