// Live Tail's follow switch: refused without Live Tail, and what each flip does.
#include <gtest/gtest.h>

#include "tests/view/caret_fixture.h"
#include "view/carets/live_tail_follow.h"
#include "view/wiring/view_slots.h"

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
    G_ViewShellSlots.showStatusMessage = nullptr;
    CaretFixture::TearDown();
  }
  std::vector<std::u16string> said_;
  int64_t ms_ = 0;
};

TEST_F(LiveTailFollow, WithoutLiveTailNothingHappens) {
  EditorSession* s = Active(u"a\nb");
  s->liveTail.LiveTailEnabledState = 0;
  EXPECT_EQ(ToggleLiveTailFollow(nullptr), 0);
  EXPECT_EQ(ToggleLiveTailFollow(s), 0);
  EXPECT_EQ(s->liveTail.LiveTailFollowState, 1);
  EXPECT_TRUE(said_.empty());
  tab_.activeSession = nullptr;
  EXPECT_EQ(ToggleLiveTailFollow(nullptr), 0);
}

TEST_F(LiveTailFollow, FreezingAndFollowingAgain) {
  EditorSession* s = Active(u"one\ntwo\nthe last line");
  s->liveTail.LiveTailEnabledState = 1;
  Caret(s, 0, 1);
  ASSERT_EQ(ToggleLiveTailFollow(s), 1);
  EXPECT_EQ(s->liveTail.LiveTailFollowState, 0);
  EXPECT_EQ(said_.back(), u"Live Tail: frozen (auto-scroll paused).");
  EXPECT_EQ(s->caret.caretLine, 0);  // frozen: the reader stays
  ASSERT_EQ(ToggleLiveTailFollow(nullptr), 1);  // the active session
  EXPECT_EQ(s->liveTail.LiveTailFollowState, 1);
  EXPECT_EQ(said_.back(), u"Live Tail: following (auto-scroll on).");
  EXPECT_EQ(ms_, 2500);
  EXPECT_EQ(s->caret.caretLine, 2);
  EXPECT_EQ(s->caret.caretColumn, 13);
}

}  // namespace
