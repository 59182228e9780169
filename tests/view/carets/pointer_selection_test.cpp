// The mouse and the selections: click counting, the canvas press routine (triple click, Alt
// rectangles, Shift extension, the grid), drags by words and lines, the point-in-selection test,
// the keyboard rectangle, Select All, the context menu's states and the find line range.
#include "view/carets/pointer_selection.h"

#include <gtest/gtest.h>

#include "tests/view/caret_fixture.h"
#include "view/carets/canvas_pointer.h"
#include "view/carets/caret_position.h"
#include "view/find/find_scope.h"
#include "view/carets/selections.h"
#include "tabular/state/table_state.h"
#include "view/carets/session_mouse_selection.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

int64_t g_now = 0;

class PointerFixture : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    g_now = 100000;
    G_ElapsedMsClock = [] { return g_now; };
  }
  // The middle of (line, column) with top line and first column 0: gutter 60, cells 8 x 16.
  static int64_t X(int64_t column) { return 60 + column * 8 + 4; }
  static int64_t Y(int64_t line) { return line * 16 + 8; }
};

TEST_F(PointerFixture, QuickPressesCountOneTwoThreeOne) {
  EditorSession* s = Active(u"x");
  std::vector<int64_t> counts;
  for (int i = 0; i < 4; ++i) {
    counts.push_back(UpdateMultiClickCount(s, 100, 100));
    g_now += 100;
  }
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 2, 3, 1}));
  EXPECT_EQ(UpdateMultiClickCount(s, 100, 100), 2);
  EXPECT_EQ(UpdateMultiClickCount(s, 105, 100), 1);  // 5 pixels aside
  g_now += 501;
  EXPECT_EQ(UpdateMultiClickCount(s, 105, 100), 1);  // too late
  G_ViewWindowSlots.doubleClickTimeMs = [] { return int64_t(1000); };
  G_ViewWindowSlots.doubleClickDistance = [] { return int64_t(10); };
  g_now += 900;
  EXPECT_EQ(UpdateMultiClickCount(s, 112, 100), 2);  // the system's own values
  EXPECT_EQ(UpdateMultiClickCount(nullptr, 0, 0), 1);
}

TEST_F(PointerFixture, TripleClickOnTheLastLineSelectsToTheTextEnd) {
  EditorSession* s = Active(u"first\nsecond\nlast");
  for (int i = 0; i < 3; ++i) HandleEditorLeftPress(X(1), Y(2), 0, 1000);
  EXPECT_EQ(GetSelectionStart(s), 13);
  EXPECT_EQ(GetSelectionEnd(s), 17);
  EXPECT_EQ(SessionSelectionUnit(s), kSelectLines);
  EXPECT_EQ(SessionMouseOf(s).dragState, 1);
  g_now += 1000;
  for (int i = 0; i < 3; ++i) HandleEditorLeftPress(X(1), Y(1), 0, 1000);
  EXPECT_EQ(GetSelectionStart(s), 6);
  EXPECT_EQ(GetSelectionEnd(s), 13);  // with its break
}

TEST_F(PointerFixture, DraggingBackAfterADoubleClickKeepsTheWord) {
  EditorSession* s = Active(u"alpha beta gamma delta");
  ASSERT_EQ(HandleEditorLeftDoubleClick(X(13), Y(0)), 1);
  EXPECT_EQ(GetSelectionStart(s), 11);
  EXPECT_EQ(GetSelectionEnd(s), 16);
  EXPECT_EQ(HandleEditorDragMove(X(7), Y(0), 1), 1);
  EXPECT_EQ(CaretOf(s).selectionAnchor, 16);
  EXPECT_EQ(CaretOf(s).selectionActive, 6);
  EXPECT_EQ(GetCaretPos(s), 6);
  EXPECT_EQ(HandleEditorDragMove(X(20), Y(0), 1), 1);
  EXPECT_EQ(CaretOf(s).selectionAnchor, 11);
  EXPECT_EQ(CaretOf(s).selectionActive, 22);
  EXPECT_EQ(HandleEditorDragMove(X(2), Y(0), 0), 1);  // released: the drag ends, nothing moves
  EXPECT_EQ(SessionMouseOf(s).dragState, 0);
  EXPECT_EQ(CaretOf(s).selectionActive, 22);
  EXPECT_EQ(HandleEditorDragMove(X(2), Y(0), 1), 0);
}

