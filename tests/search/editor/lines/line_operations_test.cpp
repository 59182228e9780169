// The line and selection commands on a session: what they write, the undo steps they leave, the
// lines a selection covers, the refusals of the edit guard, the bookmark and line jumps, and the
// column paste and rectangular copy.
#include <gtest/gtest.h>

#include "core/buffer/clipboard_slot.h"
#include "core/text/text_utf.h"
#include "search/editor/lines/column_block.h"
#include "search/editor/lines/line_operations.h"
#include "tests/search/editor/find_fixture.h"
#include "view/carets/selections.h"
#include "tabular/state/table_state.h"
#include "search/state/find_marks_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using namespace FindTest;

// Runs each line command on a session opened from literal text, then checks the resulting text,
// the caret or rectangle state and, for many edits, what Undo brings back. Tests place the caret
// or rectangle by writing the session's state directly, so no mouse or key handling takes part.
// Lines and columns are 0-based in these helpers, while line numbers in the tests' remarks are
// 1-based. The clipboard is a hook that records into the fixture, and the tab width is a global;
// both are set before and put back after each test.
class LineOps : public FindFixture {
 protected:
  void SetUp() override {
    FindFixture::SetUp();
    G_TabSize = 4;
    Document_Core::G_SetClipboardText = [this](std::u16string&& text) {
      // The text is recorded even when the hook is told to fail, so only the returned flag tells
      // the command that the copy did not work.
      clipboard_ = text;
      return clipboardWorks_;
    };
  }
  void TearDown() override {
    // The hook captures this fixture's address, so it must be gone before the fixture is
    // destroyed.
    Document_Core::G_SetClipboardText = nullptr;
    // The dedent test leaves the global at 0; without this the width would carry over into
    // whatever runs next.
    G_TabSize = 4;
    FindFixture::TearDown();
  }
  static int64_t Pos(EditorSession* s, int64_t line, int64_t column) { return LineColToSessionPos(s, line, column); }
  static void Caret(EditorSession* s, int64_t line, int64_t column) {
    CaretOf(s).caretLine = line;
    CaretOf(s).caretColumn = column;
    CaretOf(s).hasStreamSelection = 0;
  }
  // The last line is included but the last column is not: columns 2 to 5 cover characters 2, 3 and
  // 4. Equal columns make a column caret with no width.
  static void Rect(EditorSession* s, int64_t firstLine, int64_t lastLine, int64_t firstColumn, int64_t lastColumn) {
    RectSelectionOf(s).shown = 1;
    RectSelectionOf(s).anchorLine = firstLine;
    RectSelectionOf(s).activeLine = lastLine;
    RectSelectionOf(s).anchorColumn = firstColumn;
    RectSelectionOf(s).activeColumn = lastColumn;
    CaretOf(s).hasStreamSelection = 0;
  }
  std::u16string clipboard_;
  bool clipboardWorks_ = true;
};

TEST_F(LineOps, TitleCaseWordsAndSeparators) {
  const struct {
    const char16_t *in, *out;
  } cases[] = {{u"hello WORLD-wide 2nd_try", u"Hello World-Wide 2nd_Try"},
               {u"o'NEIL", u"O'Neil"},
               {u"1ST place", u"1st Place"},
               {u"snake_case", u"Snake_Case"},
               {u"\u00e9COLE", u"\u00c9cole"},
               {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(TitleCaseText(c.in), c.out) << U8(c.in);
}

TEST_F(LineOps, ChangeCaseReplacesTheSelectionAsOneUndo) {
  EditorSession* s = Open(Kind::kEditable, u"one hello WORLD-wide 2nd_try\nnext");
  // "one " takes positions 0 to 3 and "2nd_try" ends before 28, so the selection runs exactly to
  // the end of the first line and the caret column equals the position.
  Select(s, 4, 28);
  ASSERT_EQ(ChangeCase(s, kCaseTitle), 1);
  EXPECT_EQ(Text(s), u"one Hello World-Wide 2nd_Try\nnext");
  EXPECT_EQ(GetSelectionStart(s), 4);
  EXPECT_EQ(GetSelectionEnd(s), 28);
  EXPECT_EQ(CaretOf(s).caretColumn, 28);
  EXPECT_EQ(s->stamp.modified, 1);
  ASSERT_EQ(ChangeCase(s, kCaseUpper), 1);
  EXPECT_EQ(Text(s), u"one HELLO WORLD-WIDE 2ND_TRY\nnext");
  // Two case changes left two records, so the first Undo goes back to title case and only the
  // second to the opening text.
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"one Hello World-Wide 2nd_Try\nnext");
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"one hello WORLD-wide 2nd_try\nnext");
}

