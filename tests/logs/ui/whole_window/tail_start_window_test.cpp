// "--tail <file>" on the real main window, offscreen, through the start-up's own calls: whatever
// road the file opens by (read whole, opened in time slices, mapped with its line index built in
// the background), the tab says "Tail: live" and shows the end of the file with the caret after
// the last line, before any line is appended. With QUORVEX_SHOT_DIR set the window is saved there
// as tail_start_<case>.png.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_options.h"
#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_open.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "shell/bars/status_messages.h"
#include "shell/startup/command_line_files.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/carets/live_tail_follow.h"
#include "view/rows/display_rows.h"
#include "view/ui/scroll_bar_canvas.h"
#include "logs/state/live_tail_state.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"

namespace {

struct TailCase {
  const char* name;
  int64_t* threshold;  // the open road's size threshold lowered under the file's size, or null
};

class TailStartWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<TailCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ClearStatusMessage();  // what an earlier test said is not this one's
    if (GetParam().threshold) {
      saved_ = *GetParam().threshold;
      *GetParam().threshold = 1 << 16;
    }
  }
  void TearDown() override {
    if (GetParam().threshold) *GetParam().threshold = saved_;
    G_PendingTailStart = 0;
    G_TailPath.clear();
    ClearDeferredJobs();
    MainWindowFixture::TearDown();
  }
  int64_t saved_ = 0;
};

TEST_P(TailStartWindow, ATailOpensAtTheEndOfTheFile) {
  const std::string path = QuorvexTest::TestDir() + "/big.log";
  std::string text;
  for (int i = 1; i <= 6000; ++i) text += "2026-01-01T00:00:00Z INFO tail line " + std::to_string(i) + "\n";
  text += "2026-01-01T00:00:01Z INFO the last line";
  QuorvexTest::WriteBytes(path, text);
  Session(u"", 0);
  // What start-up does with "--tail big.log".
  CliOptions o;
  o.TailPath = path;
  G_TailPath = path;
  OpenTailFile(o);
  G_PendingTailStart = int(o.TailPending);
  EditorSession* s = tab_.activeSession;
  ASSERT_NE(s, nullptr);
  const auto atEnd = [&] {
    return LiveTailOf(s).LiveTailEnabledState == 1 && !IsBackgroundOpRunning() && CaretOf(s).caretLine == 6000;
  };
  for (int i = 0; i < 3000 && !atEnd(); ++i) {
    MainLoopPass(1);
    PumpDeferredJobs();
    RunBackgroundOpStep(s);
    RunPendingTailStart();  // the frame timer's step
  }
  Pump();
  ASSERT_EQ(LiveTailOf(s).LiveTailEnabledState, 1);
  EXPECT_EQ(GetSessionLineCount(s), 6001);
  EXPECT_EQ(CaretOf(s).caretLine, 6000);
  EXPECT_EQ(CaretOf(s).caretColumn, GetSessionLineLength(s, 6000));
  EXPECT_EQ(PaneStateOf(s).TopLineValue, HighestPaneTop(s, 0)) << "the last rows are in view";
  int64_t trackTop = 0, trackHeight = 0, thumbTop = 0, thumbHeight = 0;
  GetScrollBarThumbGeometry(s, &trackTop, &trackHeight, &thumbTop, &thumbHeight, nullptr, 0);
  EXPECT_EQ(thumbTop + thumbHeight, trackTop + trackHeight) << "the thumb at the bottom";
  EXPECT_NE(Ui::GetGadgetText(Gadget_StatusBar).find(u"Live Tail: on."), std::u16string::npos);
  ClearStatusMessage();  // the status line's own fields again
  Pump();
  EXPECT_NE(Ui::GetGadgetText(Gadget_StatusBar).find(u"Tail: live"), std::u16string::npos)
      << Utf16ToUtf8(Ui::GetGadgetText(Gadget_StatusBar));
  EXPECT_EQ(QuorvexTest::CanvasPixels(), QuorvexTest::CanvasPixelsDrawnAfresh(s)) << "the end is painted";
  QuorvexTest::SaveWindowShot(std::string("tail_start_") + GetParam().name + ".png");
}

INSTANTIATE_TEST_SUITE_P(OpenRoads, TailStartWindow,
                         testing::Values(TailCase{"whole", nullptr},
                                         TailCase{"time_sliced", &Document_Core::G_TimeSlicedThresholdBytes},
                                         TailCase{"mapped", &Document_Core::G_LargeViewThresholdBytes}),
                         [](const testing::TestParamInfo<TailCase>& info) { return std::string(info.param.name); });

}  // namespace