TEST_F(PointerFixture, PressesPlaceExtendAndStartRectangles) {
  EditorSession* s = Active(u"abcdef\nabcdef\nabcdef\n");
  HandleEditorLeftPress(X(2), Y(0), 0, 1000);
  g_now += 1000;
  HandleEditorLeftPress(X(4), Y(1), kPointerShift, 1000);
  EXPECT_EQ(CaretOf(s).selectionAnchor, 2);
  EXPECT_EQ(CaretOf(s).selectionActive, 11);
  g_now += 1000;
  HandleEditorLeftPress(X(1), Y(0), kPointerAlt, 1000);
  EXPECT_EQ(RectSelectionOf(s).dragState, 1);
  EXPECT_EQ(SessionMouseOf(s).dragState, 0);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  HandleEditorDragMove(X(3), Y(2), 1);
  int64_t l0, l1, c0, c1;
  GetRectSelectionBounds(&l0, &l1, &c0, &c1, s);
  EXPECT_EQ((std::vector<int64_t>{l0, l1, c0, c1}), (std::vector<int64_t>{0, 2, 1, 3}));
  EXPECT_EQ(HasRectSelection(s), 1);
  EndEditorDrags();
  EXPECT_EQ(RectSelectionOf(s).dragState, 0);
  // The rectangle's last column is inside, the row past its last line is not.
  EXPECT_EQ(IsPointInsideSelection(s, X(3), Y(2)), 1);
  EXPECT_EQ(IsPointInsideSelection(s, X(4), Y(2)), 0);
  EXPECT_EQ(IsPointInsideSelection(s, X(2), Y(3)), 0);
  g_now += 1000;
  HandleEditorLeftPress(X(0), Y(2), 0, 1000);  // a plain press ends the rectangle
  EXPECT_EQ(RectSelectionOf(s).shown, 0);
  // Left of the gutter: the first visible column.
  PlaceCaretAtPoint(10, Y(1), 0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
}

TEST_F(PointerFixture, TheSelectionEndIsOutsideTheSelection) {
  EditorSession* s = Active(u"0123456789");
  SetStreamSelection(2, 5, s);
  EXPECT_EQ(IsPointInsideSelection(s, X(2), Y(0)), 1);
  EXPECT_EQ(IsPointInsideSelection(s, X(4), Y(0)), 1);
  EXPECT_EQ(IsPointInsideSelection(s, X(5), Y(0)), 0);
  ClearSelectionAtCaret(s);
  EXPECT_EQ(IsPointInsideSelection(s, X(3), Y(0)), 0);
}

TEST_F(PointerFixture, TheGridTakesPressesAsCells) {
  EditorSession* s = Active(u"a,b\n1,2\n3,4\n");
  TableModeOf(s).CsvTableMode = 1;
  G_ViewTabularSlots.hitTestCsvColumn = [](EditorSession*, int64_t x) { return (x - 60) / 144; };
  G_ViewTabularSlots.visibleCsvColumnCount = [](EditorSession*) { return int64_t(2); };
  HandleEditorLeftPress(60 + 150, Y(2), 0, 1000);
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 2);
  EXPECT_EQ(TableModeOf(s).CsvCursorColumn, 1);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(SessionMouseOf(s).dragState, 1);
  g_now += 1000;
  HandleEditorLeftPress(60 + 10, Y(0), 0, 1000);  // the header band: no drag selection
  EXPECT_EQ(TableModeOf(s).CsvCursorRow, 0);
  EXPECT_EQ(SessionMouseOf(s).dragState, 0);
  EXPECT_EQ(IsPointInsideSelection(s, 60 + 10, Y(0)), 0);
  EXPECT_EQ(HandleEditorLeftDoubleClick(X(1), Y(1)), 0);  // the cell editor's, not a word
}

