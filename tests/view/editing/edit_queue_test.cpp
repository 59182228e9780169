// The pending-edit queue and typed input: the caret after inserted line breaks, typing into a
// column caret as one undo step, CR LF deleted as one character, and no record ever dropped
// (a burst longer than the queue, a flush that runs out of time, a push during a flush); only a
// reset session's records go.
#include "view/editing/edit_queue.h"

#include <gtest/gtest.h>

#include "core/buffer/undo/undo_history.h"
#include "tests/view/caret_fixture.h"
#include "view/editing/caret_editing.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_slots.h"
#include "view/state/rect_selection_state.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

class EditQueueTest : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    EditQueue_Clear();
    RegisterEditQueue();
    now = 0;
    G_ElapsedMsClock = [] { return now; };
  }
  void TearDown() override {
    EditQueue_Clear();
    G_BackgroundStepSlots = BackgroundStepSlots{};
    CaretFixture::TearDown();
  }
  static inline int64_t now = 0;
};

TEST_F(EditQueueTest, LineBreaksMoveTheCaretAndCrLfGoesAsOne) {
  EditorSession* s = Active(u"0\n1\n2\n3\n4\nabcdef\n6");
  Caret(s, 5, 3);
  EXPECT_EQ(SubmitEditCommand(s, kEditText, u"a\r\nb", 1), 1);
  EXPECT_EQ(Text(s), u"0\n1\n2\n3\n4\nabca\r\nbdef\n6");
  EXPECT_EQ(CaretOf(s).caretLine, 6);
  EXPECT_EQ(CaretOf(s).caretColumn, 1);
  Caret(s, 6, 0);
  DeleteBackward();  // the CR LF before the caret
  EXPECT_EQ(Text(s), u"0\n1\n2\n3\n4\nabcabdef\n6");
  EXPECT_EQ(GetCaretPos(s), 14);
  Caret(s, 0, 0);
  DeleteBackward();  // nothing before the text
  EXPECT_EQ(Text(s), u"0\n1\n2\n3\n4\nabcabdef\n6");
  // A lone CR counts as a break too.
  EXPECT_EQ(CountInsertedBreaks(u"a\rb").breaks, 1);
  EXPECT_EQ(CountInsertedBreaks(u"xy\r").tailLength, 0);
  EXPECT_EQ(SubmitEditCommand(s, kEditText, u"", 1), 0);  // no selection: nothing to delete
  EXPECT_EQ(SubmitEditCommand(s, 2, u"x", 1), 0);
}

TEST_F(EditQueueTest, TypingIntoAColumnCaretPadsShortLinesAndUndoesAsOne) {
  EditorSession* s = Active(u"0123456789ab\n0123\n0123456789cd");
  SetRectSelectionAnchor(0, 10, s);
  RectSelectionOf(s).activeLine = 2;
  RectSelectionOf(s).activeColumn = 10;
  RectSelectionOf(s).shown = 1;
  Caret(s, 2, 10);
  ASSERT_TRUE(IsMultiCaretActive(s));
  HandleTypedChar('x');
  EXPECT_EQ(Text(s), u"0123456789xab\n0123      x\n0123456789xcd");
  int64_t first = 0, last = 0, left = 0, right = 0;
  GetRectSelectionBounds(&first, &last, &left, &right, s);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(left, 11);
  EXPECT_EQ(right, 11);
  HandleTypedChar('y');  // the column caret moved: the next character follows
  EXPECT_EQ(Text(s), u"0123456789xyab\n0123      xy\n0123456789xycd");
  UndoEdit();
  UndoEdit();
  EXPECT_EQ(Text(s), u"0123456789ab\n0123\n0123456789cd");
}

TEST_F(EditQueueTest, NoKeystrokeIsDroppedAndOrderHolds) {
  EditorSession* s = Active(u"");
  // Every flush runs out of time after one record: what it did not reach waits.
  G_ElapsedMsClock = [] { return now += 5; };
  std::u16string expected;
  for (int i = 0; i < 1000; ++i) {
    const char16_t c = char16_t('a' + i % 26);
    expected += c;
    PendingEdit record;
    record.session = s;
    record.text = std::u16string(1, c);
    ASSERT_TRUE(EditQueue_Push(std::move(record)));  // a full queue is flushed first
    EXPECT_LE(EditQueue_PendingCount(s), kQueueDepth);
  }
  // Before an edit that bypasses the queue (a worker's paste) everything waiting goes in, in order.
  EditQueue_FlushAll(s);
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
  EXPECT_EQ(Text(s), expected);
}

TEST_F(EditQueueTest, APushDuringAFlushRunsAfterTheCurrentRecord) {
  EditorSession* s = Active(u"");
  Document_Core::G_DocumentHooks.requestPreviewUpdate = [s](EditorSession*) {
    if (Text(s) == u"a") SubmitEditCommand(s, kEditText, u"c", 1);  // reached from the apply step
  };
  PendingEdit a, b;
  a.session = b.session = s;
  a.text = u"a";
  b.text = u"b";
  EditQueue_Push(std::move(a));
  EditQueue_Push(std::move(b));
  EditQueue_Flush();
  EXPECT_EQ(Text(s), u"abc");
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
}

TEST_F(EditQueueTest, OnlyAResetSessionLosesItsWaitingRecords) {
  EditorSession* s = Active(u"");
  EditorSession* other = Session(u"");
  for (EditorSession* target : {s, other}) {
    PendingEdit r;
    r.session = target;
    r.text = u"k";
    EditQueue_Push(std::move(r));
  }
  ResetEditorSession(other);  // new serials: its old record belongs to a text that is gone
  EditQueue_Flush();
  EXPECT_EQ(Text(s), u"k");
  EXPECT_EQ(EditQueue_PendingCount(other), 0u);
  tab_.activeSession = other;
  EditQueue_Flush();
  EXPECT_EQ(Text(other), u"");
}

TEST_F(EditQueueTest, TypedCharactersAndEnterFollowTheRules) {
  EditorSession* s = Active(u"ab");
  Caret(s, 0, 2);
  HandleTypedChar(13);
  HandleTypedChar(27);
  HandleTypedChar('x', 1);  // the canvas queued it already
  EXPECT_EQ(Text(s), u"ab");
  HandleTypedChar(9);
  HandleTypedChar(0x1F600);
  EXPECT_EQ(Text(s), u"ab\t\U0001F600");
  s->text.lineEndingKind = 2;  // Enter puts in LF; the save writes CR LF
  InsertNewline();
  EXPECT_EQ(Text(s), u"ab\t\U0001F600\n");
  EXPECT_EQ(CaretOf(s).caretLine, 1);
  s->source.readOnly = 1;
  HandleTypedChar('z');
  EXPECT_EQ(Text(s), u"ab\t\U0001F600\n");
}

}  // namespace
