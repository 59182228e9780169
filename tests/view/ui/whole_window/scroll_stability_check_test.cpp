// The scroll-stability check on the real main window, offscreen, with the program's own
// registrations and clipboard: the view scrolls only as far as the caret needs for a deleted
// line break, a character typed above the view and twenty lines inserted or pasted at the top;
// the check refuses a missing or inactive session; a paste that does not apply on the tick (one
// large enough for the worker) fails it, and edits the view refuses fail every scenario in one
// run; the program-wide view values and the user's clipboard text come back, an empty one too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/window/main_window_fixture.h"
#include "selfcheck/core/core_check_helpers.h"
#include "view/editing/background_paste.h"
#include "view/editing/caret_editing.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

class ScrollStabilityCheck : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    wrap_ = G_WordWrapMode;
    rows_ = G_VisibleRows;
    bar_ = G_VScrollBarShown[0];
    queueBusy_ = G_EditQueueBusy;
    search_ = G_ViewSearchSlots;
    pasteMinUnits_ = G_BackgroundPasteMinUnits;
    // Values the check must put back, apart from the ones it sets.
    G_WordWrapMode = 1;
    G_VisibleRows = 23;
    G_VScrollBarShown[0] = 0;
  }
  void TearDown() override {
    G_WordWrapMode = wrap_;
    G_VisibleRows = rows_;
    G_VScrollBarShown[0] = bar_;
    G_EditQueueBusy = queueBusy_;
    G_ViewSearchSlots = search_;
    G_BackgroundPasteMinUnits = pasteMinUnits_;
    ClearBackgroundOpState();
    MainWindowFixture::TearDown();
  }
  void ExpectViewValuesPutBack() {
    EXPECT_EQ(G_WordWrapMode, 1);
    EXPECT_EQ(G_VisibleRows, 23);
    EXPECT_EQ(G_VScrollBarShown[0], 0);
    EXPECT_EQ(G_EditQueueBusy, 0);
  }
  static std::u16string Lines(const char16_t* prefix, int count) {
    std::u16string text;
    for (int i = 1; i <= count; ++i) {
      text += prefix;
      for (const char c : std::to_string(i)) text += char16_t(c);
      text += u'\n';
    }
    return text;
  }
  int64_t wrap_ = 0, rows_ = 0, pasteMinUnits_ = 0;
  int bar_ = 0, queueBusy_ = 0;
  ViewSearchSlots search_;
};

TEST_F(ScrollStabilityCheck, TheViewScrollsOnlyAsFarAsTheCaretNeeds) {
  EditorSession* s = Session(u"", 0);
  ASSERT_TRUE(Ui::SetClipboardText(u"the user's text"));
  std::string failures = "stale";
  EXPECT_EQ(CheckScrollStability(s, &failures), 1) << failures;
  EXPECT_EQ(failures, "");
  // The document the paste made, with the caret on the last of ten rows.
  std::u16string base = Lines(u"Line ", 40);
  base.pop_back();
  EXPECT_EQ(Document_Core::GetText(s->text, 0, Document_Core::GetLength(s->text)), Lines(u"paste", 20) + base);
  EXPECT_EQ(CaretOf(s).caretLine, 20);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 11);
  EXPECT_EQ(Ui::GetClipboardText(), u"the user's text");
  ExpectViewValuesPutBack();
  EXPECT_EQ(tab_.activeSession, s);
}

TEST_F(ScrollStabilityCheck, RefusesAMissingOrInactiveSessionAndChangesNothing) {
  EditorSession* active = Session(u"active", 0);
  EditorSession* other = CreateEditorSession(&tab_);
  Document_Core::InsertText(other->text, 0, u"other");
  std::string failures;
  EXPECT_EQ(CheckScrollStability(nullptr, &failures), 0);
  EXPECT_EQ(failures, "Scroll stability test: active session is null.\r\n");
  EXPECT_EQ(CheckScrollStability(other, &failures), 0);
  EXPECT_EQ(failures, "Scroll stability test: session under test is not the active session.\r\n");
  EXPECT_EQ(CheckScrollStability(other, nullptr), 0);
  EXPECT_EQ(Document_Core::GetText(other->text, 0, 5), u"other");
  EXPECT_EQ(Document_Core::GetLength(active->text), 6);
  EXPECT_EQ(G_WordWrapMode, 1);  // not touched
  EXPECT_EQ(G_VisibleRows, 23);
}

TEST_F(ScrollStabilityCheck, APasteThatDoesNotApplyFailsAndAnEmptyClipboardComesBack) {
  EditorSession* s = Session(u"", 0);
  Ui::ClearClipboard();
  G_BackgroundPasteMinUnits = 64;  // the check's paste goes to the worker and lands later
  std::string failures;
  EXPECT_EQ(CheckScrollStability(s, &failures), 0);
  EXPECT_EQ(failures,
            "Scroll stability scenario 4 failed: caret row is 0, expected 20 (paste not applied on this tick).\r\n"
            "Scroll stability scenario 4 failed: top line is 0, expected 11 (viewport did not follow the caret).\r\n");
  EXPECT_EQ(Document_Core::GetLineCount(s->text), 40);  // nothing went in behind the failure
  EXPECT_EQ(Ui::GetClipboardText(), u"");
  ExpectViewValuesPutBack();
  EXPECT_EQ(IsBackgroundOpRunning(), 1);
  RequestBackgroundCancel(G_PasteProgress.token);
  for (int i = 0; i < 20000 && IsBackgroundOpRunning(); ++i) {
    Pump();
    if (IsBackgroundOpRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(IsBackgroundOpRunning(), 0);
  EXPECT_EQ(Document_Core::GetLineCount(s->text), 40);
}

TEST_F(ScrollStabilityCheck, EveryEditRefusedDuringABackgroundOperationIsReportedInOneRun) {
  EditorSession* s = Session(u"", 0);
  ASSERT_TRUE(Ui::SetClipboardText(u"the user's text"));
  const int64_t token = BeginBackgroundOp(kOpFindInFiles);  // the editor takes no edits meanwhile
  std::string failures;
  EXPECT_EQ(CheckScrollStability(s, &failures), 0);
  EndBackgroundOp(token);
  EXPECT_EQ(failures,
            "Scroll stability scenario 1 failed: caret row is 20, expected 19.\r\n"
            "Scroll stability scenario 2 failed: top line is 30, expected 5.\r\n"
            "Scroll stability scenario 3 failed: caret row is 0, expected 20.\r\n"
            "Scroll stability scenario 3 failed: top line is 0, expected 11.\r\n"
            "Scroll stability scenario 4 failed: caret row is 0, expected 20 (paste not applied on this tick).\r\n"
            "Scroll stability scenario 4 failed: top line is 0, expected 11 (viewport did not follow the caret).\r\n");
  EXPECT_EQ(Ui::GetClipboardText(), u"the user's text");
  ExpectViewValuesPutBack();
}

}  // namespace
