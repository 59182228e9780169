// Caret motion: the frame every move runs (selection extension, collapse, repaint of just the
// caret rows), word motion, vertical moves without a preferred column, word wrap's row ends, the
// line filter, the CSV grid's cell cursor and a mapped file's CR LF breaks.
#include "view/carets/caret_motion.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/document/large/large_file_buffer.h"
#include "tests/support/test_env.h"
#include "tests/view/caret_fixture.h"
#include "view/carets/caret_position.h"
#include "view/carets/caret_visibility.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/carets/word_motion.h"
#include "tabular/state/table_state.h"
#include "view/paint/session_viewport.h"
#include "search/state/line_filter_state.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::CaretFixture;

TEST(WordMotion, ClassesAndWordStarts) {
  EXPECT_EQ(GetWordCharClass(u'\t'), 0);
  EXPECT_EQ(GetWordCharClass(u'_'), 1);
  EXPECT_EQ(GetWordCharClass(char16_t(233)), 1);  // é joins identifier runs
  EXPECT_EQ(GetWordCharClass(u'='), 2);
  EXPECT_EQ(GetCharClassAt(u"ab", -1), 0);
  EXPECT_EQ(GetCharClassAt(u"ab", 2), 0);
  EXPECT_EQ(FindPrevWordStart(u"foo bar", 4), 0);
  EXPECT_EQ(FindPrevWordStart(u"foo bar", 7), 4);
  EXPECT_EQ(FindPrevWordStart(u"  x", 2), 0);
  EXPECT_EQ(FindNextWordStart(u"foo.bar", 0), 3);
  EXPECT_EQ(FindNextWordStart(u"foo  bar", 0), 5);
  EXPECT_EQ(FindNextWordStart(u"foo", -5), -1);
}

TEST_F(CaretFixture, ShiftLeftStartsASelectionAndLeftCollapsesIt) {
  EditorSession* s = Active(u"0123456789");
  Caret(s, 0, 5);
  MoveCaretLeft(1);
  EXPECT_EQ(CaretOf(s).selectionAnchor, 5);
  EXPECT_EQ(CaretOf(s).selectionActive, 4);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 1);
  MoveCaretLeft(0);  // one left of the caret itself, the selection gone
  EXPECT_EQ(CaretOf(s).caretColumn, 3);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  Caret(s, 0, 0);
  ClearSelectionAtCaret(s);
  MoveCaretLeft(1);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  EXPECT_EQ(CaretOf(s).selectionAnchor, 0);
  Caret(s, 0, 10);
  MoveCaretRight(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 10);
}

TEST_F(CaretFixture, VerticalMovesKeepNoPreferredColumn) {
  EditorSession* s = Active(u"0123456789ab\nabc\n0123456789ab\n");
  Caret(s, 0, 10);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 3);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 3);
  MoveCaretDown(0);
  MoveCaretDown(0);  // the last view line stops it
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  MoveCaretUp(0);
  Caret(s, 0, 4);
  MoveCaretUp(1);  // line 0: no move, and no selection from nothing
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  G_VisibleRows = 2;
  MoveCaretPageDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  MoveCaretPageDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  MoveCaretPageUp(0);
  MoveCaretPageUp(0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
}

TEST_F(CaretFixture, WordMovesCrossLineEnds) {
  EditorSession* s = Active(u"l0\nl1\nl2\nl3\nfour x\nfive\nsix");
  Caret(s, 5, 0);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(s).caretLine, 4);
  EXPECT_EQ(CaretOf(s).caretColumn, 6);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 5);
  Caret(s, 4, 6);
  MoveCaretWordRight(0);  // the end of a line that is not the last
  EXPECT_EQ(CaretOf(s).caretLine, 5);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  Caret(s, 6, 1);
  MoveCaretWordRight(0);  // the last line: its end
  EXPECT_EQ(CaretOf(s).caretLine, 6);
  EXPECT_EQ(CaretOf(s).caretColumn, 3);
  Caret(s, 0, 0);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
}

TEST_F(CaretFixture, HomeAndEndUnderWrapStopAtTheRowEnds) {
  EditorSession* s = Active(u"hello world foo\nnext");
  Wrap(1, 10);
  Caret(s, 0, 8);  // in "world", the second row (starts at 6)
  MoveCaretLineStart(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 6);
  MoveCaretLineEnd(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 15);
  Caret(s, 0, 2);
  MoveCaretLineEnd(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 5);  // the first row ends before the second row starts
  Wrap(0, 120);
  MoveCaretLineEnd(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 15);
  MoveCaretLineStart(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
}

TEST_F(CaretFixture, DownUnderWrapGoesByDisplayRows) {
  EditorSession* s = Active(u"hello world foo\nnext");
  Wrap(1, 10);
  Caret(s, 0, 1);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).caretColumn, 7);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 1);
}

