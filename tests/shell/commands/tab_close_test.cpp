// Closing tabs: the last tab kept, the next active tab, Close All stopped by a cancelled question.
#include "shell/commands/tab_close.h"

#include "tests/shell/shell_fixture.h"

namespace {

// The message box hook answers every question with No, except the one whose running number equals
// cancelAt. The count is raised before the comparison and so starts at 1, which means that -1
// never cancels.
class TabCloseTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    Document_Core::G_DocumentHooks.messageBox = [this](const std::u16string&, const std::u16string&, int) {
      ++questions;
      return questions == cancelAt ? int(Document_Core::kAnswerCancel) : int(Document_Core::kAnswerNo);
    };
  }
  int questions = 0;
  int cancelAt = -1;
};

TEST_F(TabCloseTest, TheOnlyTabIsResetNotClosed) {
  EditorSession* only = NewTab();
  only->path = "/tmp/only.txt";
  const int64_t serial = only->serials.serialA;
  EXPECT_EQ(CloseEditorTab(&tab), 1);
  ASSERT_EQ(G_SessionList.size(), 1u);
  // The session object itself survives and stays active; only its content is reset, as the emptied
  // path shows.
  EXPECT_EQ(G_SessionList[0], only);
  EXPECT_EQ(tab.activeSession, only);
  EXPECT_TRUE(only->path.empty());
  EXPECT_EQ(G_SessionSerialCounterA >= serial, true);
}

TEST_F(TabCloseTest, TheNextActiveTab) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  EditorSession* c = NewTab();
  tab.activeSession = c;
  EXPECT_EQ(CloseEditorTab(&tab), 1);
  EXPECT_EQ(tab.activeSession, b);  // the new right-most
  // The list is now a, b. Closing a at the left end hands the focus to b, which moves into its
  // place.
  tab.activeSession = a;
  EXPECT_EQ(CloseEditorTab(&tab), 1);
  EXPECT_EQ(tab.activeSession, b);  // the former second
  EXPECT_EQ(G_SessionList, std::vector<EditorSession*>{b});
}

TEST_F(TabCloseTest, RefusedWhileBusyOrWithoutSession) {
  EXPECT_EQ(CloseEditorTab(nullptr), 0);
  // The tab context exists here but has no active session yet.
  EXPECT_EQ(CloseEditorTab(&tab), 0);
  NewTab();
  NewTab();
  // Any running operation blocks both calls, and the list keeps its two sessions.
  tab.runningKind.store(kOpCsvSort);
  EXPECT_EQ(CloseEditorTab(&tab), 0);
  EXPECT_EQ(CloseAllTabs(&tab), 0);
  tab.runningKind.store(kOpNone);
  EXPECT_EQ(G_SessionList.size(), 2u);
}

TEST_F(TabCloseTest, CloseAllStopsAtACancelledQuestion) {
  EditorSession* a = NewTab();
  EditorSession* b = NewTab();
  EditorSession* c = NewTab();
  // Sessions marked as modified make each close ask its question.
  for (EditorSession* s : {a, b, c}) s->stamp.modified = 1;
  tab.activeSession = a;
  cancelAt = 2;
  EXPECT_EQ(CloseAllTabs(&tab), 0);
  // The first question is answered No and closes one tab; the second is cancelled and stops the
  // run, so two of three remain.
  EXPECT_EQ(G_SessionList.size(), 2u);
  questions = 0;
  cancelAt = -1;
  EXPECT_EQ(CloseAllTabs(&tab), 1);
  EXPECT_EQ(G_SessionList.size(), 1u);
  // Both remaining tabs ask, including the last one, although it stays in the list.
  EXPECT_EQ(questions, 2);
}

}  // namespace
