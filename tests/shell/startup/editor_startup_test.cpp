// Start-up and shutdown: the refusals before the window, the first session, the reports, and the
// shutdown order (workers joined before sessions are freed, settings written when missing).
#include "shell/startup/editor_startup.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/document/crash_recovery.h"
#include "core/document/recent_files.h"
#include "core/work/worker_registry.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/startup/main_loop.h"
#include "shell/startup/shutdown_signals.h"
#include "shell/wiring/ui_hooks.h"
#include "tests/shell/shell_fixture.h"

namespace {

class EditorStartupTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    G_EditorWindowSlots = EditorWindowSlots{};
    G_ExitCode = 0;
  }
  void TearDown() override {
    RemoveShutdownSignals();
    G_EditorWindowSlots = EditorWindowSlots{};
    if (Ui::IsWindow(1)) Ui::CloseWindow(1);
    G_ExitCode = 0;
    Document_Core::G_ConfigDirty = 0;
    ShellFixture::TearDown();
  }
  void OpenerThatWorks() {
    G_EditorWindowSlots.openMainWindow = [](int w, int h) {
      return Ui::OpenWindow(1, 0, 0, w, h, u"Quorvex", Ui::Window_Invisible) == 1 ? 1 : 0;
    };
  }
};

TEST_F(EditorStartupTest, APlatformNobodyCanSeeIsRefused) {
  OpenerThatWorks();
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(EditorDisplayUsable(), 0);
  CliOptions options;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("FATAL: OpenWindow() failed. Check OS windowing resources and window flags."), std::string::npos);
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(EditorDisplayUsable(), platform.empty() && display.empty() ? 0 : 1);
}

TEST_F(EditorStartupTest, AWindowThatDoesNotOpenEndsWithOne) {
  G_EditorWindowSlots.openMainWindow = [](int, int) { return 0; };
  CliOptions options;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FATAL: OpenWindow() failed."), std::string::npos);
}

TEST_F(EditorStartupTest, NoFirstSessionEndsWithOneAfterItsMessage) {
  OpenerThatWorks();
  int provisional = 0;
  G_EditorWindowSlots.buildMainMenu = [&] { provisional = G_SessionList.size() == 1 && CurrentSession() != nullptr; };
  G_SessionManagerHooks.newSession = nullptr;
  std::vector<std::u16string> boxes;
  Ui::SetRequesterHook([&](const Ui::RequesterCall& call) {
    boxes.push_back(call.text);
    return Ui::RequesterAnswer{};
  });
  CliOptions options;
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 1);
  Ui::SetRequesterHook(nullptr);
  EXPECT_EQ(provisional, 1);
  EXPECT_TRUE(G_SessionList.empty());  // the provisional session went again
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Could not initialize first editor session.");
}

TEST_F(EditorStartupTest, TheVisibilityReportSeesTheHiddenThenShownWindow) {
  OpenerThatWorks();
  G_EditorWindowSlots.mainWindowCreatedHidden = [] { return Ui::IsWindowVisible(1) ? 0 : 1; };
  int hiddenSeen = -1, visibleSeen = -1, postWindow = 0;
  EditorStartupChecks checks;
  checks.runPostWindowModes = [&](CliOptions&) {
    ++postWindow;
    hiddenSeen = Ui::IsWindowVisible(1) ? 0 : 1;
    return 0;
  };
  checks.reportStartupVisibility = [&](CliOptions&, int, int visible) { visibleSeen = visible; };
  CliOptions options;
  options.TestStartupVisibility = 1;
  EXPECT_EQ(RunEditor(options, checks), 0);
  EXPECT_EQ(postWindow, 1);
  EXPECT_EQ(hiddenSeen, 1);
  EXPECT_EQ(visibleSeen, 1);
  EXPECT_EQ(G_SessionList.size(), 1u);  // a report ends the run without the shutdown
}

TEST_F(EditorStartupTest, TheStatusLineIsDrawnBeforeTheFirstEvent) {
  OpenerThatWorks();
  int drawn = 0, drawnWhenShown = -1;
  G_UiHooks.renderStatusBar = [&] { ++drawn; };
  EditorStartupChecks checks;
  checks.reportStartupVisibility = [&](CliOptions&, int, int) { drawnWhenShown = drawn; };
  CliOptions options;
  options.TestStartupVisibility = 1;
  EXPECT_EQ(RunEditor(options, checks), 0);
  G_UiHooks.renderStatusBar = nullptr;
  EXPECT_GE(drawnWhenShown, 1);
}

TEST_F(EditorStartupTest, ReadOnlyReportLines) {
  EXPECT_EQ(ReadOnlyReportLine(), "readonly=0 reason=");
  EditorSession* s = NewTab();
  EXPECT_EQ(ReadOnlyReportLine(), "readonly=0 reason=");
  s->source.readOnly = 1;
  SetSessionReadOnlyReason(s, u"Opened read-only (--view)");
  EXPECT_EQ(ReadOnlyReportLine(), "readonly=1 reason=Opened read-only (--view)");
}

TEST_F(EditorStartupTest, ShutdownJoinsAWorkerBeforeItsSessionIsFreedAndWritesMissingSettings) {
  EditorSession* s = NewTab();
  s->path = "/tmp/still-open.txt";
  std::atomic<int> readPath{0};
  ASSERT_TRUE(StartRegisteredWorker([s, &readPath](WorkerHandle&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    readPath.store(s->path == "/tmp/still-open.txt" ? 1 : 2);  // the session is still there
  }));
  int saves = 0;
  G_EditorWindowSlots.settingsFileMissing = [] { return 1; };
  G_EditorWindowSlots.saveConfigState = [&] { return ++saves; };
  ShutdownEditor();
  EXPECT_EQ(readPath.load(), 1);
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(RunningWorkerCount(), 0u);
}

TEST_F(EditorStartupTest, SettingsAreWrittenOnlyWhenChangedOrMissing) {
  int saves = 0;
  G_EditorWindowSlots.settingsFileMissing = [] { return 0; };
  G_EditorWindowSlots.saveConfigState = [&] { return ++saves; };
  ShutdownEditor();
  EXPECT_EQ(saves, 0);
  Document_Core::G_ConfigDirty = 1;
  ShutdownEditor();
  EXPECT_EQ(saves, 1);
}

}  // namespace