TEST_F(CaretFixture, ACaretStepRepaintsOnlyTheRowsItChanged) {
  EditorSession* s = Active(u"a\nb\nc\nd\ne\nf\n");
  int refreshes = 0, redraws = 0;
  G_SessionHooks.refreshActiveEditor = [&] { ++refreshes; };
  G_ViewWindowSlots.redrawEditorCanvas = [&] { ++redraws; };
  Caret(s, 2, 0);
  NoDirtyRows(s);
  MoveCaretDown(0);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 2);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 3);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(redraws, 1);
  // Extending by a line repaints the lines of the old and new selections.
  NoDirtyRows(s);
  MoveCaretDown(1);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 3);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 4);
  // Growing it again repaints the lines from its old end to its new end only.
  NoDirtyRows(s);
  MoveCaretDown(1);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 4);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 5);
  // A scroll marks the lines the move changed (here the dropped selection's and the caret's) and
  // leaves the rows it uncovered to the canvas, which moves what it painted with the view.
  NoDirtyRows(s);
  G_VisibleRows = 2;
  MoveCaretDown(0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 5);
  EXPECT_EQ(SessionViewportOf(s).firstDirtyRow, 3);
  EXPECT_EQ(SessionViewportOf(s).lastDirtyRow, 6);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(redraws, 4);
}

TEST_F(CaretFixture, EnsureCaretVisibleScrollsJustEnough) {
  EditorSession* s = Active(u"0123456789012345678901234567890123456789\n\tx");
  Canvas(60 + 2 + 80);  // a text area of 10 columns
  G_SessionHooks.textAreaWidthPx = [](EditorSession* session, int64_t pane) {
    return GetEditorTextAreaWidthPx(session, pane, 0.0f);
  };
  Caret(s, 0, 25);
  EnsureCaretVisible(s);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 16);  // the caret on the last visible column
  Caret(s, 0, 3);
  EnsureCaretVisible(s);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 3);
  Caret(s, 1, 1);  // after a tab: visual column 4
  EnsureCaretVisible(s);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 3);
  Caret(s, 1, 2);
  PaneStateOf(s).firstColumnPane0 = 40;
  EnsureCaretVisible(s);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 5);
  Wrap(1, 10);
  PaneStateOf(s).firstColumnPane0 = 7;
  EnsureCaretVisible(s);
  EXPECT_EQ(PaneStateOf(s).firstColumnPane0, 0);
}

TEST_F(CaretFixture, TheLineFilterIsSkipped) {
  EditorSession* s = Active(u"a\nb\nc\nd\n");
  SessionLineFilter& f = LineFilterOf(s);
  f.filterAsYouType = 1;
  f.filterText.assign(1, u'x');
  f.lineMap = {0, -1, -1, 1, -1};
  f.viewToDocument = {0, 3};
  f.visibleCount = 2;
  Caret(s, 0, 0);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  MoveCaretDown(0);  // nothing shown below: back to the nearest shown line
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  MoveCaretUp(0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  SetSessionCaretFromPos(3, s);  // line 1 is hidden: forward to line 3
  EXPECT_EQ(CaretOf(s).caretLine, 3);
}

TEST_F(CaretFixture, TheGridTakesArrowKeysAsCellMoves) {
  EditorSession* s = Active(u"a,b,c\n1,2,3\n4,5,6\n");
  TableModeOf(s).CsvTableMode = 1;
  TableModeOf(s).CsvGridView = 1;
  G_ViewTabularSlots.visibleCsvColumnCount = [](EditorSession*) { return int64_t(3); };
  MoveCaretRight(0);
  MoveCaretRight(0);
  MoveCaretRight(0);  // the last column keeps it
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 2);
  MoveCaretDown(1);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 1);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(TableModeOf(s).CsvAnchorRow, 0);  // extending keeps the anchor cell
  EXPECT_EQ(TableModeOf(s).CsvAnchorColumn, 2);
  MoveCaretLeft(0);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 1);
  EXPECT_EQ(TableModeOf(s).CsvAnchorRow, 1);
}

// A mapped file's positions count its bytes: Right at a CR LF line end still reaches the next
// line, and Left comes back.
TEST_F(CaretFixture, MappedCrLfLineEndsAreCrossed) {
  const std::string path = QuorvexTest::TestDir() + "/crlf.txt";
  std::ofstream(path, std::ios::binary) << "ab\r\ncd\r\nef";
  EditorSession* s = Active(u"");
  s->largeFile.largeFileMode = 1;
  ASSERT_EQ(LargeFile_Buffer::Open(s->largeIndex, path), 1);
  Caret(s, 0, 2);
  MoveCaretRight(0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  MoveCaretLeft(0);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).caretColumn, 2);
  MoveCaretDocumentStart(0);
  EXPECT_EQ(GetCaretPos(s), 0);
  LargeFile_Buffer::Close(s->largeIndex);
  s->largeFile.largeFileMode = 0;
}

TEST_F(CaretFixture, PaneMetrics) {
  EditorSession* s = Active(u"x");
  EXPECT_EQ(GetLineNumberGutterWidth(s), 41);
  EXPECT_EQ(GetLineNumberGutterWidth(nullptr), 60);
  std::u16string many;
  for (int i = 1; i < 12345; ++i) many += u"\n";
  EditorSession* t = Active(many);
  EXPECT_EQ(GetLineNumberGutterWidth(t), 59);
  EXPECT_EQ(ComputeVisibleRows(100, 16, 1.5f), 9);
  EXPECT_EQ(ComputeVisibleRows(0, 16, 1.0f), 1);
  EXPECT_EQ(GetPaneCanvasGadget(t, 0), 23);
  EXPECT_EQ(GetPaneCanvasGadget(t, 1), 23);
  PaneStateOf(t).splitMode = 2;
  EXPECT_EQ(GetPaneCanvasGadget(t, 1), 24);
}

}  // namespace
