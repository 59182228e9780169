// The scrolled-viewport check; see scrolled_viewport_check.h.
#include "selfcheck/view/scrolled_viewport_check.h"

#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "view/editing/edit_queue.h"
#include "view/state/view_metrics.h"
#include "view/ui/editor_canvas.h"
#include "selfcheck/common/check_text.h"
#include "selfcheck/core/editing_session_cases.h"
#include "shell/startup/session_registry.h"
#include "view/paint/canvas_rows.h"
#include "view/editing/caret_editing.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/editing/session_change_pass.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"
#include "view/paint/session_viewport.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace DC = Document_Core;

namespace {

constexpr int64_t kRows = 30;

using CheckText::N;

std::u16string FixtureText() {
  std::u16string text;
  for (int i = 1; i <= 60; ++i) {
    std::string line = "Line " + std::string(i < 10 ? "0" : "") + N(i) + ": initial_content_line_" + N(i);
    if (i > 1) text += u'\n';
    for (const char c : line) text += char16_t(c);
  }
  return text;
}

struct ScreenCheck {
  EditorSession* s = nullptr;
  std::vector<int64_t> model = std::vector<int64_t>(37, -1);
  std::string failures;
  bool allPassed = true;

  int64_t Shown(int64_t row) const {
    const int64_t line = PaneStateOf(s).TopLineValue + row;
    return line < GetSessionViewLineCount(s) ? line : -1;
  }
  void Fill() {
    for (int64_t r = 0; r < kRows; ++r) model[size_t(r)] = PaneStateOf(s).TopLineValue + r;
  }
  void Prepare(int64_t top) {
    ResetSessionToNewDocument(s);
    InsertTextAtCaret(s, FixtureText());
    PaneStateOf(s).TopLineValue = top;
    InvalidateVisibleRows(s);
    Fill();
  }
  void ApplyRepaint() {
    // The rows the canvas moved with the view show what the rows so many below showed (-2: a
    // row the move uncovered, stale until painted).
    const int64_t moved = G_LastPaintMovedRows;
    if (moved != 0) {
      std::vector<int64_t> shifted(model.size(), -2);
      for (int64_t r = 0; r < kRows; ++r)
        if (r + moved >= 0 && r + moved < kRows) shifted[size_t(r)] = model[size_t(r + moved)];
      model = shifted;
    }
    for (int64_t line = G_LastPaintFirstLine; line >= 0 && line <= G_LastPaintLastLine; ++line) {
      const int64_t r = line - PaneStateOf(s).TopLineValue;
      if (r >= 0 && r < kRows) model[size_t(r)] = line < GetSessionViewLineCount(s) ? line : -1;
    }
  }
  void Compare(int k, const char* label) {
    for (int64_t r = 0; r < kRows; ++r) {
      if (model[size_t(r)] == Shown(r)) continue;
      Fail("Subcase " + N(k) + " (" + label + ") failed at screen row " + N(r) + ": act=" + N(model[size_t(r)]) +
           " exp=" + N(Shown(r)));
      return;
    }
  }
  void Fail(const std::string& line) {
    failures += line + "\r\n";
    allPassed = false;
  }
  void Caret(int64_t line, int64_t column) {
    CaretOf(s).caretLine = line;
    CaretOf(s).caretColumn = column;
    ClearSelectionAtCaret(s);
  }
};

void RunSubcases(ScreenCheck& c) {
  EditorSession* s = c.s;
  const std::u16string paste = u"\nP1\nP2\nP3\nP4\nP5";

  c.Prepare(30);
  SetStreamSelection(DC::GetLineStart(s->text, 59), DC::GetLength(s->text), s);
  CaretOf(s).caretLine = 59;
  CaretOf(s).caretColumn = 0;
  DeleteSelectedText(s);
  RedrawEditorCanvas();
  InsertNewline();
  RedrawEditorCanvas();
  c.ApplyRepaint();
  c.Compare(1, "Enter at bottom");

  c.Prepare(30);
  c.Caret(59, GetSessionLineLength(s, 59));
  InsertTextAtCaret(s, paste);
  RedrawEditorCanvas();
  c.ApplyRepaint();
  c.Compare(2, "MultiPaste");

  c.Prepare(10);
  c.Caret(15, 5);
  SessionViewportOf(s).firstDirtyRow = SessionViewportOf(s).lastDirtyRow = -1;
  InsertTextAtCaret(s, u"X");
  if (SessionViewportOf(s).firstDirtyRow != 15 || SessionViewportOf(s).lastDirtyRow != 15) {
    c.Fail("Subcase 3 partial repaint dirty range expected 15..15, got " + N(SessionViewportOf(s).firstDirtyRow) + ".." +
           N(SessionViewportOf(s).lastDirtyRow));
  } else {
    RedrawEditorCanvas();
    c.ApplyRepaint();
    c.Compare(3, "TypeChar");
  }

  c.Prepare(30);
  c.Caret(30, 0);
  DeleteBackward();
  TryApplyPendingSessionResults(s);
  c.ApplyRepaint();
  c.Compare(4, "TopBackspaceJoin");

  c.Prepare(30);
  c.Caret(59, 10);
  InsertTextAtCaret(s, paste);
  RedrawEditorCanvas();
  c.Fill();
  UndoEdit();
  c.ApplyRepaint();
  c.Compare(5, "UndoJump");

  c.Prepare(20);
  PaneStateOf(s).splitMode = 2;
  RedrawEditorCanvas();
  PaneStateOf(s).splitMode = 0;
  PaneStateOf(s).TopLineValue = 25;
  InvalidateEditedRows(s, 25, 0);
  RedrawEditorCanvas();
  if (G_LastPaintFirstLine != 25 || G_LastPaintLastLine != kRows + 24)
    c.Fail("Subcase 6 (SplitModeSafety) expected full widened flush [25.." + N(kRows + 24) + "], got [" +
           N(G_LastPaintFirstLine) + ".." + N(G_LastPaintLastLine) + "]");
}

}  // namespace

int64_t CheckScrolledViewportIntegrity(std::string* failures) {
  const int64_t rowsBefore = G_VisibleRows, wrapBefore = G_WordWrapMode;
  G_WordWrapMode = 0;
  ScreenCheck c;
  const int opened = OpenHiddenEditorCanvasWindow(u"Scrolled Viewport Integrity");
  if (opened < 0) c.Fail("no editor canvas");
  TabContext* tab = EnsureCheckTabContext();
  c.s = opened < 0 ? nullptr : SessionManager::NewSession(tab);
  if (opened >= 0 && !c.s) c.Fail("no session could be made");
  if (c.s) {
    SessionManager::ActivateSession(tab, c.s);
    G_VisibleRows = kRows;
    RunSubcases(c);
  }
  if (opened == 1) CloseHiddenEditorCanvasWindow();
  G_VisibleRows = rowsBefore;
  G_WordWrapMode = wrapBefore;
  if (failures) *failures = c.failures;
  return c.allPassed ? 1 : 0;
}
