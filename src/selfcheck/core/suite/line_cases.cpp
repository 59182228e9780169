// The line-operation section of the core editing suite on the private session G (left by the
// go-to-line case with "Line 1" .. "Line 5"): change case, trimming, duplicate lines, bookmarks.
#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "search/editor/lines/line_operations.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "core/text/text_utf.h"
#include "view/carets/selections.h"
#include "view/editing/caret_editing.h"
#include "view/open/session_utilities.h"
#include "search/state/find_marks_state.h"
#include "view/state/caret_state.h"

namespace DC = Document_Core;

namespace {

std::string Line(EditorSession* s, int64_t line) { return Utf16ToUtf8(DC::GetLineText(s->text, line)); }

void ReplaceWhole(EditorSession* s, const std::u16string& text) {
  DC::ReplaceRange(s->text, 0, DC::GetLength(s->text), text);
}

void ChangeCaseCases(CoreSuiteRun& r, EditorSession* g) {
  static const struct { int mode; const char* want; const char* label; } cases[] = {
      {1, "LINE 1", "UPPERCASE"}, {2, "line 1", "lowercase"}, {3, "Line 1", "Title Case"}};
  for (const auto& c : cases) {
    SetStreamSelection(0, 6, g);
    ChangeCase(g, c.mode);
    if (Line(g, 0) != c.want) r.Fail(std::string("ChangeCase test: ") + c.label + " failed (" + Line(g, 0) + ")");
  }
  // An empty selection must make ChangeCase return 0.
  SetStreamSelection(0, 0, g);
  r.Check(ChangeCase(g, 1) == 0, "ChangeCase test: no selection should return #False");
}

void TrimAndDuplicates(CoreSuiteRun& r, EditorSession* g) {
  ReplaceWhole(g, u"A   \nB\t\t\n\nC  \n");
  TrimTrailingWhitespace(g, 0);
  r.Check(Line(g, 0) == "A" && Line(g, 1) == "B" && Line(g, 2).empty() && Line(g, 3) == "C",
          "TrimTrailingWhitespace test: entire document trim failed");
  // The first occurrence of a line stays and the order is kept: rows 2 and 4 repeat rows 0 and 1,
  // so six lines become four.
  ReplaceWhole(g, u"Alpha\nBeta\nAlpha\nGamma\nBeta\nDelta");
  r.procs.removeDuplicateLines(g);
  const int64_t count = GetSessionLineCount(g);
  if (count != 4 || Line(g, 0) != "Alpha" || Line(g, 1) != "Beta" || Line(g, 2) != "Gamma" || Line(g, 3) != "Delta")
    r.Fail("RemoveDuplicateLines test: dedup failed (lines=" + std::to_string(count) + ")");
}

void Bookmarks(CoreSuiteRun& r, EditorSession* g) {
  // A reference to the session's own map, so the toggles and the final clear can be checked
  // through it.
  std::map<int64_t, int64_t>& marks = FindMarksOf(g).bookmarks;
  marks.clear();
  CaretOf(g).caretLine = 1;
  ToggleBookmarkAtCaret(g);
  r.Check(marks.count(1) == 1, "Bookmarks test: toggle row 1 on failed");
  CaretOf(g).caretLine = 3;
  ToggleBookmarkAtCaret(g);
  r.Check(marks.count(3) == 1, "Bookmarks test: toggle row 3 on failed");
  // Row 0 has no bookmark. The moves build on each other: 0 to 1, 1 to 3, past the last one back
  // to 1, then backwards from 1 round to 3. Changing one entry changes what the later ones must
  // expect.
  CaretOf(g).caretLine = 0;
  static const struct { int next; int64_t want; const char* label; } moves[] = {
      {1, 1, "Bookmark_Next to 1"}, {1, 3, "Bookmark_Next to 3"},
      {1, 1, "Bookmark_Next wrap around"}, {0, 3, "Bookmark_Prev wrap around"}};
  for (const auto& m : moves) {
    if (m.next) GotoNextBookmark(g);
    else GotoPreviousBookmark(g);
    if (CaretOf(g).caretLine != m.want)
      r.Fail(std::string("Bookmarks test: ") + m.label + " failed (" + std::to_string(CaretOf(g).caretLine) + ")");
  }
  ClearAllBookmarks(g);
  r.Check(marks.empty(), "Bookmarks test: Bookmark_ClearAll failed");
}

}  // namespace

void RunLineCases(CoreSuiteRun& r) {
  EditorSession* g = r.lines.get();
  if (!g) return r.Fail("Line operation cases: the go-to-line session is missing.");
  ChangeCaseCases(r, g);
  TrimAndDuplicates(r, g);
  Bookmarks(r, g);
}