TEST_F(LineOps, ChangeCaseThatChangesNothingLeavesNoUndoRecord) {
  EditorSession* s = Open(Kind::kEditable, u"ABC def");
  Select(s, 0, 3);
  // The answer is 1 because the command applied, although "ABC" is already upper case; the text is
  // not written, so the session stays unmodified.
  EXPECT_EQ(ChangeCase(s, kCaseUpper), 1);
  EXPECT_TRUE(s->text.undoList.empty());
  EXPECT_EQ(s->stamp.modified, 0);
  // No selection, an unknown mode, a rectangle only: refused, silently.
  Caret(s, 0, 2);
  EXPECT_EQ(ChangeCase(s, kCaseLower), 0);
  Select(s, 4, 7);
  EXPECT_EQ(ChangeCase(s, 9), 0);
  Rect(s, 0, 0, 1, 3);
  EXPECT_EQ(ChangeCase(s, kCaseLower), 0);
  EXPECT_EQ(Text(s), u"ABC def");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(LineOps, EditingCommandsAreRefusedWhereTheTextMayNotChange) {
  EditorSession* s = Open(Kind::kReadOnly, u"a  \nb\nb\n\tx");
  Select(s, 0, 2);
  EXPECT_EQ(ChangeCase(s, kCaseUpper), 0);
  // A result of 0 from rfind with start 0 means the message begins with this text; the reason that
  // follows it is left open here.
  EXPECT_EQ(LastMessage().rfind(u"Change Case: unavailable", 0), 0u) << U8(LastMessage());
  EXPECT_EQ(TrimTrailingWhitespace(s, 0), 0);
  EXPECT_EQ(LastMessage().rfind(u"Trim Trailing Whitespace: unavailable", 0), 0u) << U8(LastMessage());
  EXPECT_EQ(RemoveDuplicateLines(s), 0);
  EXPECT_EQ(LastMessage().rfind(u"Remove Duplicate Lines: unavailable", 0), 0u) << U8(LastMessage());
  EXPECT_EQ(DedentSelection(s), 0);
  EXPECT_EQ(LastMessage().rfind(u"Dedent: unavailable", 0), 0u) << U8(LastMessage());
  EXPECT_EQ(Text(s), u"a  \nb\nb\n\tx");
  // Table mode refuses too (no table-mode exception for these).
  EditorSession* t = Open(Kind::kEditable, u"a,b  \n");
  TableModeOf(t).CsvTableMode = 1;
  EXPECT_EQ(TrimTrailingWhitespace(t, 0), 0);
  EXPECT_EQ(LastMessage(), u"Trim Trailing Whitespace: unavailable in CSV table mode.");
  EXPECT_EQ(ChangeCase(nullptr, kCaseUpper), 0);
}

TEST_F(LineOps, TrimCoversTheSelectedLinesOnly) {
  EditorSession* s = Open(Kind::kEditable, u"l1  \nl2 \t \nl3\u00a0\nl4\f\nl5\t\nl6  ");
  // From the middle of line 2 to column 0 of line 5 (1-based): lines 2 to 5.
  Select(s, Pos(s, 1, 1), Pos(s, 4, 0));
  ASSERT_EQ(TrimTrailingWhitespace(s, 1), 1);
  EXPECT_EQ(Text(s), u"l1  \nl2\nl3\u00a0\nl4\f\nl5\nl6  ");
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"l1  \nl2 \t \nl3\u00a0\nl4\f\nl5\t\nl6  ");
  // The whole document without the flag; nothing left to trim answers 0 and adds no record.
  ASSERT_EQ(TrimTrailingWhitespace(s, 0), 1);
  EXPECT_EQ(Text(s), u"l1\nl2\nl3\u00a0\nl4\f\nl5\nl6");
  const size_t records = s->text.undoList.size();
  EXPECT_EQ(TrimTrailingWhitespace(s, 0), 0);
  EXPECT_EQ(s->text.undoList.size(), records);
}

