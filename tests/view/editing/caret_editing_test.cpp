// Editing at the caret: deleting selections and rectangles, Backspace at a column caret, the Tab
// key's settings repair, padding, Redo, bookmarks, emptying a session and the refresh after a
// text change; and the session utilities (index budget, encoding name, bookmarks).
#include "view/editing/caret_editing.h"

#include <gtest/gtest.h>

#include "core/buffer/undo/undo_history.h"
#include "logs/index/index_memory_budget.h"
#include "tests/view/caret_fixture.h"
#include "view/carets/caret_position.h"
#include "view/editing/edit_queue.h"
#include "view/carets/selections.h"
#include "view/open/session_text_range.h"
#include "view/open/session_utilities.h"
#include "logs/levels/session_log_levels.h"
#include "logs/state/live_tail_state.h"
#include "search/state/find_marks_state.h"
#include "search/state/find_texts_state.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using ViewTest::CaretFixture;

// Sets a rectangle from its anchor corner to its active corner and puts the caret on the active
// one. Equal columns over several lines make a column caret.
void Rect(EditorSession* s, int64_t l0, int64_t c0, int64_t l1, int64_t c1) {
  SetRectSelectionAnchor(l0, c0, s);
  SetSelectionActiveEnd(l1, c1, s);
  CaretOf(s).caretLine = l1;
  CaretOf(s).caretColumn = c1;
}

TEST_F(CaretFixture, DeletingARectanglePadsShortLinesAndLeavesAColumnCaret) {
  EditorSession* s = Active(u"abcdefgh\nab\nabcdefgh");
  // Columns 4 and 5 go, so "abcdefgh" loses "ef". The line "ab" ends before the block and is
  // filled with two blanks up to column 4, so that the column caret has a place on each line.
  Rect(s, 0, 4, 2, 6);
  ASSERT_EQ(DeleteSelectedText(s), 1);
  EXPECT_EQ(Text(s), u"abcdgh\nab  \nabcdgh");
  EXPECT_EQ(IsMultiCaretActive(s), 1);
  EXPECT_EQ(RectSelectionOf(s).anchorColumn, 4);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 4);
  // A one-line block leaves a plain caret.
  Rect(s, 1, 0, 1, 2);
  ASSERT_EQ(DeleteRectBlock(s), 1);
  EXPECT_EQ(Text(s), u"abcdgh\n  \nabcdgh");
  EXPECT_EQ(RectSelectionOf(s).shown, 0);
}

// Backspace removes the character before column 3, so "12345" loses its "3". "ab" is shorter than
// 3 and stays as it is, without padding. The column then moves to 2 for all lines together.
TEST_F(CaretFixture, BackspaceAtAColumnCaretActsOnLongEnoughLines) {
  EditorSession* s = Active(u"12345\nab\n1234567");
  Rect(s, 0, 3, 2, 3);
  ASSERT_EQ(IsMultiCaretActive(s), 1);
  ASSERT_EQ(DeleteBackwardAtColumns(s), 1);
  EXPECT_EQ(Text(s), u"1245\nab\n124567");
  EXPECT_EQ(RectSelectionOf(s).anchorColumn, 2);
  EXPECT_EQ(RectSelectionOf(s).activeColumn, 2);
  Rect(s, 0, 0, 2, 0);
  // At column 0 there is nothing before the caret: the call reports 0 and does not join lines.
  EXPECT_EQ(DeleteBackwardAtColumns(s), 0);
  EXPECT_EQ(Text(s), u"1245\nab\n124567");
}

