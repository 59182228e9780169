// Live Tail's follow switch: refused without Live Tail, and what each flip does.
#include <gtest/gtest.h>

#include "tests/view/caret_fixture.h"
#include "view/carets/caret_motion.h"
#include "view/carets/live_tail_follow.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_slots.h"
#include "logs/state/live_tail_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

using ViewTest::CaretFixture;

class LiveTailFollow : public CaretFixture {
 protected:
  void SetUp() override {
    CaretFixture::SetUp();
    G_ViewShellSlots.showStatusMessage = [this](const std::u16string& text, int64_t ms) {
      said_.push_back(text);
      ms_ = ms;
    };
  }
  void TearDown() override {
    G_VisibleRows = savedRows_;
    G_ViewShellSlots.showStatusMessage = nullptr;
    CaretFixture::TearDown();
  }
  // A tailed tab of 50 lines in a view of 10 rows.
  EditorSession* TailedFiftyLines() {
    std::u16string text;
    for (int i = 0; i < 50; ++i) text += u"line\n";
    EditorSession* s = Active(text);
    G_VisibleRows = 10;
    LiveTailOf(s).LiveTailEnabledState = 1;
    return s;
  }
  int64_t savedRows_ = G_VisibleRows;
  std::vector<std::u16string> said_;
  int64_t ms_ = 0;
};

TEST_F(LiveTailFollow, WithoutLiveTailNothingHappens) {
  EditorSession* s = Active(u"a\nb");
  LiveTailOf(s).LiveTailEnabledState = 0;
  EXPECT_EQ(ToggleLiveTailFollow(nullptr), 0);
  EXPECT_EQ(ToggleLiveTailFollow(s), 0);
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 1);
  EXPECT_TRUE(said_.empty());
  tab_.activeSession = nullptr;
  EXPECT_EQ(ToggleLiveTailFollow(nullptr), 0);
}

TEST_F(LiveTailFollow, FreezingAndFollowingAgain) {
  EditorSession* s = Active(u"one\ntwo\nthe last line");
  LiveTailOf(s).LiveTailEnabledState = 1;
  Caret(s, 0, 1);
  ASSERT_EQ(ToggleLiveTailFollow(s), 1);
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 0);
  EXPECT_EQ(said_.back(), u"Live Tail: frozen (auto-scroll paused).");
  EXPECT_EQ(CaretOf(s).caretLine, 0);  // frozen: the reader stays
  ASSERT_EQ(ToggleLiveTailFollow(nullptr), 1);  // the active session
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 1);
  EXPECT_EQ(said_.back(), u"Live Tail: following (auto-scroll on).");
  EXPECT_EQ(ms_, 2500);
  EXPECT_EQ(CaretOf(s).caretLine, 2);
  EXPECT_EQ(CaretOf(s).caretColumn, 13);
}

// The wheel, the bar and keys move the top row through one road: leaving the end freezes,
// reaching it again follows; without Live Tail only the top moves.
TEST_F(LiveTailFollow, MovingTheTopAwayFromTheEndFreezesAndBackFollows) {
  EditorSession* s = TailedFiftyLines();
  const int64_t end = HighestPaneTop(s, 0);
  ASSERT_GT(end, 1);
  ScrollSessionToTop(s, 0, end);
  EXPECT_TRUE(said_.empty()) << "already following at the end";
  ScrollSessionToTop(s, 0, end - 1);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, end - 1);
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 0);
  EXPECT_EQ(said_.back(), u"Live Tail: frozen (auto-scroll paused).");
  ScrollSessionToTop(s, 0, end + 100);  // past the end is the end
  EXPECT_EQ(PaneStateOf(s).TopLineValue, end);
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 1);
  EXPECT_EQ(said_.back(), u"Live Tail: following (auto-scroll on).");
  LiveTailOf(s).LiveTailEnabledState = 0;
  said_.clear();
  ScrollSessionToTop(s, 0, 3);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 3);
  EXPECT_TRUE(said_.empty());
  ScrollSessionToTop(s, 1, 0);  // no second pane without a split
  EXPECT_EQ(PaneStateOf(s).TopLineValue, 3);
}

// Page Up scrolls the view off the end: frozen, as the wheel would; Page Down back to the last
// line reaches the end again: following.
TEST_F(LiveTailFollow, PageKeysFreezeAndFollowThroughTheSameRoad) {
  EditorSession* s = TailedFiftyLines();
  FollowLiveTailEnd(s);
  ASSERT_EQ(PaneStateOf(s).TopLineValue, HighestPaneTop(s, 0));
  MoveCaretPageUp(0);
  MoveCaretPageUp(0);
  EXPECT_LT(PaneStateOf(s).TopLineValue, HighestPaneTop(s, 0));
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 0);
  ASSERT_FALSE(said_.empty());
  EXPECT_EQ(said_.back(), u"Live Tail: frozen (auto-scroll paused).");
  for (int i = 0; i < 4; ++i) MoveCaretPageDown(0);
  EXPECT_EQ(PaneStateOf(s).TopLineValue, HighestPaneTop(s, 0));
  EXPECT_EQ(LiveTailOf(s).LiveTailFollowState, 1);
  EXPECT_EQ(said_.back(), u"Live Tail: following (auto-scroll on).");
}

}  // namespace