TEST_F(LineOps, TrimKeepsCrLfBreaksAndTheCaretInsideTheLine) {
  EditorSession* s = Open(Kind::kEditable, u"ab   \r\ncd\t\r\n");
  s->text.lineEndingKind = 2;
  // The caret stands at the end of "ab" and its three spaces, at column 5. Once they are gone the
  // line has 2 characters, so a caret left at 5 would point past its end.
  Caret(s, 0, 5);
  ASSERT_EQ(TrimTrailingWhitespace(s, 0), 1);
  EXPECT_EQ(Text(s), u"ab\r\ncd\r\n");
  EXPECT_LE(CaretOf(s).caretColumn, 2);
}

TEST_F(LineOps, RemoveDuplicatesKeepsTheFirstOfEach) {
  EditorSession* s = Open(Kind::kEditable, u"b\na\nb\nA\n\na\n\nlast");
  ASSERT_EQ(GetSessionLineCount(s), 8);
  ASSERT_EQ(RemoveDuplicateLines(s), 1);
  // Comparison is by exact text, so "A" survives beside "a". Empty lines count as lines too: the
  // second one goes, along with the second "b" and the second "a".
  EXPECT_EQ(Text(s), u"b\na\nA\n\nlast");
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"b\na\nb\nA\n\na\n\nlast");
  // The text's final line break stays: the empty end after it is not a line to compare.
  const struct {
    const char16_t* before;
    const char16_t* after;  // null: nothing to remove
  } ends[] = {
      {u"b\na\nb\nA\n\na\n\n", u"b\na\nA\n\n"},
      {u"x\n\ny\n\n", u"x\n\ny\n"},
      {u"x\n\ny\n", nullptr},
      {u"x\nx", u"x"},
      {u"x\nx\n", u"x\n"},
  };
  // In "x\n\ny\n\n" the second blank line repeats the first and is removed, but in "x\n\ny\n" the
  // only other candidate is the empty end, so the answer is 0 and the text is unchanged.
  for (const auto& e : ends) {
    EditorSession* d = Open(Kind::kEditable, e.before);
    EXPECT_EQ(RemoveDuplicateLines(d), e.after ? 1 : 0) << Utf16ToUtf8(e.before);
    EXPECT_EQ(Text(d), e.after ? e.after : e.before) << Utf16ToUtf8(e.before);
  }
  // Nothing repeated: 0, no record.
  EditorSession* t = Open(Kind::kEditable, u"x\n x\nx \nX");
  EXPECT_EQ(RemoveDuplicateLines(t), 0);
  EXPECT_TRUE(t->text.undoList.empty());
}

TEST_F(LineOps, RemoveDuplicatesInASelectionKeepsTheBreakAfterIt) {
  EditorSession* s = Open(Kind::kEditable, u"k\r\nk\r\nz\r\nk\r\nk");
  s->text.lineEndingKind = 2;
  Select(s, Pos(s, 0, 0), Pos(s, 2, 1));  // lines 1 to 3
  ASSERT_EQ(RemoveDuplicateLines(s), 1);
  // The lines put back break with LF, as every edit's do; the save writes CR LF for them.
  EXPECT_EQ(Text(s), u"k\nz\nk\r\nk");
  // A range that ends with the last line gets no extra break.
  Select(s, Pos(s, 1, 0), Pos(s, 3, 1));
  ASSERT_EQ(RemoveDuplicateLines(s), 1);
  EXPECT_EQ(Text(s), u"k\nz\nk");
  // One line is not a range.
  Select(s, Pos(s, 0, 0), Pos(s, 0, 1));
  // The document still holds "k" twice, so a 0 here shows that a selection within one line does
  // not fall back to the whole text.
  EXPECT_EQ(RemoveDuplicateLines(s), 0);
}

