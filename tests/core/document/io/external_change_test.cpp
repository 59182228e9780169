// The external-change watcher with an injected clock: one question per change, the reload, the
// removed-file question, the 2 s interval, and Live Tail tabs.
#include "core/document/io/external_change.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/work/background_op.h"
#include "core/document/io/disk_space.h"
#include "core/document/document_hooks.h"
#include "core/document/io/document_open.h"
#include "core/document/session/editor_session.h"
#include "core/buffer/piece_table.h"
#include "tests/support/compressed_fixtures.h"
#include "tests/support/test_env.h"
#include "logs/state/live_tail_state.h"

namespace {

using namespace Document_Core;
using QuorvexTest::WriteBytes;

int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

void SetModificationTime(const std::string& path, time_t seconds) {
  const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::u16string g_timedStatus;
void RecordTimedStatus(const std::u16string& text, int64_t) { g_timedStatus = text; }

class ExternalChange : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ElapsedMsClock = FakeClock;
    g_now = 10000;
    G_LastExternalCheckMs = 0;
    G_DocumentHooks = {};
    G_DocumentHooks.messageBox = [this](const std::u16string& title, const std::u16string& text, int) {
      asked_.push_back(title + u"|" + text);
      return answer_;
    };
    G_ShowTimedStatusText = RecordTimedStatus;
    g_timedStatus.clear();
    path_ = QuorvexTest::TempDir() + "/watched_" + std::to_string(++counter_) + ".txt";
    WriteBytes(path_, "version one\n");
    SetModificationTime(path_, 1700000000);
    s_ = CreateEditorSession(&tab_);
    tab_.activeSession = s_;
    G_ActiveTab = &tab_;
    ASSERT_EQ(LoadDocumentFromPath(s_, path_), 1);
  }
  void TearDown() override {
    DestroyEditorSession(s_);
    G_ElapsedMsClock = SystemElapsedMs;
    G_DocumentHooks = {};
    G_ShowTimedStatusText = nullptr;
    G_ActiveTab = nullptr;
  }
  // One check, 2 s after the previous one.
  void Check() {
    g_now += 2000;
    CheckExternalFileChange(nullptr);
  }
  std::u16string Text() { return GetText(s_->text, 0, GetLength(s_->text)); }
  static inline int counter_ = 0;
  TabContext tab_;
  EditorSession* s_ = nullptr;
  std::string path_;
  std::vector<std::u16string> asked_;
  int answer_ = kAnswerNo;
};

const char16_t* kChanged = u"External change detected|The file has changed on disk.\r\nReload from disk now?";

TEST_F(ExternalChange, ATouchedFileIsAskedAboutOncePerChange) {
  Check();
  EXPECT_TRUE(asked_.empty());
  SetModificationTime(path_, 1700000100);  // touched: same size, new time
  g_now += 1999;
  CheckExternalFileChange(nullptr);  // within 2 s of the last check: not looked at
  EXPECT_TRUE(asked_.empty());
  Check();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], kChanged);
  Check();
  Check();
  EXPECT_EQ(asked_.size(), 1u);  // the same state is not asked about again
  // Two changes between two checks: one question.
  WriteBytes(path_, "version two, longer\n");
  WriteBytes(path_, "version three, longest\n");
  Check();
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_EQ(Text(), u"version one\n");  // answered No: the buffer stays

  // With unsaved edits the question says so; Yes reloads and takes a new stamp.
  SetSessionModified(1, s_);
  SetModificationTime(path_, 1700000300);
  answer_ = kAnswerYes;
  Check();
  ASSERT_EQ(asked_.size(), 3u);
  EXPECT_EQ(asked_[2],
            u"External change detected|The file has changed on disk while you have unsaved edits.\r\nReload from "
            u"disk and discard current buffer changes?");
  EXPECT_EQ(Text(), u"version three, longest\n");
  EXPECT_EQ(s_->stamp.modified, 0);
  Check();
  EXPECT_EQ(asked_.size(), 3u);
}

TEST_F(ExternalChange, ARemovedFileAndAFailedReload) {
  unlink(path_.c_str());
  answer_ = kAnswerYes;  // keep the buffer
  Check();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0],
            u"External change detected|The current file was removed or is unavailable on disk.\r\nKeep current buffer?");
  Check();
  EXPECT_EQ(asked_.size(), 1u);
  // It comes back changed: asked again; a reload that fails says so and keeps the buffer.
  WriteBytes(path_, "back\n");
  chmod(path_.c_str(), 0);
  const bool unreadable = access(path_.c_str(), R_OK) != 0;  // root reads anything
  Check();
  ASSERT_EQ(asked_.size(), unreadable ? 3u : 2u);
  if (unreadable) {
    EXPECT_EQ(asked_[2],
              u"Error|Could not reload externally changed file:\r\n" + std::u16string(path_.begin(), path_.end()));
  }
  chmod(path_.c_str(), 0644);
  // Removed again and answered No: the stamp is dropped and the file is no longer compared
  // until it is stamped again (silently, on the next check).
  unlink(path_.c_str());
  answer_ = kAnswerNo;
  const size_t before = asked_.size();
  Check();
  EXPECT_EQ(asked_.size(), before + 1);
  EXPECT_EQ(s_->stamp.stampKnown, 0);
  WriteBytes(path_, "recreated\n");
  Check();
  EXPECT_EQ(s_->stamp.stampKnown, 1);
  EXPECT_EQ(asked_.size(), before + 1);
}

TEST_F(ExternalChange, LiveTailAndUntitledTabsAreNeverAsked) {
  LiveTailOf(s_).LiveTailEnabledState = 1;
  static int polls;
  polls = 0;
  G_PollLiveTail = [](EditorSession*, const std::string&, int64_t, int64_t) { ++polls; };
  WriteBytes(path_, "version one\nmore\n");
  Check();
  EXPECT_EQ(polls, 1);
  unlink(path_.c_str());
  Check();
  EXPECT_EQ(LiveTailOf(s_).LiveTailEnabledState, 0);
  EXPECT_EQ(g_timedStatus, u"Live Tail: stopped (file unavailable).");
  EXPECT_TRUE(asked_.empty());
  G_PollLiveTail = nullptr;

  EditorSession* untitled = CreateEditorSession(&tab_);
  tab_.activeSession = untitled;
  Check();
  Check();
  EXPECT_TRUE(asked_.empty());
  tab_.activeSession = s_;
  DestroyEditorSession(untitled);
}

}  // namespace
