// The tab section of the core editing suite: tab expansion and column mapping, a tab typed at
// the caret, dedent in tab and space mode, word wrap over a tab and the indent-guide columns
// (the painter's own helper), on the private session U; then the closing sub-checks.
#include <memory>

#include "core/buffer/piece_table.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "search/editor/lines/line_operations.h"
#include "selfcheck/core/suite/core_suite.h"
#include "selfcheck/core/suite/core_suite_sections.h"
#include "selfcheck/text/url_parse_cases.h"
#include "selfcheck/view/markdown_ui_smoke.h"
#include "view/carets/selections.h"
#include "view/editing/typing_edits.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/word_wrap.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/state/caret_state.h"

namespace DC = Document_Core;

namespace {

// Checks tab handling from the pure column functions up to edits, wrapping and indent guides in a
// private session. SetUp loads a text and puts the caret at its start before an edit is made.
// Several cases change global view settings: wrapping and guides restore their own, while the tab
// size and the spaces mode set by Dedent are restored by RunTabCases. The closing sub-checks are
// independent of that session.
std::string U8(const std::u16string& text) { return Utf16ToUtf8(text); }
std::string Line(EditorSession* s, int64_t line) { return U8(DC::GetLineText(s->text, line)); }

void SetUp(EditorSession* u, const std::u16string& text) {
  DC::SetText(u->text, text, std::string(), 1);
  CaretOf(u).caretLine = 0;
  CaretOf(u).caretColumn = 0;
}

void Expansion(CoreSuiteRun& r) {
  const std::u16string l = u"a\tb\tc";
  // A tab runs to the next multiple of the tab size, so its width depends on where it starts:
  // after "abc" it is one space, after "abcd" a full four.
  static const struct { const char16_t* text; int64_t tab; const char16_t* want; const char* label; } cases[] = {
      {u"a\tb\tc", 4, u"a   b   c", "ExpandTabsInLine(4)"},
      {u"abc\td", 4, u"abc d", "ExpandTabsInLine(abc\\td, 4)"},
      {u"abcd\te", 4, u"abcd    e", "ExpandTabsInLine(abcd\\te, 4)"},
      {u"a\tb\tc", 2, u"a b c", "ExpandTabsInLine(2)"},
  };
  for (const auto& c : cases) {
    const std::u16string got = ExpandTabsInLine(c.text, c.tab);
    if (got != c.want) r.Fail(std::string("TabExpansion test: ") + c.label + " failed: '" + U8(got) + "'");
  }
  bool toVisual = true, toBuffer = true;
  // Visual columns of "a\tb\tc" at tab size 4: the first tab starts at 1 and ends before 4, the
  // second starts at 5 and ends before 8. The sixth entry, 9, is the position after the last
  // character.
  const int64_t visual[] = {0, 1, 4, 5, 8, 9};
  for (int64_t c = 0; c < 6; ++c) {
    toVisual = toVisual && BufferColToVisualCol(l, c, 4) == visual[c];
    toBuffer = toBuffer && VisualColToBufferCol(l, visual[c], 4) == c;
  }
  r.Check(toVisual, "TabExpansion test: BufferColToVisualCol mapping failed");
  r.Check(toBuffer, "TabExpansion test: VisualColToBufferCol mapping failed");
  // Visual columns 2 and 3 fall inside the first tab and snap forward to buffer column 2, the "b"
  // after it; only column 1 maps to the tab itself.
  r.Check(VisualColToBufferCol(l, 2, 4) == 2 && VisualColToBufferCol(l, 3, 4) == 2,
          "TabExpansion test: VisualColToBufferCol inside tab snap failed");
}

void TabAtCaret(CoreSuiteRun& r, EditorSession* u) {
  SetUp(u, u"");
  InsertTextAtCaret(u, u"x");
  // Puts the caret back in front of the "x", so that the tab lands before it and the text becomes
  // "\tx".
  CaretOf(u).caretColumn = 0;
  InsertTextAtCaret(u, u"\t");
  const std::u16string l = DC::GetLineText(u->text, 0);
  const std::u16string e = ExpandTabsInLine(l, 4);
  if (l != u"\tx")
    r.Fail("TabDiagnostic test: expected '\\tx', got '" + U8(l) + "' (len=" + std::to_string(l.size()) + ")");
  if (e != u"    x") r.Fail("TabDiagnostic test: expanded expected '    x', got '" + U8(e) + "'");
  // The caret should stand after the tab, at buffer column 1, which is visual column 4.
  const int64_t visual = BufferColToVisualCol(l, CaretOf(u).caretColumn, 4);
  if (visual != 4) r.Fail("TabDiagnostic test: Caret visual position expected 4, got " + std::to_string(visual));
  SetUp(u, u"y");
  InsertTextAtCaret(u, u"    ");
  if (Line(u, 0) != "    y") r.Fail("TabDiagnostic test (Spaces): expected '    y', got '" + Line(u, 0) + "'");
}

void Dedent(CoreSuiteRun& r, EditorSession* u) {
  G_TabSize = 4;
  G_UseSpacesForTabs = 0;
  SetUp(u, u"\t\tx");
  // Removes one level only, so one of the two tabs has to stay.
  DedentSelection(u);
  if (Line(u, 0) != "\tx") r.Fail("Dedent test (Tabs mode): expected '\\tx', got '" + Line(u, 0) + "'");
  G_UseSpacesForTabs = 1;
  SetUp(u, u"    x");
  DedentSelection(u);
  if (Line(u, 0) != "x") r.Fail("Dedent test (Spaces mode): expected 'x', got '" + Line(u, 0) + "'");
  // With nothing to remove, the text must stay as it is and the caret column must not drop below
  // 0.
  SetUp(u, u"x");
  DedentSelection(u);
  if (Line(u, 0) != "x" || CaretOf(u).caretColumn != 0)
    r.Fail("Dedent test (No-op): expected 'x' with CaretCol 0, got '" + Line(u, 0) + "'");
  G_UseSpacesForTabs = 0;
  SetUp(u, u"\tLine 1\n    Line 2\nLine 3");
  SetStreamSelection(0, DC::GetLength(u->text), u);
  DedentSelection(u);
  if (Line(u, 0) != "Line 1" || Line(u, 1) != "Line 2" || Line(u, 2) != "Line 3")
    r.Fail("Dedent test (Multi-line): expected 'Line 1/Line 2/Line 3', got '" + Line(u, 0) + "/" + Line(u, 1) + "/" +
           Line(u, 2) + "'");
  // A single undo has to restore both changed lines, so the dedent of a selection must be one
  // step.
  DC::Undo(u->text);
  r.Check(Line(u, 0) == "\tLine 1" && Line(u, 1) == "    Line 2", "Dedent test (Undo): failed to restore original lines");
}

void WrapWithTab(CoreSuiteRun& r, EditorSession* u) {
  SetUp(u, u"\tx");
  const int64_t wrapBefore = G_WordWrapMode;
  G_WordWrapMode = 1;
  GetLineWrapSegments(u, 0, 10, 0);
  int64_t line = 0, start = 0, length = 0, continuation = 0;
  // The length is expected in visual columns: the tab takes 4 and the "x" 1, so at least 5, though
  // the line has only two characters. This relies on the tab size of 4 that Dedent left in
  // G_TabSize.
  if (!GetVisualRowInfo(u, 0, &line, &start, &length, &continuation, 0))
    r.Fail("WordWrap + Tab test: GetVisualRowInfo returned #False");
  else if (length < 5)
    r.Fail("WordWrap + Tab test: expected visual segLen >= 5 for '\\tx', got " + std::to_string(length));
  G_WordWrapMode = wrapBefore;
}

void IndentGuides(CoreSuiteRun& r, EditorSession* u) {
  const int64_t shownBefore = G_ShowIndentGuides;
  G_ShowIndentGuides = 1;
  SetUp(u, u"\t\tcode");
  const std::vector<int64_t> columns = IndentGuideColumns(DC::GetLineText(u->text, 0), 4);
  // Two tabs of width 4 give guides at columns 0 and 4. The size is checked first because the
  // entries are then read by index.
  if (columns.size() != 2) r.Fail("Indent Guides test: expected 2 levels, got " + std::to_string(columns.size()));
  else r.Check(columns[0] == 0 && columns[1] == 4, "Indent Guides test: invalid column offsets");
  G_ShowIndentGuides = shownBefore;
}

}  // namespace

