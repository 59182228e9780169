// Display rows: row lookups under wrap and filters, rows past the end, positions back from rows,
// and row counts and lengths that follow edits without recounting the document.
#include "view/rows/display_rows.h"

#include <gtest/gtest.h>

#include <random>

#include "core/buffer/piece_table.h"
#include "tests/view/view_fixture.h"
#include "view/rows/line_value_blocks.h"
#include "view/rows/row_mappings.h"
#include "view/rows/word_wrap.h"
#include "logs/levels/session_log_levels.h"
#include "search/state/line_filter_state.h"
#include "view/state/view_metrics.h"

namespace {

using ViewTest::Row;
using ViewTest::ViewFixture;

TEST_F(ViewFixture, RowsLookedUpInAnyOrderAgree) {
  Wrap(1, 4);
  EditorSession* s = Session(u"abcdefghij\nabc defg\nabcd efgh\nx");
  // "abcdefghij": 0,4,8; "abc defg": 0,4; "abcd efgh": 0,5 (the blank at the break is swallowed).
  const Row expected[] = {{0, 0, 4, 0, 1}, {0, 4, 4, 1, 1}, {0, 8, 2, 1, 1}, {1, 0, 4, 0, 1}, {1, 4, 4, 1, 1},
                          {2, 0, 4, 0, 1}, {2, 5, 4, 1, 1}, {3, 0, 1, 0, 1}};
  for (int64_t r : {7, 5, 0, 6, 2, 3, 1, 4}) EXPECT_EQ(RowInfo(s, r), expected[r]) << r;
  EXPECT_EQ(GetDisplayLineCount(s, 0), 8);
  EXPECT_EQ(RowInfo(s, 9), (Row{3, 1, 0, 0, 0}));  // past the end: the last line, at its end
  EXPECT_EQ(RowInfo(s, -4), expected[0]);
  EXPECT_EQ(LogicalToVisualRow(s, 2, 6), 6);
  EXPECT_EQ(LogicalToVisualRow(s, 0, 99), 2);
}

TEST_F(ViewFixture, HiddenLinesGiveNoRows) {
  Wrap(1, 10);
  EditorSession* s = Session(u"one\ntwo\nthree");
  LineFilterOf(s).filterAsYouType = 1;
  LineFilterOf(s).filterText.assign(1, u'e');
  LineFilterOf(s).lineMap = {0, -1, 1};
  LineFilterOf(s).viewToDocument = {0, 2};
  LineFilterOf(s).visibleCount = 2;
  EXPECT_EQ(RowInfo(s, 0).line, 0);
  EXPECT_EQ(RowInfo(s, 1).line, 2);
  EXPECT_EQ(GetDisplayLineCount(s, 0), 2);
  EXPECT_EQ(GetLineRowCount(s, 1, 0), 0);
  // Without wrap the filtered view maps the same way.
  G_WordWrapMode = 0;
  EXPECT_EQ(RowInfo(s, 1).line, 2);
  EXPECT_EQ(GetDisplayLineCount(s, 0), 2);
  EXPECT_EQ(LogicalToVisualRow(s, 1, 0), 0);  // a hidden line shows at the row of the line before
  // Every line hidden: still one row under wrap.
  Wrap(1, 10);
  LineFilterOf(s).lineMap = {-1, -1, -1};
  LineFilterOf(s).filterRevision = 9;
  EXPECT_EQ(GetDisplayLineCount(s, 0), 1);
}

TEST_F(ViewFixture, TheLevelFilterShowsItsLines) {
  EditorSession* s = Session(u"a\nbb\nccc\ndddd");
  SessionLogLevelsOf(s).levelFilterActive = 1;
  SessionLogLevelsOf(s).levelFilterLines = {1, 3};
  EXPECT_EQ(GetDisplayLineCount(s, 0), 2);
  EXPECT_EQ(RowInfo(s, 1), (Row{3, 0, 4, 0, 1}));
  EXPECT_EQ(RowInfo(s, 2), (Row{3, 4, 0, 0, 0}));
  EXPECT_EQ(GetLevelFilterRowOfLine(s, 3), 1);
  EXPECT_EQ(GetLevelFilterRowOfLine(s, 2), -1);
  EXPECT_EQ(IsLineShownByLevelFilter(s, 2), 0);
  SessionLogLevelsOf(s).levelFilterLines.clear();
  EXPECT_EQ(GetDisplayLineCount(s, 0), 0);
  EXPECT_EQ(RowInfo(s, 0), (Row{-1, 0, 0, 0, 0}));
  EXPECT_EQ(GetLevelFilterRowOfLine(s, 0), -1);
}

TEST_F(ViewFixture, PositionsBackFromRows) {
  EditorSession* s = Session(u"hello world foo\nshort");
  int64_t line = -1, column = -1;
  VisualToLogicalPosition(s, 9, 3, &line, &column);  // past the end, no wrap: the given column
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 3);
  VisualToLogicalPosition(s, 0, 40, &line, &column);
  EXPECT_EQ(column, 15);
  Wrap(1, 10);
  VisualToLogicalPosition(s, 9, 3, &line, &column);  // past the end under wrap: the line's end
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 5);
  VisualToLogicalPosition(s, 0, 40, &line, &column);  // never into the next row
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 5);
  VisualToLogicalPosition(s, 1, -2, &line, &column);
  EXPECT_EQ(column, 6);
}

