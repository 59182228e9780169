// A paste at or above the worker threshold (lowered here): it is prepared on a worker while the
// status line shows its progress, lands whole and in order with the document's line break, is
// one undo step, and a cancel (also one that comes after the worker finished) changes nothing.
#include "view/editing/background_paste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/buffer/clipboard_slot.h"
#include "core/buffer/undo/undo_history.h"
#include "core/document/background/progress_records.h"
#include "core/document/background/progress_status.h"
#include "core/document/background/worker_events.h"
#include "core/work/worker_registry.h"
#include "tests/view/caret_fixture.h"
#include "view/editing/caret_editing.h"
#include "view/editing/clipboard_edits.h"
#include "view/editing/edit_queue.h"
#include "view/carets/caret_position.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/editing/typing_edits.h"
#include "view/wiring/view_slots.h"
#include "view/state/caret_state.h"

namespace {

using ViewTest::CaretFixture;

class BackgroundPasteTest : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    Document_Core::G_GetClipboardText = [this] { return clipboard; };
    RegisterBackgroundPaste();
    G_BackgroundPasteMinUnits = 64;
    G_BackgroundPasteHold = [this] {
      std::unique_lock<std::mutex> lock(mutex);
      released.wait(lock, [this] { return open; });
    };
  }
  void TearDown() override {
    Release();
    while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DiscardHeadlessWorkerEvents();
    EndBackgroundOp(0);
    G_BackgroundPasteHold = nullptr;
    G_BackgroundPasteMinUnits = int64_t(1) << 20;
    G_PasteProgress = PasteProgress{};
    G_WorkerEventHooks = WorkerEventHooks{};
    G_StatusMessage.clear();
    Document_Core::G_GetClipboardText = nullptr;
    CaretFixture::TearDown();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    released.notify_all();
  }
  // Lets the worker go and handles its events until the paste has ended.
  void Finish() {
    Release();
    for (int i = 0; i < 20000 && IsBackgroundOpRunning(); ++i) {
      DispatchPendingEvents();
      if (IsBackgroundOpRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(IsBackgroundOpRunning());
  }

  std::u16string clipboard;
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
};

// Lines "line 0" ... numbered, so that order and completeness show, joined by `brk`.
std::u16string Numbered(int lines, const std::u16string& brk) {
  std::u16string out;
  for (int i = 0; i < lines; ++i) {
    if (i) out += brk;
    for (char c : "line " + std::to_string(i)) out += char16_t(c);
  }
  return out;
}

TEST_F(BackgroundPasteTest, LandsWholeAfterTheWorkerAsOneUndoStep) {
  EditorSession* s = Active(u"head SELECTED tail");
  SetStreamSelection(5, 13, s);
  clipboard = Numbered(300, u"\n");
  PasteFromClipboard();
  // Running: nothing changed yet, the status line says so, and typing is refused.
  EXPECT_EQ(Text(s), u"head SELECTED tail");
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  EXPECT_EQ(G_StatusMessage, u"Pasting\u2026 0%  (Esc: cancel)");
  InsertTextAtCaret(s, u"x");
  EXPECT_EQ(Text(s), u"head SELECTED tail");
  Finish();
  EXPECT_EQ(Text(s), u"head " + clipboard + u" tail");
  EXPECT_EQ(CaretOf(s).caretLine, 299);
  EXPECT_EQ(CaretOf(s).caretColumn, 8);  // after "line 299"
  EXPECT_EQ(s->text.modified, 1);
  EXPECT_FALSE(CaretOf(s).hasStreamSelection);
  // A typed character after it is a step of its own.
  G_EditQueueBusy = 1;
  InsertTextAtCaret(s, u"!");
  G_EditQueueBusy = 0;
  UndoEdit();
  EXPECT_EQ(Text(s), u"head " + clipboard + u" tail");
  UndoEdit();
  EXPECT_EQ(Text(s), u"head SELECTED tail");
  RedoEdit();
  EXPECT_EQ(Text(s), u"head " + clipboard + u" tail");
  // One unit below the threshold goes through the queue at once.
  const std::u16string before = Text(s);
  clipboard = std::u16string(size_t(G_BackgroundPasteMinUnits - 1), u'y');
  PasteFromClipboard();
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
  EXPECT_EQ(Text(s).size(), before.size() + clipboard.size());
  EXPECT_NE(Text(s).find(clipboard), std::u16string::npos);
}

// Keys still waiting in the queue go in before the worker takes the caret, in their order.
TEST_F(BackgroundPasteTest, KeysWaitingInTheQueueLandBeforeThePaste) {
  EditorSession* s = Active(u"ab");
  Caret(s, 0, 1);
  ASSERT_EQ(SubmitEditCommand(s, kEditText, u"K", 0), 1);  // typed, its flush not reached yet
  ASSERT_EQ(SubmitEditCommand(s, kEditText, u"L", 0), 1);
  ASSERT_EQ(EditQueue_PendingCount(s), 2u);
  clipboard = Numbered(300, u"\n");
  PasteFromClipboard();
  EXPECT_EQ(EditQueue_PendingCount(s), 0u);
  EXPECT_EQ(Text(s), u"aKLb");
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  Finish();
  EXPECT_EQ(Text(s), u"aKL" + clipboard + u"b");
}

TEST_F(BackgroundPasteTest, LineNumbersThatOutgrowTheGutterWidenIt) {
  EditorSession* s = Active(u"x");
  const int64_t before = GetGutterWidthPx(s);
  clipboard = Numbered(20, u"\n");
  PasteFromClipboard();
  Finish();
  EXPECT_EQ(GetGutterWidthPx(s), before);  // two digits fit
  clipboard = Numbered(100000, u"\n");
  PasteFromClipboard();
  Finish();
  EXPECT_EQ(GetGutterWidthPx(s), GutterWidthForLines(100020));
  EXPECT_GT(GetGutterWidthPx(s), before);
}

// The pasted text breaks its lines with LF in a CR LF document too (the save writes CR LF).
TEST_F(BackgroundPasteTest, EveryBreakOfAPasteBecomesLfInACrLfDocument) {
  EditorSession* s = Active(u"one\r\ntwo");
  s->text.lineEndingKind = 2;
  Caret(s, 1, 0);
  clipboard = Numbered(40, u"\n") + u"\r" + Numbered(40, u"\r\n") + u"\r\n";
  PasteFromClipboard();
  Finish();
  const std::u16string expected = u"one\r\n" + Numbered(40, u"\n") + u"\n" + Numbered(40, u"\n") + u"\ntwo";
  EXPECT_EQ(Text(s), expected);
  EXPECT_EQ(Document_Core::GetLineCount(s->text), 82);
  EXPECT_EQ(CaretOf(s).caretLine, 81);
  EXPECT_EQ(CaretOf(s).caretColumn, 0);
  UndoEdit();
  EXPECT_EQ(Text(s), u"one\r\ntwo");
}

// Esc while the worker runs, and Esc after it finished but before its result was handled.
TEST_F(BackgroundPasteTest, ACanceledPasteChangesNothing) {
  for (const bool afterWorker : {false, true}) {
    SCOPED_TRACE(afterWorker ? "canceled after the worker finished" : "canceled while the worker runs");
    open = false;
    EditorSession* s = Active(u"keep\nthis");
    Document_Core::StartFreshHistory(s->text, 1);  // a document as opened: unmodified, no history
    Caret(s, 1, 2);
    clipboard = Numbered(200, u"\r\n");
    PasteFromClipboard();
    ASSERT_EQ(IsBackgroundOpRunning(), 1);
    const int64_t generation = s->text.generation;
    if (afterWorker) {
      Release();
      while (ReapFinishedWorkers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RequestBackgroundCancel(G_PasteProgress.token);
    Finish();
    EXPECT_EQ(Text(s), u"keep\nthis");
    EXPECT_EQ(s->text.generation, generation);
    EXPECT_EQ(s->text.modified, 0);
    EXPECT_TRUE(s->text.undoList.empty());
    EXPECT_EQ(CaretOf(s).caretLine, 1);
    EXPECT_EQ(CaretOf(s).caretColumn, 2);
    EXPECT_EQ(G_StatusMessage, u"Paste canceled.");
    EXPECT_EQ(G_PasteProgress.active, 0);
  }
}

}  // namespace