TEST_F(LineOps, GotoLineAnswersAndClamping) {
  // Answers are 1-based and 0 means no line was given, which only blank input yields. Text without
  // a number gives 1, "2x" reads its leading digits, and values outside the range, even one too
  // big for 64 bits, clamp to the first or last line.
  const struct {
    const char16_t* answer;
    int64_t count, line;
  } cases[] = {{u"abc", 3, 1}, {u"0", 3, 1}, {u"10", 3, 3}, {u" 2 ", 3, 2}, {u"", 3, 0}, {u"   ", 3, 0},
               {u"-5", 3, 1}, {u"2x", 5, 2}, {u"99999999999999999999", 4, 4}};
  for (const auto& c : cases) EXPECT_EQ(GotoLineAnswerNumber(c.answer, c.count), c.line) << U8(c.answer);
  EditorSession* s = Open(Kind::kReadOnly, u"a\nbb\nccc");
  Select(s, 1, 4);
  ASSERT_EQ(GotoLine(s, 10), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  ASSERT_EQ(GotoLine(s, 0), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(GotoLine(nullptr, 1), 0);
}

TEST_F(LineOps, BookmarkJumpsWrapRound) {
  EditorSession* s = Open(Kind::kEditable, u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  EXPECT_EQ(GotoNextBookmark(s), 0);
  FindMarksOf(s).bookmarks = {{3, 1}, {8, 1}};
  // The caret is on a bookmarked line, which does not count as the next one: the search moves on,
  // finds nothing below 8 and wraps to 3.
  Caret(s, 8, 1);
  ASSERT_EQ(GotoNextBookmark(s), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  ASSERT_EQ(GotoPreviousBookmark(s), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 8);
  Caret(s, 5, 0);
  ASSERT_EQ(GotoNextBookmark(s), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 8);
  Caret(s, 5, 0);
  ASSERT_EQ(GotoPreviousBookmark(s), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  // A bookmark past the end lands on the last line.
  FindMarksOf(s).bookmarks = {{40, 1}};
  ASSERT_EQ(GotoNextBookmark(s), 1);
  EXPECT_EQ(CaretOf(s).caretLine, 9);
}

TEST_F(LineOps, DedentRemovesOneLevel) {
  EditorSession* s = Open(Kind::kEditable, u"      six\n  two\n\t\ttabs\n \tmix\nnone");
  Select(s, Pos(s, 0, 0), Pos(s, 4, 2));
  ASSERT_EQ(DedentSelection(s), 1);
  // With a width of 4, six spaces lose four and two spaces lose both, while a leading tab counts
  // as a whole level. In " \tmix" only the space goes: removal stops at the tab that follows it.
  EXPECT_EQ(Text(s), u"  six\ntwo\n\ttabs\n\tmix\nnone");
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"      six\n  two\n\t\ttabs\n \tmix\nnone");
  // Without a selection the caret line, and the caret follows.
  Caret(s, 1, 2);
  ASSERT_EQ(DedentSelection(s), 1);
  EXPECT_EQ(Text(s), u"      six\ntwo\n\t\ttabs\n \tmix\nnone");
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  Caret(s, 4, 0);
  // A line with no indent to remove answers 0.
  EXPECT_EQ(DedentSelection(s), 0);
  G_TabSize = 0;  // reads as 4
  Caret(s, 0, 0);
  ASSERT_EQ(DedentSelection(s), 1);
  EXPECT_EQ(GetSessionLine(s, 0), u"  six");
}

TEST_F(LineOps, DedentLeavesOutALineTheSelectionEndsAt) {
  EditorSession* s = Open(Kind::kEditable, u"  l1\n  l2\n  l3\n  l4\n  l5");
  Select(s, Pos(s, 1, 1), Pos(s, 4, 0));  // lines 2 to 4 change (1-based)
  ASSERT_EQ(DedentSelection(s), 1);
  // A selection starting at column 1 still dedents the whole of its first line.
  EXPECT_EQ(Text(s), u"  l1\nl2\nl3\nl4\n  l5");
}

TEST_F(LineOps, ColumnPasteIntoAColumnCaretRepeatsOneLine) {
  EditorSession* s = Open(Kind::kEditable, u"r0\nr1\nr2\nabcd\nab\nabcdef");
  Rect(s, 3, 5, 3, 3);  // a column caret over lines 4 to 6 at column 3
  ASSERT_EQ(PasteColumnBlock(s, u"x"), 1);
  // "ab" is shorter than column 3, so it is padded with one space before the "x". The column caret
  // stays active and moves right by the width pasted, from 3 to 4.
  EXPECT_EQ(Text(s), u"r0\nr1\nr2\nabcxd\nab x\nabcxdef");
  EXPECT_EQ(IsMultiCaretActive(s), 1);
  EXPECT_EQ(RectSelectionOf(s).anchorColumn, 4);
  EXPECT_EQ(CaretOf(s).caretColumn, 4);
  // One Undo takes the whole paste back.
  ASSERT_EQ(Document_Core::Undo(s->text), 1);
  EXPECT_EQ(Text(s), u"r0\nr1\nr2\nabcd\nab\nabcdef");
}

TEST_F(LineOps, ColumnPasteBelowTheEndAddsLines) {
  EditorSession* s = Open(Kind::kEditable, u"first\nlast");
  Caret(s, 1, 2);
  ASSERT_EQ(PasteColumnBlock(s, u"A\r\nB\rC"), 1);
  // CR LF and a lone CR both separate rows. The first row goes into "last" at column 2; the other
  // two fall below the last line, so lines are added and filled with two spaces to keep the
  // column. The caret ends after "C".
  EXPECT_EQ(Text(s), u"first\nlaAst\n  B\n  C");
  EXPECT_EQ(CaretOf(s).caretLine, 3);
  EXPECT_EQ(CaretOf(s).caretColumn, 3);
  EXPECT_EQ(RectSelectionOf(s).shown, 0);
  EXPECT_EQ(PasteColumnBlock(s, u""), 0);
}

TEST_F(LineOps, ColumnPasteReplacesARectangle) {
  EditorSession* s = Open(Kind::kEditable, u"abcdef\nghijkl");
  Rect(s, 0, 1, 1, 3);
  ASSERT_EQ(PasteColumnBlock(s, u"12\n34"), 1);
  // The columns covered, "bc" and "hi", are removed and each row of the block takes the place of
  // its own line's part.
  EXPECT_EQ(Text(s), u"a12def\ng34jkl");
}

TEST_F(LineOps, RectangularCopyPadsEveryRow) {
  EditorSession* s = Open(Kind::kEditable, u"0123456789\nx\nabcd");
  Rect(s, 0, 2, 2, 5);
  ASSERT_EQ(PutTextOnClipboard(s), 1);
  // Short lines are filled with spaces to the rectangle's width of 3, and rows are joined by LF
  // with none after the last.
  EXPECT_EQ(clipboard_, u"234\n   \ncd ");
  EXPECT_EQ(RectSelectionOf(s).clipboardState, 1);
  EXPECT_EQ(RectSelectionOf(s).lastCopiedText, u"234\n   \ncd ");
  // Pasting that text back at the caret goes in as a block.
  Caret(s, 0, 0);
  // Placing the caret does not hide the rectangle, and a shown one would be the paste's target
  // instead of the caret.
  RectSelectionOf(s).shown = 0;
  ASSERT_EQ(PasteColumnBlock(s, clipboard_), 1);
  EXPECT_EQ(Text(s), u"2340123456789\n   x\ncd abcd");
}

TEST_F(LineOps, RectangularCopyWithoutABlockOrAClipboard) {
  EditorSession* s = Open(Kind::kEditable, u"abc\ndef");
  EXPECT_EQ(PutTextOnClipboard(s), 0);
  Rect(s, 0, 1, 1, 1);  // a column caret has no width
  EXPECT_EQ(PutTextOnClipboard(s), 0);
  Rect(s, 0, 1, 0, 2);
  clipboardWorks_ = false;
  // A failed clipboard write answers -1, apart from the 0 for nothing to copy, and the session
  // does not record a block as copied. A missing hook answers the same way.
  EXPECT_EQ(PutTextOnClipboard(s), -1);
  EXPECT_EQ(RectSelectionOf(s).clipboardState, 0);
  Document_Core::G_SetClipboardText = nullptr;
  EXPECT_EQ(PutTextOnClipboard(s), -1);
}

}  // namespace