TEST_F(CaretFixture, DeletingAStreamSelectionGoesThroughTheQueue) {
  // The session's queue holds the deletion until that session is flushed: here another one is
  // active, so the flush that follows the deletion applies nothing of it.
  EditorSession* s = Session(u"hello world");
  // Makes another session active, so the deletion below stays queued and can be observed before it
  // is applied.
  Active(u"other");
  SetStreamSelection(2, 7, s);
  const int64_t revision = s->serials.textRevision;
  EXPECT_EQ(DeleteSelectedText(s), 1);
  EXPECT_EQ(EditQueue_PendingCount(s), 1u);
  EXPECT_EQ(Text(s), u"hello world");
  // The selection has to survive while the deletion waits, since the drain comes back to it to
  // find out what to delete.
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 1);
  // The drain applies it (coming back to the deletion while it drains) and refreshes once.
  EditQueue_FlushAll(s);
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
  // Offsets 2 up to but not including 7 are "llo w"; "he" and "orld" remain, with the caret at 2
  // where the selection began.
  EXPECT_EQ(Text(s), u"heorld");
  EXPECT_EQ(GetCaretPos(s), 2);
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 0);
  // One revision step for the whole drain; a second refresh would show up here as revision + 2.
  EXPECT_EQ(s->serials.textRevision, revision + 1);
  EXPECT_EQ(s->stamp.modified, 1);
  EXPECT_EQ(G_EditQueueBusy, 0);
  // On the active session the deletion's own flush applies it at once.
  tab_.activeSession = s;
  SetStreamSelection(0, 2, s);
  EXPECT_EQ(DeleteSelectedText(s), 1);
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
  EXPECT_EQ(Text(s), u"orld");
  EXPECT_EQ(s->serials.textRevision, revision + 2);
  EXPECT_EQ(GetCaretPos(s), 0);
}

// The refusal shows in three ways: the result is 0, the text is unchanged and a status message is
// given. Only the start of its wording is checked.
TEST_F(CaretFixture, ReadOnlyDocumentsRefuseDeletion) {
  EditorSession* s = Active(u"hello");
  s->source.readOnly = 1;
  SetStreamSelection(0, 3, s);
  std::u16string said;
  Document_Core::G_DocumentHooks.setStatusText = [&](const std::u16string& text) { said = text; };
  EXPECT_EQ(DeleteSelectedText(s), 0);
  EXPECT_EQ(Text(s), u"hello");
  EXPECT_EQ(said.substr(0, 4), u"Edit");
}

TEST_F(CaretFixture, TabRepairsTheSettingsAndTypesThroughTheQueue) {
  EditorSession* s = Active(u"");
  // The queue is drained before the text is read, so a tab that is still waiting is counted. The
  // text keeps growing over the steps, hence 16, then 16 + 4 = 20, then 24 blanks.
  const auto typed = [s] {
    EditQueue_FlushAll(s);
    return Text(s);
  };
  G_UseSpacesForTabs = 1;
  G_TabSize = 20;
  InsertConfiguredTab();
  // A size of 20 is cut to 16, while 0 falls back to 4 and not to the nearest valid size. The
  // repaired size is written to the configuration as well as to the global.
  EXPECT_EQ(G_TabSize, 16);
  EXPECT_EQ(AppConfig.Editor.TabSize, 16);
  EXPECT_EQ(typed(), std::u16string(16, u' '));
  G_TabSize = 0;
  InsertConfiguredTab();
  EXPECT_EQ(G_TabSize, 4);
  EXPECT_EQ(typed(), std::u16string(20, u' '));
  G_UseSpacesForTabs = 7;
  InsertConfiguredTab();
  // Any value other than 0 or 1 needs repair; 7 becomes 1, so blanks are typed.
  EXPECT_EQ(G_UseSpacesForTabs, 1);
  EXPECT_EQ(typed(), std::u16string(24, u' '));
  G_UseSpacesForTabs = 0;
  InsertConfiguredTab();
  EXPECT_EQ(typed(), std::u16string(24, u' ') + u"\t");
}

// The text takes LF whatever the file's line ends; the save writes those (CR LF for kind 2).
TEST_F(CaretFixture, PaddingAppendsLineBreaksInLf) {
  EditorSession* s = Active(u"a\nb\nc");
  // The number is the 0-based index of a line that must exist, so 9 asks for ten lines: three are
  // there and seven breaks are appended.
  PadDocumentToLineCount(s, 9);
  EXPECT_EQ(GetSessionLineCount(s), 10);
  EXPECT_EQ(Text(s), u"a\nb\nc\n\n\n\n\n\n\n");
  EditorSession* t = Active(u"a");
  t->text.lineEndingKind = 2;
  PadDocumentToLineCount(t, 2);
  EXPECT_EQ(Text(t), u"a\n\n");
  EXPECT_EQ(GetSessionLineCount(t), 3);
}

