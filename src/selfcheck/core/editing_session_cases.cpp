// The editing cases of the piece-table self-check; see editing_session_cases.h.
#include "selfcheck/core/editing_session_cases.h"

#include <unistd.h>

#include "core/buffer/piece_table.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "core/document/session/editor_session.h"
#include "view/state/document_end.h"
#include "core/work/background_op.h"
#include "platform/os/folders.h"
#include "view/editing/edit_queue.h"
#include "cli/cli_process.h"
#include "selfcheck/common/check_results.h"
#include "selfcheck/common/check_text.h"
#include "shell/startup/session_registry.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_motion.h"
#include "view/editing/clipboard_edits.h"
#include "view/carets/selections.h"
#include "view/editing/typing_edits.h"
#include "view/state/caret_state.h"

namespace DC = Document_Core;

namespace {

using CheckText::N;

// Drives selection, delete, undo and clipboard commands as a user would and compares the document
// left behind. Most of these commands take no session and work on the active one, so a case must
// activate its session before it edits; the earlier session is activated again afterwards. A case
// builds a detail text only on a mismatch, and an empty detail is reported as passed.
// RunEditingSessionCases makes sure there is a tab, runs the cases in order and destroys the
// sessions they made once none of them is needed.
std::u16string Text(EditorSession* s) { return DC::GetText(s->text, 0, DC::GetLength(s->text)); }

std::string Escaped(const std::u16string& text) { return Utf16ToUtf8(EscapeForLogLine(text, 4096)); }

// The selection is cleared after the caret is set, because it collapses to the caret's place; a
// selection left over would otherwise become part of the next delete.
void PlaceCaret(EditorSession* s, int64_t line, int64_t column) {
  CaretOf(s).caretLine = line;
  CaretOf(s).caretColumn = column;
  ClearSelectionAtCaret(s);
}

// Ctrl+Shift+Home, then the Delete key.
void SelectToStartAndDelete() {
  MoveCaretDocumentStart(1);
  DeleteForward();
}

// Installed beside the program first, so a run from any folder finds it; then the working
// folder's "tests/fixtures" (a source checkout), then the folder tests name.
std::string RoadmapPath() {
  const std::string name(kRoadmapFixtureName);
  const std::string installed = Platform_Folders::ExecutableDir() + "/data/selfcheck/" + name;
  if (access(installed.c_str(), R_OK) == 0) return installed;
  const std::string path = "tests/fixtures/" + name;
  // Without a folder from the tests this relative path is answered even if it cannot be read, so
  // the load fails and its message names the path.
  if (access(path.c_str(), R_OK) == 0 || G_EditingCaseFixtureFolder.empty()) return path;
  return G_EditingCaseFixtureFolder + "/" + name;
}

// A new session of the active tab made active and emptied; null when none can be made.
EditorSession* FreshSession(TabContext* tab) {
  EditorSession* s = SessionManager::NewSession(tab);
  if (!s) return nullptr;
  SessionManager::ActivateSession(tab, s);
  ResetEditorSession(s);
  return s;
}

// Does nothing without a session, so a run that began with none active needs no check at each
// call.
void Reactivate(TabContext* tab, EditorSession* session) {
  if (session) SessionManager::ActivateSession(tab, session);
}

// Each case that makes a session answers it (null when none was made).
EditorSession* CtrlShiftHomeCase(const std::string& folder, TabContext* tab, const SessionCaseReport& report) {
  EditorSession* before = SessionManager::GetActiveSession(nullptr);
  EditorSession* s = FreshSession(tab);
  if (!s) return nullptr;
  const std::string path = folder + "/qv_csh_fixture_" + N(ProgramMilliseconds()) + ".txt";
  WriteCheckFixture(path, "Line 0: First\nLine 1: Second\nLine 2: Target\nLine 3: Fourth\nLine 4: Fifth");
  DC::LoadDocumentFromPath(s, path);
  PlaceCaret(s, 2, 0);
  MoveCaretDocumentStart(1);
  // The selection is read before the delete, which changes it; the values serve only the failure
  // detail.
  const int64_t start = GetSelectionStart(s), end = GetSelectionEnd(s);
  const int64_t anchor = CaretOf(s).selectionAnchor, caret = CaretOf(s).selectionActive;
  DeleteForward();
  const std::u16string got = Text(s);
  // Counted before the undo, so that it describes the shortened document.
  const int64_t lines = DC::GetLineCount(s->text);
  UndoEdit();
  const std::u16string expected = u"Line 2: Target\nLine 3: Fourth\nLine 4: Fifth";
  std::string detail;
  if (got != expected)
    detail = "got='" + Escaped(got) + "' exp='" + Escaped(expected) + "' [Anchor=" + N(anchor) + " Caret=" + N(caret) +
             " SelStart=" + N(start) + " SelEnd=" + N(end) + " Lines=" + N(lines) + "]";
  unlink(path.c_str());
  // The earlier session is active again before the callback runs.
  Reactivate(tab, before);
  report("ctrl_shift_home_then_delete", detail.empty(), detail);
  return s;
}

EditorSession* RoadmapCases(TabContext* tab, const SessionCaseReport& report) {
  EditorSession* before = SessionManager::GetActiveSession(nullptr);
  EditorSession* s = SessionManager::NewSession(tab);
  if (!s) return nullptr;
  const std::string path = RoadmapPath();
  int64_t total = 0;
  // Each case starts on a freshly loaded roadmap; 1 when the load worked.
  const auto load = [&] {
    // Activated on every load, because the first case hands the active place back to the earlier
    // session before it reports.
    SessionManager::ActivateSession(tab, s);
    ResetEditorSession(s);
    const int loaded = DC::LoadDocumentFromPath(s, path);
    // Taken anew from the loaded file; the expected counts below are worked out from it.
    total = GetSessionViewLineCount(s);
    return loaded;
  };
  const auto lines = [&] { return GetSessionViewLineCount(s); };

  std::string d;
  if (!load()) {
    d = "LoadDocumentFromPath " + path + " failed";
  } else {
    int64_t found = -1;
    // Stops at the first line that holds the text, so later mentions of it do not count.
    for (int64_t line = 0; line < total && found < 0; ++line)
      if (GetSessionLine(s, line).find(u"P3-01") != std::u16string::npos) found = line;
    if (found < 0) {
      d = "Target line 'P3-01' not found in " + path;
    } else {
      const int64_t target = found - 2;
      PlaceCaret(s, target, 0);
      SelectToStartAndDelete();
      if (lines() != total - target)
        d = "Total lines after delete mismatch: got=" + N(lines()) + " expected=" + N(total - target);
      else if (GetSessionLine(s, 0).rfind(u"##", 0) != 0)
        d = "Line 0 after delete does not start with ##: '" + Utf16ToUtf8(GetSessionLine(s, 0)) + "'";
    }
  }
  Reactivate(tab, before);
  report("roadmap_ctrl_shift_home_delete", d.empty(), d);

  load();
  PlaceCaret(s, 50, 0);
  SelectToStartAndDelete();
  d = lines() == total - 50 ? "" : "First-half delete mismatch: got=" + N(lines()) + " expected=" + N(total - 50);
  report("roadmap_csh_delete_first_half", d.empty(), d);

  load();
  SetStreamSelection(0, LineColToSessionPos(s, 524, 0), s);
  DeleteForward();
  d = lines() == total - 524 ? "" : "Mouse drag delete mismatch: got=" + N(lines()) + " expected=" + N(total - 524);
  report("roadmap_mouse_drag_delete", d.empty(), d);

  load();
  const std::u16string kept = Text(s);
  PlaceCaret(s, 524, 0);
  SelectToStartAndDelete();
  UndoEdit();
  // The text is compared as well as the line count, since a wrong undo could still give the right
  // number of lines.
  const bool same = Text(s) == kept;
  d = lines() == total && same ? ""
                               : "Undo mismatch: restoredLines=" + N(lines()) + " origLines=" + N(total) +
                                     " textEqual=" + (same ? "1" : "0");
  report("roadmap_undo_restores_all_lines", d.empty(), d);

  load();
  SelectAllText();
  DeleteForward();
  // An empty document still has one line.
  d = lines() == 1 && DC::GetLength(s->text) == 0
          ? ""
          : "SelectAll delete mismatch: totalAfter=" + N(lines()) + " charsAfter=" + N(DC::GetLength(s->text));
  report("full_document_select_all_delete", d.empty(), d);

  load();
  DC::ReplaceRange(s->text, 0, LineColToSessionPos(s, 524, 0), u"NEW_HEADER\n");
  // Here the count is fixed: the 524 replaced lines become one header line, so 99 holds for a
  // roadmap of 622 lines (622 - 524 + 1). A fixture of another length needs another number here.
  d = lines() == 99 && GetSessionLine(s, 0) == u"NEW_HEADER"
          ? ""
          : "ReplaceRange large prefix mismatch: totalAfter=" + N(lines()) + " line0='" + Utf16ToUtf8(GetSessionLine(s, 0)) + "'";
  report("replace_range_large_prefix", d.empty(), d);
  return s;
}

void NoSessionCase(TabContext* tab, const SessionCaseReport& report) {
  EditorSession* before = SessionManager::GetActiveSession(nullptr);
  // From here the tab has no active session, and each command below must return without touching
  // one. Getting through them all is the test, so the case is reported as passed without a
  // comparison.
  if (tab) tab->activeSession = nullptr;
  DeleteBackward();
  DeleteForward();
  InsertNewline();
  HandleTypedChar('A');
  UndoEdit();
  RedoEdit();
  MoveCaretLeft(0);
  MoveCaretRight(0);
  MoveCaretUp(0);
  MoveCaretDown(0);
  MoveCaretLineStart(0);
  MoveCaretLineEnd(0);
  MoveCaretDocumentStart(0);
  MoveCaretToDocumentEnd(false);
  CopySelectionToClipboard();
  CutSelection();
  PasteFromClipboard();
  SelectAllText();
  Reactivate(tab, before);
  report("null_session_input_handlers_noop", true, "");
}

}  // namespace

void RunEditingSessionCases(const std::string& folder, const SessionCaseReport& report) {
  TabContext* tab = EnsureCheckTabContext();
  EditorSession* before = SessionManager::GetActiveSession(nullptr);
  // The elements of a braced list are evaluated from left to right, so the two cases run in this
  // order.
  EditorSession* made[] = {CtrlShiftHomeCase(folder, tab, report), RoadmapCases(tab, report)};
  NoSessionCase(tab, report);
  // The sessions the cases made go with the run; the one active before it is active again.
  Reactivate(tab, before);
  // Destroyed only after the earlier session is active again, so that the tab is not left pointing
  // at a destroyed one.
  for (EditorSession* s : made) DestroyEditorSession(s);
}

TabContext* EnsureCheckTabContext() {
  // Run before the main window (a check mode) there is no tab record yet: the checks get one of
  // their own for the rest of the run, as the window would have made.
  static TabContext ownTab;
  // An existing tab is kept. The own one is static, so the pointer stays valid after this call,
  // and later calls answer the same tab.
  if (!G_ActiveTab) G_ActiveTab = &ownTab;
  return G_ActiveTab;
}
