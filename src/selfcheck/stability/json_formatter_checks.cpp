// The stability suite's JSON formatter block; see json_formatter_checks.h.
#include "selfcheck/stability/json_formatter_checks.h"

#include <algorithm>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "datagrids/json/json_format_command.h"
#include "search/inspect/json_document.h"
#include "selfcheck/stability/stability_suite_run.h"
#include "shell/bars/status_messages.h"
#include "shell/startup/session_registry.h"
#include "shell/wiring/ui_hooks.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/paint/session_viewport.h"
#include "view/state/caret_state.h"

namespace {

// Runs the JSON formatter command on documents built in the test session, then inspects the
// session list and the preview session it opened. Block holds the run, the tab and the test
// session: Fresh loads a fixture, Preview finds the new session through the tab, and Close removes
// it and makes the test session active again. A check that gets a preview has to close it, or the
// next one starts with the wrong session active. The status bar check between them works on the
// global message state instead.
int64_t ListIndex(const EditorSession* s) {
  // Compares pointer values only and does not look into s; a session that is not listed gives -1.
  const auto it = std::find(G_SessionList.begin(), G_SessionList.end(), s);
  return it == G_SessionList.end() ? -1 : int64_t(it - G_SessionList.begin());
}

std::u16string WholeText(EditorSession* s) { return Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)); }

bool Has(const std::u16string& text, std::u16string_view part) { return text.find(part) != std::u16string::npos; }

struct Block {
  StabilitySuiteRun& run;
  TabContext* tab;
  EditorSession* test;

  // Leaves neither a stream nor a rectangular selection and puts the caret at position 0, so the
  // formatter has to find the JSON from the caret's line or the document.
  void Fresh(const std::u16string& fixture) {
    ResetSessionToNewDocument(test);
    Document_Core::InsertText(test->text, 0, fixture);
    ClearSelectionAtCaret(test);
    CollapseRectSelectionToCaret(test);
    SetSessionCaretFromPos(0, test);
  }
  // The active session after a successful format, when it is not the test session.
  EditorSession* Preview() const {
    // Yields null without a tab, and also when the test session is still the active one, meaning
    // no preview took over.
    EditorSession* s = tab ? tab->activeSession : nullptr;
    return s && s != test ? s : nullptr;
  }
  // Accepts null. Both sessions are looked up in the list first, so one that is already gone is
  // neither destroyed again nor activated.
  void Close(EditorSession* preview) {
    if (preview && ListIndex(preview) >= 0) DestroyEditorSession(preview);
    if (ListIndex(test) >= 0) SessionManager::ActivateSession(tab, test);
  }
};

void MixedLogLine(Block& b) {
  b.run.Log("Point 15f: JSON formatter test");
  b.Fresh(u"2024-05-12 [ERROR] {\"user_id\":402,\"ok\":true,\"payload\":{\"x\":1}}");
  // Counted after Fresh and before the command, so the difference is the formatter's doing alone.
  const size_t count = G_SessionList.size();
  if (!FormatJsonSelection(b.test)) return b.run.Fail("JSON formatter failed on valid mixed log line.");
  if (G_SessionList.size() != count + 1) b.run.Fail("JSON formatter did not create exactly one preview tab.");
  EditorSession* preview = b.Preview();
  if (!preview) {
    b.run.Fail("JSON formatter preview session activation mismatch.");
  } else {
    if (preview->language.CurrentHostGrammarID != 3)
      b.run.Fail("JSON formatter preview tab did not set CurrentHostGrammarID to #HostGrammar_JSON.");
    const auto cached = SessionViewportOf(preview).ViewportCache.find(0);
    if (cached != SessionViewportOf(preview).ViewportCache.end() && !cached->second.text.empty() &&
        !Has(cached->second.text, u"{"))
      b.run.Fail("JSON formatter preview tab ViewportCache retained stale pre-insertion line 0 text.");
    const std::u16string text = WholeText(preview);
    if (!Has(text, u"\n")) b.run.Fail("JSON formatter output is not pretty-printed (missing line breaks).");
    // The line break test alone would pass for any multi-line text, so the whole output is parsed
    // too.
    JsonValue parsed;
    if (!ParseJsonDocument(text, parsed)) b.run.Fail("JSON formatter output is not valid JSON.");
  }
  // "[ERROR]" stands outside the JSON, so finding it shows that the source line was not replaced
  // by the formatted payload.
  if (!Has(WholeText(b.test), u"[ERROR]")) b.run.Fail("JSON formatter wiped the source tab instead of opening a new one.");
  b.Close(preview);
}

