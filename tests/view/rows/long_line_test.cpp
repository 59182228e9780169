// Lines longer than the view's long-line mark: their lengths measured without reading them, wrap
// rows mapped at their edges (surrogate pairs and tabs across a break), the segment cache kept
// right while the rows of a screen ask for their lines in turn, and caret steps along them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/view/caret_fixture.h"
#include "view/carets/caret_motion.h"
#include "view/carets/word_motion.h"
#include "view/editing/typing_edits.h"
#include "view/paint/viewport_lines.h"
#include "view/rows/display_columns.h"
#include "view/rows/display_rows.h"
#include "view/rows/display_text.h"
#include "view/rows/word_wrap.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;
using ViewTest::ViewFixture;

// Words of 9 letters and a blank, `units` of them in all (a long line when past the mark).
std::u16string Words(int64_t units, const std::u16string& word = u"abcdefghi ") {
  std::u16string text;
  while (int64_t(text.size()) < units) text += word;
  text.resize(size_t(units));
  return text;
}

// The segment starts of a text by the break rule alone, the reference the rows must match.
std::vector<int64_t> ReferenceStarts(std::u16string_view expanded, int64_t width) {
  std::vector<int64_t> starts{0};
  for (int64_t pos = 0; int64_t(expanded.size()) - pos > width;) starts.push_back(pos = NextWrapSegmentStart(expanded, pos, width));
  return starts;
}

TEST_F(ViewFixture, LineLengthsAreMeasuredWithoutTheLine) {
  EditorSession* s = Session(u"one\r\ntwo\rthree\n\n" + Words(200000) + u"\nlast");
  const int64_t lines = GetSessionLineCount(s);
  ASSERT_EQ(lines, 5);  // a lone CR inside typed text breaks no line
  for (int64_t line = -1; line <= lines; ++line) {
    EXPECT_EQ(GetSessionLineLength(s, line), int64_t(GetSessionLine(s, line).size())) << line;
    EXPECT_EQ(GetDisplayLineLength(line, s), int64_t(GetDisplayLineText(line, s).size())) << line;
  }
  EXPECT_EQ(GetSessionLineLength(s, 1), 9);
  EXPECT_EQ(GetSessionLineLength(s, 3), 200000);
}

