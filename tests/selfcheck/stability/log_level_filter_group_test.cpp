// The stability suite's log level and log filter group, run over the program's own wiring and
// main window as the suite runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/session/editor_session.h"
#include "core/text/timestamps/log_timestamps.h"
#include "logs/index/log_level_index.h"
#include "selfcheck/stability/log_level_filter_checks.h"
#include "shell/commands/command_table.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/test_env.h"
#include "logs/levels/session_log_levels.h"

namespace {

// Runs the log filter checks against a real main window and looks at what they leave behind. The
// fixture brings up the window first, then compiles the timestamp patterns, opens an empty session
// and hands its record, run_, to the group. Checkpoint lines land in logged_, so their text and
// order can be compared. Tear-down drops deferred jobs before the window goes, so none is left
// waiting for it.
class LogLevelFilterGroup : public QuorvexTest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    CompileLogTimestampRegexes();
    run_.session = Session(u"", 0);
    run_.scratchFolder = QuorvexTest::TestDir();
    run_.checkpoint = [this](const std::string& line) { logged_.push_back(line); };
  }
  void TearDown() override {
    ClearDeferredJobs();
    MainWindowFixture::TearDown();
  }
  StabilityGroupRun run_;
  std::vector<std::string> logged_;
};

TEST_F(LogLevelFilterGroup, EverySectionPassesAndTheSessionIsLeftAsItWas) {
  EditorSession* s = run_.session;
  // Taken before the run, since the later comparison is with whatever the wiring had set, not with
  // a fixed value.
  const int enabled = CommandTable[95].enabled;
  RunLogLevelFilterChecks(run_);
  EXPECT_EQ(run_.ok, 1) << run_.failureText;
  EXPECT_EQ(run_.failureText, "");
  EXPECT_EQ(logged_, (std::vector<std::string>{"Point 15: Log filter milestone", "Point 15a: before LogLevelScan task",
                                               "Point 15b: mapped log filter test"}));
  EXPECT_EQ(SessionLogLevelsOf(s).levelFilterActive, 0);
  EXPECT_EQ(SessionLogLevelsOf(s).levelFilterCommand, Cmd_LogFilterOff);
  EXPECT_EQ(SessionLogLevelsOf(s).levelIndex, nullptr);
  EXPECT_EQ(CommandTable[95].enabled, enabled);
  EXPECT_EQ(GetSessionLineCountOrZero(s), 1);
  EXPECT_FALSE(IsMappedLargeFile(s));
}

TEST_F(LogLevelFilterGroup, AMissingSessionIsOneFailure) {
  run_.session = nullptr;
  RunLogLevelFilterChecks(run_);
  EXPECT_EQ(run_.ok, 0);
  // The wording is left open; a line break only shows that a finished sentence was recorded.
  EXPECT_NE(run_.failureText.find("\r\n"), std::string::npos);
}

}  // namespace