TEST_F(CaretFixture, AltShiftArrowsGrowTheRectangle) {
  EditorSession* s = Active(u"abc\ndef\ngh");
  Caret(s, 0, 3);
  EXPECT_EQ(ExtendRectSelectionByKey(0x27), 1);  // Right at a line end: the next line's column 0
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  EXPECT_EQ(RectSelectionOf(s).shown, 1);
  Caret(s, 2, 2);
  ExtendRectSelectionByKey(0x27);  // the last line's end: it stays
  EXPECT_EQ(CaretOf(s).caretColumn, 2);
  RectSelectionOf(s).shown = 0;
  SetStreamSelection(0, 2, s);
  EXPECT_EQ(ExtendRectSelectionByKey(0x21), 0);  // Page Up is not taken ...
  EXPECT_EQ(RectSelectionOf(s).anchorLine, 2);              // ... but the rectangle started at the caret
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  SetRectSelectionColumn(-3, s);
  EXPECT_EQ(RectSelectionOf(s).anchorColumn, 0);
  EXPECT_EQ(RectSelectionOf(s).shown, 0);  // both corners on one line
}

TEST_F(CaretFixture, SelectAllAndTheContextMenu) {
  EditorSession* s = Active(u"");
  SelectAllText();
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  EditorSession* t = Active(u"some text");
  t->text.undoList.clear();
  SelectAllText();
  EXPECT_EQ(GetSelectionEnd(t), 9);
  EXPECT_EQ(GetCaretPos(t), 9);
  ContextMenuItemStates states;
  G_ViewWindowSlots.clipboardHasText = [] { return 1; };
  GetContextMenuItemStates(t, &states);
  EXPECT_TRUE(states.cut && states.copy && states.paste && states.remove && states.selectAll);
  t->source.readOnly = 1;
  GetContextMenuItemStates(t, &states);
  EXPECT_EQ((std::vector<int>{states.undo, states.redo, states.cut, states.copy, states.paste, states.remove,
                              states.selectAll}),
            (std::vector<int>{0, 0, 0, 1, 0, 0, 1}));
}

TEST_F(CaretFixture, TheFindLineRangeCoversWholeLines) {
  std::u16string text;
  for (int i = 0; i < 10; ++i) text += u"line" + std::u16string(1, char16_t(u'0' + i)) + u"\n";
  text.pop_back();
  EditorSession* s = Active(text);
  G_FindLineRangeFirst = 5;
  G_FindLineRangeLast = 3;
  int64_t start = 0, end = 0;
  ASSERT_EQ(GetFindScopeTextRange(s, &start, &end), 1);
  EXPECT_EQ(start, 12);  // line 3 (1-based)
  EXPECT_EQ(end, 30);    // after line 5's break
  G_FindLineRangeFirst = 8;
  G_FindLineRangeLast = 20;
  GetFindScopeTextRange(s, &start, &end);
  EXPECT_EQ(start, 42);
  EXPECT_EQ(end, 59);  // the text end
  EXPECT_EQ(GetFindScopeTextRange(nullptr, &start, &end), 0);
  EXPECT_EQ(start, 0);
  G_FindScope = kFindInSelection;
  EXPECT_EQ(GetEffectiveFindScope(s), kFindInDocument);
  G_FindScope = kFindInAllTabs;
  EXPECT_EQ(GetEffectiveFindScope(s), kFindInAllTabs);
  s->source.readOnly = 1;
  EXPECT_EQ(GetEffectiveFindScope(s), kFindInDocument);
}

}  // namespace