// Every row of a long line, looked up by row and by column, matches the break rule on the whole
// text: the first and last column of each row map to it, the next column to the next row.
TEST_F(ViewFixture, LongLineRowsMatchTheBreakRuleAtTheirEdges) {
  std::u16string surrogates;  // a word of 7 units cut at 6, between the halves of its pair
  while (surrogates.size() < 100000) surrogates += u"abcde\U0001F600 ";
  std::u16string tabs;        // a tab right before a break
  while (tabs.size() < 100000) tabs += u"abcdefghi\tjk ";
  const struct {
    const char* name;
    std::u16string text;
    int64_t width;
  } cases[] = {
      {"words", Words(100003), 120},
      {"surrogate pairs", surrogates, 6},
      {"tabs", tabs, 11},
      {"one token", std::u16string(100001, u'x'), 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wrap(1, c.width);
    EditorSession* s = Session(u"before\n" + c.text + u"\nafter");
    const std::u16string expanded = ExpandTabsInLine(c.text, 0);
    const std::vector<int64_t> starts = ReferenceStarts(expanded, c.width);
    ASSERT_EQ(GetLineRowCount(s, 1, 0), int64_t(starts.size()));
    ASSERT_EQ(GetDisplayLineCount(s, 0), int64_t(starts.size()) + 2);
    for (size_t k = 0; k < starts.size(); k += starts.size() / 97 + 1) {
      const int64_t row = 1 + int64_t(k);
      const int64_t end = k + 1 < starts.size() ? starts[k + 1] : int64_t(expanded.size());
      EXPECT_EQ(RowInfo(s, row), (ViewTest::Row{1, starts[k], std::min(end - starts[k], c.width), k > 0, 1})) << k;
      // The buffer columns around the row's first one, each on the row its visual column is in.
      const int64_t first = VisualColToBufferCol(c.text, starts[k], 0);
      for (int64_t column = std::max<int64_t>(0, first - 1); column <= first + 1; ++column) {
        const int64_t visual = BufferColToVisualCol(c.text, column, 0);
        const int64_t expectedRow = int64_t(std::upper_bound(starts.begin(), starts.end(), visual) - starts.begin());
        EXPECT_EQ(LogicalToVisualRow(s, 1, column), expectedRow) << k << " column " << column;
      }
    }
    EXPECT_EQ(LogicalToVisualRow(s, 1, int64_t(c.text.size())), int64_t(starts.size()));
    EXPECT_EQ(LogicalToVisualRow(s, 2, 0), int64_t(starts.size()) + 1);
  }
}

// A wrapped long line without tabs is read a part at a time, its rows asked for forwards and
// backwards far along it match the break rule on the whole text.
TEST_F(ViewFixture, AWrappedLongLineIsReadAPartAtATime) {
  const std::u16string text = Words(2500003, u"ab cdefghijk lmn-opq/rstuvwxyzabcdefg ");
  Wrap(1, 30);
  EditorSession* s = Session(u"before\n" + text + u"\nafter");
  const std::vector<int64_t> starts = ReferenceStarts(text, 30);
  ASSERT_EQ(GetLineRowCount(s, 1, 0), int64_t(starts.size()));
  const int64_t n = int64_t(starts.size());
  std::vector<int64_t> asked;
  for (int64_t k = 0; k < n; k += n / 53) asked.push_back(k);
  for (int64_t k = n - 1; k > 0; k -= n / 41) asked.push_back(k);
  for (const int64_t k : asked) {
    const int64_t end = k + 1 < n ? starts[size_t(k + 1)] : int64_t(text.size());
    EXPECT_EQ(RowInfo(s, 1 + k), (ViewTest::Row{1, starts[size_t(k)], std::min<int64_t>(end - starts[size_t(k)], 30), k > 0, 1})) << k;
    EXPECT_EQ(LogicalToVisualRow(s, 1, starts[size_t(k)]), 1 + k) << k;
  }
  EXPECT_EQ(LogicalToVisualRow(s, 2, 0), n + 1);
  EXPECT_LT(GetWrapExpandedLine(s, 1, 0).size(), text.size() / 2);
}

// The rows of a screen ask for their own lines and the caret's in turn: each answer is its own
// line's, whichever line the cache held last, in both panes.
TEST_F(ViewFixture, TheSegmentCacheAnswersForEachLineAskedInTurn) {
  Wrap(1, 10);
  EditorSession* s = Session(u"hello world foo\n" + Words(70000) + u"\nshort\n\tab\tcdefgh\nx y z w v u t s r q p");
  const std::vector<int64_t> expected[] = {{0, 6}, ReferenceStarts(Words(70000), 10), {0}, {0, 8}, {0, 10, 20}};
  for (int round = 0; round < 3; ++round) {
    for (int64_t line : {1, 0, 3, 1, 4, 2, 0, 1}) {
      for (int64_t pane : {0, 1}) {
        const int64_t n = GetLineWrapSegments(s, line, 10, pane);
        ASSERT_EQ(n, int64_t(expected[line].size())) << line;
        for (int64_t k : {int64_t(0), n / 2, n - 1}) EXPECT_EQ(WrapSegmentStartAt(pane, k), expected[line][size_t(k)]) << line;
      }
    }
  }
  // A changed text is read again.
  Document_Core::InsertText(s->text, 0, u"0123456789 ");
  ++s->serials.textRevision;
  EXPECT_EQ(GetLineWrapSegments(s, 0, 10, 0), 3);
  EXPECT_EQ(WrapSegmentStartAt(0, 1), 11);
}

// Typing, deleting, Undo and Redo inside a wrapped long line: its rows follow each edit (only the rows
// around it are worked out again) and stay those of the break rule on the new text, whether the
// rows after the edit fall back into step (words) or never do (one token, hard breaks).
TEST_F(CaretFixture, TheRowsOfAWrappedLongLineFollowEditsInIt) {
  const struct {
    const char* name;
    std::u16string line;
  } cases[] = {{"words", Words(300007, u"ab cdefghijk lmn-opq/rstuvwxyzabcdefg ")},
               {"one token", std::u16string(300007, u'x')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wrap(1, 30);
    std::u16string line = c.line;
    EditorSession* s = Active(u"top\n" + line + u"\nend");
    ASSERT_GT(GetLineRowCount(s, 1, 0), 1);
    const struct {
      int64_t column;
      std::u16string typed;  // empty: Backspace
    } edits[] = {{150000, u"Z"}, {150001, u"a long inserted run of words that spans a row "}, {150030, u""},
                 {17, u"q"}, {299990, u"tail "}, {150010, u""}};
    for (const auto& e : edits) {
      Caret(s, 1, e.column);
      if (e.typed.empty()) {
        DeleteBackward();
        line.erase(size_t(e.column - 1), 1);
      } else {
        InsertTextAtCaret(s, e.typed);
        line.insert(size_t(e.column), e.typed);
      }
      ASSERT_EQ(GetSessionLine(s, 1), line);
      const std::vector<int64_t> starts = ReferenceStarts(line, 30);
      const int64_t n = int64_t(starts.size());
      ASSERT_EQ(GetLineRowCount(s, 1, 0), n) << e.column;
      std::vector<int64_t> asked;
      for (int64_t k = 0; k < n; k += n / 37) asked.push_back(k);
      const int64_t near = e.column / 30;
      for (int64_t k = std::max<int64_t>(0, near - 20); k < std::min(n, near + 40); ++k) asked.push_back(k);
      asked.push_back(n - 1);
      for (const int64_t k : asked) {
        const int64_t end = k + 1 < n ? starts[size_t(k + 1)] : int64_t(line.size());
        EXPECT_EQ(RowInfo(s, 1 + k), (ViewTest::Row{1, starts[size_t(k)], std::min<int64_t>(end - starts[size_t(k)], 30), k > 0, 1}))
            << e.column << " row " << k;
      }
      EXPECT_EQ(LogicalToVisualRow(s, 2, 0), n + 1);
    }
    // Undo and Redo steps inside the line are followed as well.
    for (const bool redo : {false, false, false, true}) {
      if (redo) RedoEdit();
      else UndoEdit();
      line = GetSessionLine(s, 1);
      const std::vector<int64_t> starts = ReferenceStarts(line, 30);
      const int64_t n = int64_t(starts.size());
      ASSERT_EQ(GetLineRowCount(s, 1, 0), n) << redo;
      for (int64_t k = 0; k < n; k += n / 97 + 1) {
        const int64_t end = k + 1 < n ? starts[size_t(k + 1)] : int64_t(line.size());
        EXPECT_EQ(RowInfo(s, 1 + k), (ViewTest::Row{1, starts[size_t(k)], std::min<int64_t>(end - starts[size_t(k)], 30), k > 0, 1}))
            << redo << " row " << k;
      }
    }
    EXPECT_NE(line, c.line);
  }
}

TEST_F(CaretFixture, CaretStepsAlongALongLine) {
  const std::u16string line = Words(300000);
  EditorSession* s = Active(u"top\n" + line + u"\nbottom");
  const int64_t middle = 150004;  // a column in a word
  Caret(s, 1, middle);
  MoveCaretRight(0);
  EXPECT_EQ(CaretOf(s).caretColumn, middle + 1);
  MoveCaretLeft(0);
  EXPECT_EQ(CaretOf(s).caretColumn, middle);
  MoveCaretLineEnd(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 300000);
  MoveCaretRight(0);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  MoveCaretLeft(0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, 300000);
  MoveCaretLineStart(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  // Under wrap at 120 columns (12 words a row): Down goes a row, End stops at the row's end, Up
  // comes back to the same column.
  Wrap(1, 120);
  Caret(s, 1, middle);
  const int64_t row = LogicalToVisualRow(s, 1, middle);
  EXPECT_EQ(row, 1 + middle / 120);
  MoveCaretDown(0);
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  EXPECT_EQ(CaretOf(s).caretColumn, middle + 120);
  EXPECT_EQ(LogicalToVisualRow(s, 1, CaretOf(s).caretColumn), row + 1);
  MoveCaretUp(0);
  EXPECT_EQ(CaretOf(s).caretColumn, middle);
  MoveCaretLineEnd(0);
  EXPECT_EQ(CaretOf(s).caretColumn, (middle / 120 + 1) * 120 - 1);
  EXPECT_EQ(GetCaretVisualColumn(s), 119);
  MoveCaretLineStart(0);
  EXPECT_EQ(CaretOf(s).caretColumn, middle / 120 * 120);
}

// Word steps and the columns a click or a scroll asks for, on long lines with and without tabs,
// are those of the line's own text.
TEST_F(CaretFixture, WordStepsAndColumnsOfLongLines) {
  const std::u16string plain = Words(100000);
  std::u16string tabbed;
  while (tabbed.size() < 100000) tabbed += u"ab\tcdefg ";
  EditorSession* s = Active(plain + u"\n" + tabbed + u"\nshort\tline");
  for (const int64_t line : {0, 1, 2}) {
    const std::u16string text = GetSessionLine(s, line);
    for (const int64_t column : {int64_t(0), int64_t(1), int64_t(7), int64_t(50003), int64_t(text.size())}) {
      EXPECT_EQ(LineBufferToVisualColumn(s, line, column), BufferColToVisualCol(text, column, G_TabSize)) << line;
      EXPECT_EQ(LineVisualToBufferColumn(s, line, column), VisualColToBufferCol(text, column, G_TabSize)) << line;
    }
  }
  Caret(s, 0, 50004);  // inside "abcdefghi"
  MoveCaretWordRight(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 50010);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(s).caretColumn, 50000);
  // A word longer than the part of the line read around the caret: the steps cross it whole.
  EditorSession* t = Active(u"ab " + std::u16string(300000, u'x') + u" cd");
  Caret(t, 0, 5);
  MoveCaretWordRight(0);
  EXPECT_EQ(CaretOf(t).caretColumn, 300004);
  Caret(t, 0, 300002);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(t).caretColumn, 3);
  MoveCaretWordLeft(0);
  EXPECT_EQ(CaretOf(t).caretColumn, 0);
  // What a double click selects: the whole run of its class, however far it reaches.
  const struct {
    int64_t column, from, to;
  } runs[] = {{5, 3, 300003}, {300003, 300003, 300004}, {300005, 300004, 300006}, {0, 0, 2}, {900000, 300004, 300006}};
  for (const auto& r : runs) {
    int64_t from = -1, to = -1;
    GetWordBoundsAt(t, 0, r.column, &from, &to);
    EXPECT_EQ(from, r.from) << r.column;
    EXPECT_EQ(to, r.to) << r.column;
  }
}

}  // namespace
