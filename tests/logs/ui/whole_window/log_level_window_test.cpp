// The level filter and Next/Previous Error on the real main window, offscreen, with the program's
// own registrations, over a mapped log too long to read at once: Ctrl+Alt+E filters in the
// background and installs the rows, Esc during the scan leaves the full view, and F8 and Shift+F8
// move through the errors of the level index and say where they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/work/background_op.h"
#include "logs/index/log_index_jobs.h"
#include "logs/index/log_index_publish.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "shell/bars/status_messages.h"
#include "shell/commands/command_states.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "view/rows/display_rows.h"
#include "logs/levels/session_log_levels.h"
#include "view/state/caret_state.h"
#include "view/state/pane_state.h"
#include "view/state/view_metrics.h"

namespace {

constexpr int kCanvas = 17, kStatusLine = 25;

class LogLevelWindow : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const std::string path = QuorvexTest::TestDir() + "/app.log";
    std::string text;
    for (int i = 0; i < 40000; ++i) {
      const bool error = i % 500 == 7;
      text += "2026-01-01T00:00:00Z " + std::string(error ? "ERROR broke " : "INFO fine ") + std::to_string(i) + "\r\n";
      if (error) errors_.push_back(i);
    }
    QuorvexTest::WriteBytes(path, text);
    s_ = CreateEditorSession(&tab_);
    tab_.activeSession = s_;
    ASSERT_EQ(OpenLargeFileInSession(s_, path, 0), 1);
    ClearDeferredJobs();  // no level index until a test builds one
    LargeFile_Buffer::IndexTo(s_->largeIndex, s_->largeIndex.view.size);
    UpdateCommandStates(s_);
    Ui::SetActiveGadget(kCanvas);
    // Status messages last while the tests read them, however slow the machine.
    G_StatusClockForTest = [] { return int64_t(1000); };
  }
  void TearDown() override {
    G_StatusClockForTest = nullptr;
    ClearDeferredJobs();
    MainWindowFixture::TearDown();
  }
  // Main loop passes, each with the frame timer's step (the fixture starts no timers), until the
  // condition holds; the scan's workers need real time between the steps.
  template <class F>
  bool PassUntil(F done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      MainLoopPass(10);
      PumpDeferredJobs();
      RunBackgroundOpStep(s_);
    }
    return done();
  }
  EditorSession* s_ = nullptr;
  std::vector<int64_t> errors_;
};

TEST_F(LogLevelWindow, CtrlAltEFiltersInTheBackgroundAndEscLeavesTheFullView) {
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyAlt | 'E');
  Ui::SimulateKey(1, -1, Ui::VK_Escape);
  Pump();
  ASSERT_TRUE(PassUntil([&] { return tab_.runningKind.load() == kOpNone; }))
      << tab_.runningKind.load() << " pending " << SessionLogLevelsOf(s_).levelFilterPending << " active "
      << SessionLogLevelsOf(s_).levelFilterActive << " cancel " << tab_.cancelRequested.load();
  EXPECT_EQ(SessionLogLevelsOf(s_).levelFilterActive, 0);
  EXPECT_EQ(SessionLogLevelsOf(s_).levelFilterCommand, Cmd_LogFilterOff);
  EXPECT_EQ(GetDisplayLineCount(s_, 0), GetSessionLineCount(s_));

  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyAlt | 'E');
  Pump();
  ASSERT_TRUE(PassUntil([&] { return SessionLogLevelsOf(s_).levelFilterActive == 1; }));
  EXPECT_EQ(SessionLogLevelsOf(s_).levelFilterLines, errors_);
  EXPECT_EQ(GetDisplayLineCount(s_, 0), int64_t(errors_.size()));
  EXPECT_EQ(tab_.runningKind.load(), kOpNone);
}

// The log ends in a line break: the empty line after it is hidden by the filter, so Ctrl+End
// goes to the last error shown, and the view scrolls down to it.
TEST_F(LogLevelWindow, CtrlEndUnderTheLevelFilterGoesToTheLastRowShown) {
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::KeyAlt | 'E');
  Pump();
  ASSERT_TRUE(PassUntil([&] { return SessionLogLevelsOf(s_).levelFilterActive == 1; }));
  ASSERT_EQ(PaneStateOf(s_).TopLineValue, 0);
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::VK_End);
  Pump();
  EXPECT_EQ(CaretOf(s_).caretLine, errors_.back());
  EXPECT_EQ(CaretOf(s_).caretColumn, GetSessionLineLength(s_, errors_.back()));
  const int64_t row = GetLevelFilterRowOfLine(s_, errors_.back());
  EXPECT_EQ(row, int64_t(errors_.size()) - 1);
  EXPECT_GT(PaneStateOf(s_).TopLineValue, 0);
  EXPECT_LE(PaneStateOf(s_).TopLineValue, row);
  EXPECT_LT(row, PaneStateOf(s_).TopLineValue + G_VisibleRows);
  // And back: Ctrl+Home is the first error.
  Ui::SimulateKey(1, -1, Ui::KeyCtrl | Ui::VK_Home);
  Pump();
  EXPECT_EQ(CaretOf(s_).caretLine, errors_.front());
}

TEST_F(LogLevelWindow, F8AndShiftF8MoveThroughTheIndexedErrors) {
  EnqueueDeferredJob(s_, kJobLogLevelIndex, 1);
  ASSERT_TRUE(PassUntil([&] { return HasLevelIndex(s_); }));
  const std::u16string of = u" of " + std::u16string(u"80");
  Ui::SimulateKey(1, -1, Ui::VK_F1 + 7);
  Pump();
  EXPECT_EQ(CaretOf(s_).caretLine, errors_[0]);
  EXPECT_EQ(Ui::GetGadgetText(kStatusLine), u"Error 1" + of);
  Ui::SimulateKey(1, -1, Ui::VK_F1 + 7);
  Pump();
  EXPECT_EQ(CaretOf(s_).caretLine, errors_[1]);
  EXPECT_EQ(Ui::GetGadgetText(kStatusLine), u"Error 2" + of);
  Ui::SimulateKey(1, -1, Ui::KeyShift | (Ui::VK_F1 + 7));
  Ui::SimulateKey(1, -1, Ui::KeyShift | (Ui::VK_F1 + 7));
  Pump();
  EXPECT_EQ(CaretOf(s_).caretLine, errors_.back());  // around the start
  EXPECT_EQ(Ui::GetGadgetText(kStatusLine), u"Error 80" + of);
}

}  // namespace
