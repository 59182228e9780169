// Live Tail's per-tab record: the core's questions about a tab are answered from it (a new tab is
// not followed and holds its whole file), a reset gives it its defaults in place, and the followed
// file's watch is closed when Live Tail stops and when the tab is reset, closed or freed.
#include "logs/state/live_tail_state.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/document/document_hooks.h"
#include "core/document/io/document_save.h"
#include "core/document/session/command_available.h"
#include "core/document/session/live_tail_slots.h"
#include "core/text/text_utf.h"
#include "core/work/background_op.h"
#include "platform/os/watch/file_watch.h"
#include "tests/support/session_fixture.h"
#include "tests/support/test_env.h"

namespace {

class LiveTailStateTest : public QuorvexTest::SessionFixture {
 protected:
  void SetUp() override {
    dir_ = QuorvexTest::TestDir();
    path_ = dir_ + "/app.log";
    std::ofstream(path_, std::ios::binary) << "one\ntwo\n";
    SessionFixture::SetUp();
  }
  void TearDown() override {
    SessionFixture::TearDown();
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
  }
  // The followed file's watch, as Live Tail opens it when it is switched on.
  int WatchTheFile() {
    SessionLiveTail& t = LiveTailOf(session_);
    t.watch = Platform_Files::OpenFileWatch(path_);
    return t.watch;
  }
  static bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }
  std::string dir_, path_;
};

TEST_F(LiveTailStateTest, ANewTabIsNotFollowedAndHoldsItsWholeFile) {
  ASSERT_NE(G_LiveTailSlots.following, nullptr);  // filled when the library loaded
  EXPECT_EQ(IsLiveTailOn(session_), 0);
  EXPECT_EQ(HoldsOnlyFileEnd(session_), 0);
  EXPECT_EQ(CommandUnavailableReason(u"Paste", session_, 0), u"");
  EXPECT_EQ(CanScriptEditSession(session_), 1);
  ResetSessionSubState(session_);
  G_LiveTailSlots.heldWholeFile(session_);
  EXPECT_EQ(IsLiveTailOn(session_), 0);
}

TEST_F(LiveTailStateTest, TheCoreReadsWhatTheRecordHolds) {
  SessionLiveTail& t = LiveTailOf(session_);
  EXPECT_EQ(&LiveTailOf(static_cast<const EditorSession*>(session_)), &t);
  t.LiveTailEnabledState = 1;
  EXPECT_EQ(IsLiveTailOn(session_), 1);
  EXPECT_EQ(CommandUnavailableReason(u"Paste", session_, 0), u": unavailable while Live Tail is active.");
  EXPECT_EQ(CanScriptEditSession(session_), 0);
  t.LiveTailEnabledState = 0;
  t.trimmed = 1;
  EXPECT_EQ(HoldsOnlyFileEnd(session_), 1);
  t.carried[0] = 0xE2;
  t.carried[4] = 1;
  t.crPending = 1;
  ResetSessionSubState(session_);  // new text came in: the split sequence is dropped, nothing else
  EXPECT_EQ(t.carried[0], 0);
  EXPECT_EQ(t.carried[4], 0);
  EXPECT_EQ(t.crPending, 1);
  EXPECT_EQ(t.trimmed, 1);
}

TEST_F(LiveTailStateTest, ATrimmedTabSavedAsAnotherFileHoldsThatWholeFile) {
  session_->path = path_;
  LiveTailOf(session_).trimmed = 1;
  EXPECT_EQ(Document_Core::SaveDocumentToPath(session_, path_), 0);  // refused: the log is not cut
  std::ifstream in(path_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\n");
  const std::string copy = dir_ + "/copy.txt";
  Document_Core::G_DocumentHooks.saveFileRequester = [&](const std::u16string&, const std::u16string&,
                                                         const std::u16string&, int* pattern) {
    *pattern = 0;
    return Utf8ToUtf16(copy);
  };
  ASSERT_EQ(Document_Core::SaveSessionAs(session_), 1);
  EXPECT_EQ(session_->path, copy);
  EXPECT_EQ(HoldsOnlyFileEnd(session_), 0);
  EXPECT_EQ(Document_Core::SaveDocumentToPath(session_, copy), 1);  // its own file now: allowed
}

TEST_F(LiveTailStateTest, StoppingClearsTheRecordAndClosesTheWatchKeepingTheTrimWhenAsked) {
  for (int keepTrimmed : {1, 0}) {
    SCOPED_TRACE(keepTrimmed);
    SessionLiveTail& t = LiveTailOf(session_);
    t.LiveTailEnabledState = 1;
    t.LiveTailFollowState = 0;
    t.bytesConsumed = 8;
    t.trimmed = 1;
    const int watch = WatchTheFile();
    ASSERT_GE(watch, 0);
    StopSessionLiveTail(session_, keepTrimmed);
    EXPECT_EQ(&LiveTailOf(session_), &t);
    EXPECT_FALSE(IsOpen(watch));
    EXPECT_EQ(t.watch, -1);
    EXPECT_EQ(t.LiveTailEnabledState, 0);
    EXPECT_EQ(t.LiveTailFollowState, 1);
    EXPECT_EQ(t.bytesConsumed, 0);
    EXPECT_EQ(t.trimmed, keepTrimmed);
  }
}

TEST_F(LiveTailStateTest, AResetOrClosingTheTabClosesTheFollowedFilesWatch) {
  SessionLiveTail& t = LiveTailOf(session_);
  t.LiveTailEnabledState = 1;
  t.trimmed = 1;
  int watch = WatchTheFile();
  ASSERT_GE(watch, 0);
  ResetEditorSession(session_);
  EXPECT_EQ(&LiveTailOf(session_), &t);  // in place, with its defaults
  EXPECT_EQ(t.LiveTailEnabledState, 0);
  EXPECT_EQ(t.trimmed, 0);
  EXPECT_FALSE(IsOpen(watch));

  t.LiveTailEnabledState = 1;
  watch = WatchTheFile();
  ASSERT_GE(watch, 0);
  DestroyEditorSession(session_);
  session_ = nullptr;
  EXPECT_FALSE(IsOpen(watch));

  // A session freed at exit, never closed as a tab, closes it too.
  session_ = CreateEditorSession(&tab_);
  LiveTailOf(session_).LiveTailEnabledState = 1;
  watch = WatchTheFile();
  ASSERT_GE(watch, 0);
  std::erase(G_SessionList, session_);  // as the exit frees them, once the list is done with
  FreeEditorSession(session_);
  session_ = nullptr;
  EXPECT_FALSE(IsOpen(watch));
}

}  // namespace