void CollapsedSelection(Block& b) {
  b.run.Log("Point 15g: JSON collapsed selection");
  ResetSessionToNewDocument(b.test);
  Document_Core::InsertText(b.test->text, 0, u"2024-05-12 [ERROR] {\"collapsed_test\":1}");
  SetStreamSelection(0, 0, b.test);
  // Start and end are both 0, so the flag is set by hand: the session then claims a selection that
  // is empty, and the formatter must fall back to the caret's line.
  CaretOf(b.test).hasStreamSelection = 1;
  if (!FormatJsonSelection(b.test)) return b.run.Fail("JSON formatter failed on collapsed selection fallback to current line.");
  b.Close(b.Preview());
}

void TrailingText(Block& b) {
  b.run.Log("Point 15h: JSON trailing test");
  // The payload has to end at its closing brace; the words in parentheses after it are not JSON.
  b.Fresh(u"2024-05-12 [ERROR] {\"trailing_test\":100} (extra thread info)");
  if (!FormatJsonSelection(b.test)) return b.run.Fail("JSON formatter failed on log line with trailing text.");
  EditorSession* preview = b.Preview();
  if (preview && !Has(WholeText(preview), u"trailing_test"))
    b.run.Fail("JSON formatter output missing expected json payload from line with trailing text.");
  b.Close(preview);
}

void MultiLine(Block& b) {
  b.run.Log("Point 15i: JSON multiline key");
  b.Fresh(u"// header comment line\n{\"multiline_key\": 123}");
  if (!FormatJsonSelection(b.test)) return b.run.Fail("JSON formatter failed to auto-detect multi-line JSON in document.");
  EditorSession* preview = b.Preview();
  if (preview && preview->language.CurrentHostGrammarID != 3)
    b.run.Fail("JSON formatter preview tab (multiline) did not set CurrentHostGrammarID to #HostGrammar_JSON.");
  if (preview && !Has(WholeText(preview), u"multiline_key"))
    b.run.Fail("JSON formatter output missing expected multiline_key from document fallback.");
  b.Close(preview);
}

void LargeFileMode(Block& b) {
  b.Fresh(u"// header comment line\n{\"large_key\": 999}");
  // Set after Fresh so that its reset comes first. The fixture has the same layout as in
  // MultiLine, where formatting succeeds, so the mode is what must cause the refusal.
  b.test->largeFile.largeFileMode = 1;
  if (FormatJsonSelection(b.test)) {
    b.run.Fail("JSON formatter auto-detect should be disabled in large file mode.");
    b.Close(b.Preview());
  }
  // Cleared on both outcomes, as the later checks use the same session.
  b.test->largeFile.largeFileMode = 0;
}

void StatusMessage(Block& b) {
  b.run.Log("Point 15j: Status bar temp message");
  const std::u16string message = u"Test temporary status message";
  ShowStatusMessage(message, 5000);
  UpdateStatusBar();
  std::u16string shown;
  // Compared only if the status bar could be read; without one, just the expiry state below is
  // checked.
  if (ReadStatusBarText(&shown) && shown != message)
    b.run.Fail("Temporary status message was overwritten by UpdateCaretStatus before expiration.");
  // Moves the expiry into the past instead of waiting for it. The next update must then drop the
  // message and set the expiry to 0, which stands for "no message pending".
  G_StatusMessageExpiry = StatusClockNow() - 100;
  UpdateStatusBar();
  if (G_StatusMessageExpiry != 0) b.run.Fail("Temporary status message expiration state was not reset after expiring.");
  if (ReadStatusBarText(&shown) && !Has(shown, u"Line:"))
    b.run.Fail("Status bar did not restore standard Line/Column text after temporary message expired.");
}

void NoJson(Block& b) {
  b.Fresh(u"2024-05-12 INFO not-json payload");
  const size_t count = G_SessionList.size();
  if (FormatJsonSelection(b.test)) {
    b.run.Fail("JSON formatter unexpectedly succeeded on invalid input.");
    b.Close(b.Preview());
  } else if (G_SessionList.size() != count) {
    b.run.Fail("JSON formatter changed session count on invalid input.");
  }
}

}  // namespace

void RunJsonFormatterChecks(StabilitySuiteRun& run) {
  if (!run.session) return;
  Block b{run, run.tab, run.session};
  MixedLogLine(b);
  CollapsedSelection(b);
  TrailingText(b);
  MultiLine(b);
  LargeFileMode(b);
  StatusMessage(b);
  NoJson(b);
}
