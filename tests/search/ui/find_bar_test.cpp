// The find bar's controls offscreen: reading them into the session, the scope list and its Line
// Range prompt (a cancelled prompt puts the scope back), showing the rows, and enabling them.
#include <gtest/gtest.h>

#include "core/document/session/editor_session.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "search/editor/find/find_options.h"
#include "search/ui/find_bar.h"
#include "tests/support/typed_answers.h"
#include "view/find/find_scope.h"
#include "search/state/find_texts_state.h"

namespace {

class FindBar : public ::testing::Test {
 protected:
  // The window is opened before the controls that go into it are created. The bindings are empty,
  // so the tests call the find bar's functions directly.
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 800, 400, u"Find bar", 0), 1);
    FindBar_Create();
    FindBar_Bind(FindBarBindings{});
    G_ActiveTab = &tab_;
    session_ = CreateEditorSession(&tab_);
    tab_.activeSession = session_;
    // The hook gets the addresses of both members: each prompt is recorded in prompts_, and a test
    // changes answer_ between calls to choose the next reply. An empty answer acts as Cancel.
    Ui::SetRequesterHook(QuorvexTest::TypedAnswers(&prompts_, &answer_));
  }
  // The hook goes first because it points into this fixture. The scope, range, visibility and
  // regex globals outlive the fixture, so they are put back for the next test.
  void TearDown() override {
    Ui::SetRequesterHook({});
    DestroyEditorSession(session_);
    G_ActiveTab = nullptr;
    G_FindScope = kFindInDocument;
    G_FindLineRangeFirst = G_FindLineRangeLast = 1;
    G_FindBarVisible = G_ReplaceRowVisible = 0;
    G_RegexAvailable = 1;
    Ui::CloseWindow(1);
    // Empties the event queue, so events left from this window don't reach the next test.
    while (Ui::WaitWindowEvent(0) != Ui::Ev_None) {
    }
  }
  TabContext tab_;
  EditorSession* session_ = nullptr;
  std::vector<Ui::RequesterCall> prompts_;
  std::u16string answer_;
};

TEST_F(FindBar, ReadsTheControlsIntoTheSession) {
  Ui::SetGadgetText(FindCtl_Field, u"needle");
  Ui::SetGadgetText(FindCtl_ReplaceField, u"thread");
  Ui::SetGadgetState(FindCtl_MatchCase, 1);
  Ui::SetGadgetState(FindCtl_Regex, 1);
  ReadFindBarOptions(session_);
  EXPECT_EQ(FindTextsOf(session_).SearchText, u"needle");
  EXPECT_EQ(FindTextsOf(session_).ReplaceText, u"thread");
  EXPECT_EQ(GetFindFlags(session_), 5);
  // Reading unchanged controls a second time must not move the revision, or an identical search
  // would look like a new one.
  const int64_t revision = FindTextsOf(session_).findRevision;
  ReadFindBarOptions(session_);
  EXPECT_EQ(FindTextsOf(session_).findRevision, revision);
  // The Regex box is still on; the option reads as 0 because availability overrides the control.
  G_RegexAvailable = 0;
  ReadFindBarOptions(session_);
  EXPECT_EQ(FindTextsOf(session_).regex, 0);
}

TEST_F(FindBar, LineRangeScopePromptsOnceAndACancelPutsTheScopeBack) {
  // Starts from a scope other than the fixture's usual kFindInDocument, so the cancel below shows
  // that the previous scope comes back, not merely a default.
  Ui::SetGadgetState(FindCtl_Scope, kFindInAllTabs);
  ReadFindBarOptions(session_);
  EXPECT_EQ(G_FindScope, kFindInAllTabs);
  Ui::SetGadgetState(FindCtl_Scope, kFindInLineRange);
  ReadFindBarOptions(session_);  // cancelled
  ASSERT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(prompts_[0].title, u"Find Range");
  EXPECT_EQ(prompts_[0].text, u"Line range (start-end):");
  EXPECT_EQ(prompts_[0].initial, u"1-1");
  EXPECT_EQ(G_FindScope, kFindInAllTabs);
  EXPECT_EQ(Ui::GetGadgetState(FindCtl_Scope), kFindInAllTabs);
  // The range is typed backwards and gets ordered: "9-3" is stored as first 3, last 9.
  answer_ = u"9-3";
  Ui::SetGadgetState(FindCtl_Scope, kFindInLineRange);
  ReadFindBarOptions(session_);
  EXPECT_EQ(G_FindScope, kFindInLineRange);
  EXPECT_EQ(G_FindLineRangeFirst, 3);
  EXPECT_EQ(G_FindLineRangeLast, 9);
  ReadFindBarOptions(session_);  // already the scope: no prompt
  EXPECT_EQ(prompts_.size(), 2u);
  // Called directly, a cancelled prompt answers 0 and keeps the range. Its preset is the stored
  // range in order, "3-9", not the "9-3" that was typed.
  answer_ = u"";
  EXPECT_EQ(PromptFindLineRange(), 0);
  EXPECT_EQ(prompts_.back().initial, u"3-9");
  EXPECT_EQ(G_FindLineRangeFirst, 3);
}

TEST_F(FindBar, RowsShowAndControlsEnable) {
  FindBar_Show(1, 1);
  EXPECT_TRUE(Ui::IsGadgetVisible(FindCtl_Field));
  EXPECT_TRUE(Ui::IsGadgetVisible(FindCtl_ReplaceAll));
  EXPECT_FALSE(Ui::IsGadgetVisible(FindCtl_Clear));  // the field is empty
  FindBar_Close();
  EXPECT_EQ(G_FindBarVisible, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(FindCtl_Scope));
  // In a read-only session the bar opens with its search controls, but the replace row stays
  // hidden although it is asked for.
  session_->source.readOnly = 1;
  FindBar_Open(1);
  EXPECT_TRUE(Ui::IsGadgetVisible(FindCtl_Next));
  EXPECT_FALSE(Ui::IsGadgetVisible(FindCtl_ReplaceField));
  // The search field stays usable while Regex and Replace are disabled; the call with zeros below
  // brings Regex back.
  FindBar_EnableControls(0, 1, 1);
  EXPECT_TRUE(Ui::IsGadgetEnabled(FindCtl_Field));
  EXPECT_FALSE(Ui::IsGadgetEnabled(FindCtl_Regex));
  EXPECT_FALSE(Ui::IsGadgetEnabled(FindCtl_Replace));
  FindBar_EnableControls(0, 0, 0);
  EXPECT_TRUE(Ui::IsGadgetEnabled(FindCtl_Regex));
}

}  // namespace