// Edits handed to the row counts keep them equal to a fresh count; an edit that is not handed
// over is noticed by the content generation and recounted.
TEST_F(ViewFixture, RowCountsFollowEditsWithoutARecount) {
  const size_t savedBlock = G_LineValueBlockSize;
  G_LineValueBlockSize = 8;
  std::mt19937 random(7);
  std::u16string text;
  for (int k = 0; k < 300; ++k) {
    text.append(random() % 40, char16_t(u'a' + k % 26));
    text += u" xy\n";
  }
  EditorSession* s = Session(text);
  EditorSession* fresh = Session(text);
  Wrap(1, 12);
  for (int round = 0; round < 60; ++round) {
    GetDisplayLineCount(s, 0);  // counted (first round) or kept current by the notes
    GetLongestLineLength(s);
    const int64_t lines = GetSessionLineCount(s);
    const int64_t line = int64_t(random() % uint32_t(lines));
    const int64_t before = s->text.generation;
    const int64_t pos = Document_Core::GetLineStart(s->text, line) + int64_t(random() % 3);
    const bool newline = round % 3 == 0;
    const std::u16string inserted = newline ? u"some words\nmore " : u"zzzzzzzzzzzzz";
    Document_Core::InsertText(s->text, pos, inserted);
    Document_Core::InsertText(fresh->text, pos, inserted);
    const int64_t editedLine = Document_Core::LineFromPos(s->text, pos);
    NoteTextEdit(s, before, editedLine, 1, newline ? 2 : 1);
    ++s->serials.textRevision;
    ++fresh->serials.textRevision;
    ResetDisplayRowCaches(fresh);
    ASSERT_EQ(GetDisplayLineCount(s, 0), GetDisplayLineCount(fresh, 0)) << round;
    ASSERT_EQ(GetLongestLineLength(s), GetLongestLineLength(fresh)) << round;
    const int64_t caretLine = int64_t(random() % uint32_t(GetSessionLineCount(s)));
    ASSERT_EQ(LogicalToVisualRow(s, caretLine, 5), LogicalToVisualRow(fresh, caretLine, 5)) << round;
  }
  // An edit nobody reported: the generation moved, the next count starts over and agrees.
  Document_Core::InsertText(s->text, 0, u"qqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n");
  Document_Core::InsertText(fresh->text, 0, u"qqqqqqqqqqqqqqqqqqqqqqqqqqqqq\n");
  ResetDisplayRowCaches(fresh);
  EXPECT_EQ(GetDisplayLineCount(s, 0), GetDisplayLineCount(fresh, 0));
  EXPECT_EQ(GetLongestLineLength(s), GetLongestLineLength(fresh));
  G_LineValueBlockSize = savedBlock;
}

TEST_F(ViewFixture, TheLongestLine) {
  EditorSession* s = Session(u"ab\nabcdef\r\nabc");
  EXPECT_EQ(GetLongestLineLength(s), 6);
  Document_Core::InsertText(s->text, 0, u"0123456789");
  EXPECT_EQ(GetLongestLineLength(s), 12);
}

}  // namespace
