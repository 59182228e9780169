// The status-line texts of running background operations, kind by kind.
#include "core/document/background/progress_status.h"

#include <gtest/gtest.h>

#include "core/work/background_op.h"
#include "core/document/session/editor_session.h"
#include "core/document/background/progress_records.h"
#include "tests/core/document/progress_records_reset.h"

namespace {

// Checks the status texts that FormatProgressStatus builds from the global progress records: a
// test fills a record, names the running kind and reads G_StatusMessage back. The fixture puts its
// own functions in the clock and the two slots, so the tests control the match count and can count
// scroll-bar refreshes. These globals outlive a test, so the fixture resets them around each one.
int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

class ProgressStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    G_ElapsedMsClock = FakeClock;
    G_ProgressStatusSlots.searchResultsCount = [this] { return results_; };
    G_ProgressStatusSlots.refreshScrollBars = [this](EditorSession*) { ++scrollRefreshes_; };
    G_StatusMessage.clear();
    QuorvexTest::ResetProgressRecords();
  }
  void TearDown() override {
    G_ElapsedMsClock = SystemElapsedMs;
    // The slot lambdas capture this fixture, so they must be gone before it is destroyed.
    G_ProgressStatusSlots = ProgressStatusSlots{};
    G_RunningBackgroundKind = kOpNone;
    QuorvexTest::ResetProgressRecords();
  }
  // Returns whatever G_StatusMessage holds after the call, so a kind that writes no text gives
  // back the earlier message.
  std::u16string Run(int kind) {
    G_RunningBackgroundKind = kind;
    FormatProgressStatus();
    return G_StatusMessage;
  }
  int64_t results_ = 0;
  int scrollRefreshes_ = 0;
};

TEST_F(ProgressStatus, FindCutsLongSearchTextsAt28) {
  // 29 characters are one over the limit: 25 are kept and three dots bring the text back to 28. 50
  // of 200 gives 25%.
  G_FindProgress = FindProgress{1, std::u16string(29, u'a'), 200, 50, 0};
  EXPECT_EQ(Run(kOpFind), u"Finding " + std::u16string(25, u'a') + u"... 25%  (Esc: cancel)");
  G_FindProgress.searchText = std::u16string(28, u'b');
  // The finished flag gives 100% although the position is still 50 of 200.
  G_FindProgress.finished = 1;
  EXPECT_EQ(Run(kOpFind), u"Finding " + std::u16string(28, u'b') + u" 100%  (Esc: cancel)");
}

TEST_F(ProgressStatus, FindAllCountsEarlierTabsAndTheTabBeingSearched) {
  TabContext tab;
  G_ActiveTab = &tab;
  EditorSession* s = CreateEditorSession(&tab);
  Document_Core::SetText(s->text, u"a\nb\nc\nd\n", "", 1);
  results_ = 3;
  G_FindAllProgress = FindAllProgress{1, u"abc", 47, 0, 6, 200, 0};  // offset 6 is line 3
  EXPECT_EQ(Run(kOpFindAll), u"Searching all tabs: abc 25%  matches:3  (Esc: cancel)");
  DestroyEditorSession(s);
  // The tab is a local of this test, so the global must not keep pointing to it.
  G_ActiveTab = nullptr;
}

TEST_F(ProgressStatus, TextsOfEveryKind) {
  G_FindInFilesProgress.active = 1;
  G_FindInFilesProgress.searchText = u"needle";
  G_FindInFilesProgress.total = 0;  // becomes 1
  G_FindInFilesProgress.done = 0;
  results_ = 12;
  EXPECT_EQ(Run(kOpFindInFiles), u"Searching files: needle 0%  matches:12  (Esc: cancel)");
  EXPECT_EQ(G_FindInFilesProgress.total, 1);

  G_LineFilterProgress = LineFilterProgress{1, u"ERROR", 400, 100, 17, 0};
  EXPECT_EQ(Run(kOpLineFilter), u"Filtering ERROR 25%  visible:17  (Esc: cancel)");
  EXPECT_EQ(G_LineFilterProgress.percent, 25);

  G_AsyncOpenProgress.active = 1;
  G_AsyncOpenProgress.mode = 2;
  G_AsyncOpenProgress.path = "/logs/big.log";
  G_AsyncOpenProgress.fileSize = 1000;
  G_AsyncOpenProgress.scanBytePos = 5000;  // clamped to the size
  G_AsyncOpenProgress.lines = 77;
  EXPECT_EQ(Run(kOpAsyncOpen), u"Opening big.log 100%  scan lines:77  (Esc: cancel)");
  G_AsyncOpenProgress.mode = 0;
  G_AsyncOpenProgress.fileSize = 0;  // no file: position 0, and a size of 0 gives 0 %
  EXPECT_EQ(Run(kOpAsyncOpen), u"Opening big.log 0%  lines:77  (Esc: cancel)");
}

TEST_F(ProgressStatus, InactiveRecordsChangeNothingAndOtherKindsOnlyRefreshTheScrollBars) {
  G_StatusMessage = u"kept";
  // An inactive record ends the call before the refresh, while the replace kind below sets no text
  // but still refreshes once.
  EXPECT_EQ(Run(kOpFind), u"kept");
  EXPECT_EQ(scrollRefreshes_, 0);
  EXPECT_EQ(Run(kOpReplaceInFiles), u"kept");
  EXPECT_EQ(scrollRefreshes_, 1);
  G_FindProgress.active = 1;
  Run(kOpFind);
  EXPECT_EQ(scrollRefreshes_, 2);
  G_AsyncOpenProgress.active = 1;
  Run(kOpAsyncOpen);
  EXPECT_EQ(scrollRefreshes_, 2);  // not while opening
}

TEST(ProgressPercent, TruncatesAndClamps) {
  // 200 / 3 is 66.67, which is cut to 66 and not rounded to 67.
  EXPECT_EQ(ProgressPercent(2, 3), 66);
  EXPECT_EQ(ProgressPercent(250, 100), 100);
  EXPECT_EQ(ProgressPercent(-5, 100), 0);
  EXPECT_EQ(ProgressPercent(5, 0), 0);
}

}  // namespace
