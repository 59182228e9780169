// A file opened while the window's one tab is still reading a big file in time slices: each file
// ends in a tab of its own, with its own text and name, and the big file's read lets go of what it
// held once its tab has it. An operation started meanwhile supersedes the read: the window's
// timer ends the read (and only it), which lets go of its mapping and leaves its tab empty.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/buffer/piece_table.h"
#include "core/document/background/progress_records.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "tests/support/test_env.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/open/time_sliced_open.h"
#include "view/state/caret_state.h"

namespace {

class OpenWhileReadingWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = QuorvexTest::TestDir();
    Document_Core::G_TimeSlicedThresholdBytes = 1 << 20;  // a few MB take the time-sliced road
    G_TimeSlicedMappedMinimumBytes = 1 << 20;
  }
  void TearDown() override {
    ResetAsyncOpenState();
    MainWindowFixture::TearDown();
    Document_Core::G_TimeSlicedThresholdBytes = 33554432;
    G_TimeSlicedMappedMinimumBytes = 33554432;
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The window's timer steps of the open until it ends.
  static void StepUntilOpened() {
    for (int i = 0; i < 5000 && G_AsyncOpenProgress.active; ++i) {
      RunAsyncOpenStep(nullptr);
      if (G_AsyncOpenProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump();
  }
  static std::u16string Line(EditorSession* s, int64_t line) { return Document_Core::GetLineText(s->text, line); }
  std::string dir_;
};

TEST_F(OpenWhileReadingWindow, ASecondFileGoesToATabOfItsOwnAndTheBigOneStaysInItsTab) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "big line " + std::to_string(i) + "\r\n";
  const std::string bigPath = File("big.log", big);
  const std::string smallPath = File("small.txt", "small one\r\nsecond caf\xc3\xa9\r\n");
  struct Case {
    const char* name;
    const char* second;  // the file opened second: a small one, or the big one again
  } cases[] = {{"small file", "small.txt"}, {"the same big file", "big.log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.front());
    EditorSession* first = Session(u"", 0);  // the window's one empty tab
    ASSERT_EQ(Document_Core::OpenFileInNewSession(first, bigPath), 1);
    ASSERT_TRUE(G_AsyncOpenProgress.active) << "the big file is still being read";
    ASSERT_EQ(G_SessionList.size(), 1u);
    const std::string second = dir_ + "/" + c.second;
    const int opened = Document_Core::OpenFileInNewSession(tab_.activeSession, second);
    StepUntilOpened();
    EXPECT_FALSE(G_AsyncOpenProgress.active);
    EXPECT_EQ(G_AsyncOpen.view.viewAddress, nullptr) << "the read keeps no mapping of its own";
    EXPECT_EQ(G_AsyncOpen.head, nullptr);
    // The big file in the first tab, whole.
    ASSERT_TRUE(FindOpenSession(first));
    EXPECT_EQ(first->path, bigPath);
    EXPECT_EQ(Document_Core::GetLineCount(first->text), 200001);
    EXPECT_EQ(Line(first, 199999), u"big line 199999");
    if (second == smallPath) {
      // The small file in a second tab, which is the one shown; keys reach it.
      ASSERT_EQ(opened, 1);
      ASSERT_EQ(G_SessionList.size(), 2u);
      EditorSession* shown = tab_.activeSession;
      ASSERT_NE(shown, first);
      EXPECT_EQ(shown->path, smallPath);
      EXPECT_EQ(Line(shown, 1), u"second caf\u00e9");
      Key(Ui::KeyCtrl | Ui::VK_End);
      EXPECT_EQ(CaretOf(shown).caretLine, 2);
    } else {
      // The same big file again is refused while the first read runs: one read at a time.
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(G_SessionList.size(), 1u);
    }
  }
}

TEST_F(OpenWhileReadingWindow, AnOperationStartedMeanwhileEndsTheReadAtTheNextTimerStep) {
  std::string big;
  for (int i = 0; i < 200000; ++i) big += "big line " + std::to_string(i) + "\n";
  const std::string bigPath = File("big.log", big);
  EditorSession* tab = Session(u"", 0);
  ASSERT_EQ(Document_Core::OpenFileInNewSession(tab, bigPath), 1);
  ASSERT_TRUE(G_AsyncOpenProgress.active);
  const int64_t conversion = BeginBackgroundOp(kOpBatchConvert);  // as the conversion's Start does
  for (int i = 0; i < 3; ++i) RunBackgroundOpStep(tab);  // the window's timer
  EXPECT_FALSE(G_AsyncOpenProgress.active);
  EXPECT_FALSE(G_AsyncOpen.active);
  EXPECT_EQ(G_AsyncOpen.view.viewAddress, nullptr);
  EXPECT_EQ(TimeSlicedOpenHead(tab), nullptr);
  EXPECT_TRUE(tab->path.empty());
  EXPECT_EQ(IsSessionPristine(tab), 1) << "the tab takes the next file";
  EXPECT_EQ(IsBackgroundOpKind(kOpBatchConvert, conversion), 1) << "the conversion goes on";
  EndBackgroundOp(conversion);
}

}  // namespace