TEST_F(CaretFixture, RedoReplaysAndPutsTheCaretBack) {
  EditorSession* s = Active(u"");
  // The history is built through the core calls, which do not move the session's caret, so the
  // test can choose where it stands before the redo.
  Document_Core::BreakTypingRun(s->text);
  Document_Core::InsertText(s->text, 0, u"abc");
  Document_Core::Undo(s->text);
  Caret(s, 0, 0);
  SetStreamSelection(0, 0, s);
  RedoEdit();
  EXPECT_EQ(Text(s), u"abc");
  // The caret stays at 0, where it stood, and does not jump behind the restored "abc".
  EXPECT_EQ(GetCaretPos(s), 0);
  const int64_t revision = s->serials.textRevision;
  SetStreamSelection(1, 2, s);
  RedoEdit();  // nothing to redo: not even the selection changes
  EXPECT_EQ(CaretOf(s).hasStreamSelection, 1);
  EXPECT_EQ(s->serials.textRevision, revision);
}

TEST_F(CaretFixture, BookmarksToggleAndClear) {
  EditorSession* s = Active(u"a\nb");
  Caret(s, 1, 0);
  ToggleBookmarkAtCaret(s);
  // Bookmarks are keyed by the 0-based line, so the caret on the second line marks 1.
  EXPECT_EQ(FindMarksOf(s).bookmarks.count(1), 1u);
  ToggleBookmarkAtCaret(s);
  EXPECT_TRUE(FindMarksOf(s).bookmarks.empty());
  ToggleBookmarkAtCaret(s);
  EXPECT_EQ(ClearAllBookmarks(s), 1);
  EXPECT_TRUE(FindMarksOf(s).bookmarks.empty());
  EXPECT_EQ(ClearAllBookmarks(nullptr), 0);
}

TEST_F(CaretFixture, EmptyingASessionResetsItsDocumentAndView) {
  EditorSession* s = Active(u"abc\ndef");
  Caret(s, 1, 2);
  PaneStateOf(s).TopLineValue = 1;
  // The document fields are set away from their values for an empty session first, so that the
  // checks below see a real reset.
  s->encoding.decodedEncoding = 5;
  LiveTailOf(s).LiveTailEnabledState = 1;
  ResetSessionToEmptyDocument(s);
  EXPECT_EQ(Text(s), u"");
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 0);
  EXPECT_EQ(s->encoding.decodedEncoding, 1);
  EXPECT_EQ(s->encoding.writeUtf16Bom, 1);
  EXPECT_EQ(LiveTailOf(s).LiveTailEnabledState, 0);
  EXPECT_TRUE(s->text.undoList.empty());
}

TEST_F(CaretFixture, ATextChangeRefreshesTheSessionsViews) {
  EditorSession* s = Active(u"abc");
  // One planted match and a find revision of 7 let the checks tell a refreshed cache from one that
  // was left alone.
  FindMarksOf(s).matchesByLine.emplace(0, std::u16string(1, u'x'));
  FindTextsOf(s).findRevision = 7;
  int previews = 0;
  Document_Core::G_DocumentHooks.requestPreviewUpdate = [&](EditorSession*) { ++previews; };
  const int64_t revision = s->serials.textRevision;
  OnSessionTextChanged(-1, s);
  EXPECT_EQ(s->serials.textRevision, revision + 1);
  EXPECT_TRUE(FindMarksOf(s).matchesByLine.empty());
  EXPECT_EQ(FindTextsOf(s).secondCacheKey, 7);
  // The match cache is stamped with the revision after the change, not the one before it.
  EXPECT_EQ(FindTextsOf(s).matchCacheRevision, revision + 1);
  EXPECT_EQ(previews, 1);
  // The large-document flag follows read-only and size.
  s->source.readOnly = 1;
  OnSessionTextChanged(0, s);
  // Read-only is enough by itself to raise the flag: the text has just three characters.
  EXPECT_EQ(s->document.largeDocument, 1);
  s->source.readOnly = 0;
  OnSessionTextChanged(0, s);
  EXPECT_EQ(s->document.largeDocument, 0);
}