void RunTabCases(CoreSuiteRun& r) {
  Expansion(r);
  auto session = std::make_unique<EditorSession>();  // U: private, never in the session list
  EditorSession* u = session.get();
  ResetEditorSession(u);
  // Read before the first case that changes them. The restore must wait until after WrapWithTab,
  // which still needs the tab size set by Dedent.
  const int64_t tabBefore = G_TabSize, spacesBefore = G_UseSpacesForTabs;
  TabAtCaret(r, u);
  Dedent(r, u);
  WrapWithTab(r, u);
  IndentGuides(r, u);
  G_TabSize = tabBefore;
  G_UseSpacesForTabs = spacesBefore;
  DC::Free(u->text);
  ResetEditorSession(u);
}

// Both sub-checks report through a text instead of r.Check, so a failure is carried over by hand
// into allPassed and failures. The second one runs even when the first has failed.
void RunClosingSubChecks(CoreSuiteRun& r) {
  std::string text;
  if (!CheckMarkdownUiSmoke(&text)) {
    r.allPassed = 0;
    r.failures += text;
  }
  // Emptied so that a failure of the second check does not append the first one's text again.
  text.clear();
  if (!RunHttpUrlParseCases(&text)) {
    r.allPassed = 0;
    r.failures += text;
  }
}
