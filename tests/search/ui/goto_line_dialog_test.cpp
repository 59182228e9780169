// The Go to Line prompt: its title, prompt and preset answer, and where each answer takes the
// caret (Cancel and a blank answer leave it where it was).
#include <gtest/gtest.h>

#include <vector>

#include "core/buffer/piece_table.h"
#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_requesters.h"
#include "search/ui/goto_line_dialog.h"
#include "tests/support/typed_answers.h"
#include "view/state/caret_state.h"

namespace {

class GotoLinePrompt : public ::testing::Test {
 protected:
  // Inserts four lines, the last without a break. The caret counts them from 0 to 3, the prompt
  // from 1 to 4.
  void SetUp() override {
    G_ActiveTab = &tab_;
    session_ = CreateEditorSession(&tab_);
    tab_.activeSession = session_;
    Document_Core::InsertText(session_->text, 0, u"one\ntwo\nthree\nfour");
    Ui::SetRequesterHook(QuorvexTest::TypedAnswers(&calls_, &answer_));
  }
  void TearDown() override {
    // The hook holds pointers to calls_ and answer_, so it is removed before they go away.
    Ui::SetRequesterHook({});
    DestroyEditorSession(session_);
    G_ActiveTab = nullptr;
  }
  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::vector<Ui::RequesterCall> calls_;
  std::u16string answer_;  // empty: Cancel
};

TEST_F(GotoLinePrompt, AsksWithTheCaretLineAndJumps) {
  CaretOf(session_).caretLine = 1;
  answer_ = u"3";
  GotoLineDialog(session_);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].kind, Ui::Request_Input);
  EXPECT_EQ(calls_[0].title, u"Go to Line");
  EXPECT_EQ(calls_[0].text, u"Line number (1 - 4):");
  EXPECT_EQ(calls_[0].initial, u"2");
  EXPECT_EQ(CaretOf(session_).caretLine, 2);
  const struct {
    const char16_t* answer;
    int64_t line;
  } cases[] = {{u"abc", 0}, {u"99", 3}, {u"  ", 3}, {u"", 3}, {u"2", 1}};
  for (const auto& c : cases) {
    answer_ = c.answer;
    GotoLineDialog(session_);
    EXPECT_EQ(CaretOf(session_).caretLine, c.line) << "answer of " << std::u16string(c.answer).size() << " characters";
  }
  // Without a session nothing is asked: the six calls are the first one and the five cases.
  GotoLineDialog(nullptr);
  EXPECT_EQ(calls_.size(), 6u);
}

}  // namespace