TEST_F(CaretFixture, TextRangesAndLineRanges) {
  EditorSession* s = Active(u"ab\ncd\nef");
  // The last number is a length, not an end: four units from offset 1 are "b", the break and "cd".
  EXPECT_EQ(GetSessionTextRange(s, 1, 4), u"b\ncd");
  EXPECT_EQ(GetSessionTextRange(s, 1, 0), u"");
  EXPECT_EQ(GetSessionTextRange(nullptr, 0, 3), u"");
  int64_t first = -1, last = -1;
  GetSelectionLineRange(6, 2, &first, &last, s);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);  // the offset at a line's start stands on that line
  int64_t start = 0, end = 0;
  GetLineOffsetRange(s, 7, &start, &end);  // past the end: the last line
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 8);
}

// The budget is 8 percent of the given memory, kept between 8 and 256 MiB: 1 GiB gives
// 85899345.92, rounded up, and 4 GiB would give about 328 MiB and is capped. Zero and negative
// amounts get the lower bound.
TEST(SessionUtilities, IndexBudgetAndCharacterTests) {
  TabContext tab;
  EditorSession* s = CreateEditorSession(&tab);
  ASSERT_NE(s, nullptr);
  SetIndexMemoryBudget(s, int64_t(1) << 30);
  EXPECT_EQ(SessionLogLevelsOf(s).indexMemoryBudget, 85899346);
  SetIndexMemoryBudget(s, 0);
  EXPECT_EQ(SessionLogLevelsOf(s).indexMemoryBudget, 8 << 20);
  SetIndexMemoryBudget(s, -5);
  EXPECT_EQ(SessionLogLevelsOf(s).indexMemoryBudget, 8 << 20);
  SetIndexMemoryBudget(s, int64_t(4) << 30);
  EXPECT_EQ(SessionLogLevelsOf(s).indexMemoryBudget, 256 << 20);
  // Back to 8 MiB, so that the next reservation fills the budget exactly and one more byte is
  // refused. The refused byte is not counted.
  SetIndexMemoryBudget(s, 0);
  EXPECT_EQ(ReserveIndexMemory(s, 8 << 20), 1);
  EXPECT_EQ(ReserveIndexMemory(s, 1), 0);  // one byte over
  EXPECT_EQ(SessionLogLevelsOf(s).reservedIndexMemory, 8 << 20);
  ReleaseIndexMemory(s, 3 << 20);
  EXPECT_EQ(SessionLogLevelsOf(s).reservedIndexMemory, 5 << 20);
  ReleaseIndexMemory(s, 6 << 20);  // never below 0
  EXPECT_EQ(SessionLogLevelsOf(s).reservedIndexMemory, 0);
  EXPECT_EQ(GetSessionEncodingName(s), u"UTF-8");
  EXPECT_EQ(IsSqlIdentCharCode(128), 1);
  EXPECT_EQ(IsSqlIdentCharCode(127), 0);
  EXPECT_EQ(IsAsciiDigitCode('7'), 1);
  // This test runs without the fixture, so it has to destroy the session it created itself.
  DestroyEditorSession(s);
}

}  // namespace

#include "view/editing/typing_edits.h"

namespace {

using ViewTest::CaretFixture;

TEST_F(CaretFixture, AQueuedCaretStepStaysInsideTheDocumentAndASavedSessionOwesNoRecovery) {
  EditorSession* s = Active(u"one\ntwo\nthree");
  Caret(s, 1, 2);
  MoveCaretBy(s, 5, 0);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 2);
  MoveCaretBy(s, -9, 40);
  EXPECT_EQ(CaretOf(s).caretLine, 0);
  EXPECT_EQ(CaretOf(s).caretColumn, 3);  // the end of "one"
  s->text.modified = s->stamp.modified = 1;
  s->serials.textRevision = 7;
  MarkSessionSaved(s);
  EXPECT_EQ(s->stamp.modified, 0);
  // Saving records the current text revision as already written for recovery, so nothing is owed
  // until the text changes again.
  EXPECT_EQ(s->recovery.revisionAtLastWrite, 7);
  EXPECT_EQ(s->text.undoEnabled, 1);  // the history goes on being recorded
}

}  // namespace
