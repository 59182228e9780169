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
#include "shell/settings/settings_apply.h"
#include "shell/settings/settings_file.h"
#include "shell/startup/shutdown_signals.h"
#include "shell/window/main_window.h"
#include "core/document/settings_record.h"
#include "shell/wiring/ui_hooks.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs RunEditor and ShutdownEditor inside the test process and checks exit codes, stderr text,
// message boxes and the settings file. RunEditor gets its options and a set of check callbacks;
// with TestStartupVisibility set it returns after the report instead of staying in the event loop.
// The tests share the window slots, AppConfig, the settings path and window number 1, so TearDown
// closes that window and restores the configuration before the base fixture frees any remaining
// sessions.
class EditorStartupTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    G_EditorWindowSlots = EditorWindowSlots{};
    G_ExitCode = 0;
    savedConfig_ = AppConfig;
    // The settings file the shutdown writes lives in this test's own folder.
    folder_ = fs::path(testing::TempDir()) /
              (std::string("editor_startup_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The settings file state is reset before the new path is set, so nothing remembered from an
    // earlier test's file carries over.
    ResetSettingsFileState();
    G_SettingsPath = (folder_ / "settings.json").string();
  }
  void TearDown() override {
    // Signal handling belongs to the whole process, so it is taken down here whichever way the
    // test ended.
    RemoveShutdownSignals();
    G_EditorWindowSlots = EditorWindowSlots{};
    // Some tests return with window 1 still open and others never open it, hence the check. A
    // window left behind would hold the number that the next RunEditor needs.
    if (Ui::IsWindow(1)) Ui::CloseWindow(1);
    G_MainMenuBar = 0;  // the menu went with the window
    G_ExitCode = 0;
    Document_Core::G_ConfigDirty = 0;
    AppConfig = savedConfig_;
    ResetSettingsFileState();
    fs::remove_all(folder_);
    ShellFixture::TearDown();
  }
  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ConfigState savedConfig_;
  fs::path folder_;
};

TEST_F(EditorStartupTest, APlatformNobodyCanSeeIsRefused) {
  // Copied into strings before the variables are unset, because a pointer from getenv may not
  // outlive a change to the environment.
  const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(EditorDisplayUsable(), 0);
  CliOptions options;
  testing::internal::CaptureStderr();
  // The refusal has to come as return value 1 with a line on stderr, since no window can show it.
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("FATAL: OpenWindow() failed. Check OS windowing resources and window flags."), std::string::npos);
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  // After the restore the answer follows the machine: 0 where neither variable was set at the
  // start, otherwise 1.
  EXPECT_EQ(EditorDisplayUsable(), platform.empty() && display.empty() ? 0 : 1);
}

TEST_F(EditorStartupTest, AWindowThatDoesNotOpenEndsWithOne) {
  // Another window holds the main window's number, so the main window cannot be opened.
  ASSERT_EQ(Ui::OpenWindow(1, 0, 0, 200, 100, u"in the way", Ui::Window_Invisible), 1);
  CliOptions options;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunEditor(options, EditorStartupChecks{}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("FATAL: OpenWindow() failed."), std::string::npos);
}

TEST_F(EditorStartupTest, NoFirstSessionEndsWithOneAfterItsMessage) {
  int provisional = 0;  // seen by the bars as they are built
  // Becomes 1 only if exactly one session exists and is the current one while the SQL bar is being
  // built. Bars that ask for the current session during start-up depend on this.
  G_EditorWindowSlots.createSqlBar = [&] { provisional = G_SessionList.size() == 1 && CurrentSession() != nullptr; };
  // RegisterShellHooks filled this slot in SetUp. With it empty, SessionManager::NewSession
  // answers null, which makes the first session fail.
  G_SessionManagerHooks.newSession = nullptr;
  std::vector<std::u16string> boxes;
  // The hook answers the message box at once, so the run does not wait for a click, and it keeps
  // the text for the check below.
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
  // The -1 values cannot come from a real report, so a callback that never ran shows up as a
  // failure instead of passing as 0.
  int hiddenSeen = -1, hiddenReported = -1, visibleSeen = -1, postWindow = 0;
  EditorStartupChecks checks;
  checks.runPostWindowModes = [&](CliOptions&) {
    ++postWindow;
    // Read from the window itself, so the hidden flag reported later is compared with what was
    // really on screen at this point.
    hiddenSeen = Ui::IsWindowVisible(1) ? 0 : 1;
    // Returning 0 lets the start-up go on to the visibility report.
    return 0;
  };
  checks.reportStartupVisibility = [&](CliOptions&, int hidden, int visible) {
    hiddenReported = hidden;
    visibleSeen = visible;
  };
  CliOptions options;
  options.TestStartupVisibility = 1;
  EXPECT_EQ(RunEditor(options, checks), 0);
  EXPECT_EQ(postWindow, 1);
  EXPECT_EQ(hiddenSeen, 1);
  EXPECT_EQ(hiddenReported, 1);  // the window was made hidden
  EXPECT_EQ(visibleSeen, 1);
  EXPECT_EQ(G_SessionList.size(), 1u);  // a report ends the run without the shutdown
}

TEST_F(EditorStartupTest, TheStatusLineIsDrawnBeforeTheFirstEvent) {
  int drawn = 0, drawnWhenShown = -1;
  G_UiHooks.renderStatusBar = [&] { ++drawn; };
  EditorStartupChecks checks;
  // Takes the draw count at the moment of the report. Counting after RunEditor returned could not
  // tell an early draw from a late one.
  checks.reportStartupVisibility = [&](CliOptions&, int, int) { drawnWhenShown = drawn; };
  CliOptions options;
  options.TestStartupVisibility = 1;
  EXPECT_EQ(RunEditor(options, checks), 0);
  G_UiHooks.renderStatusBar = nullptr;
  EXPECT_GE(drawnWhenShown, 1);
}

TEST_F(EditorStartupTest, ReadOnlyReportLines) {
  // With no session at all the line must still be complete, with 0 and an empty reason.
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
  // 0 means the worker never got as far as reading, 1 that it found the path intact, 2 that it
  // found something else.
  std::atomic<int> readPath{0};
  ASSERT_TRUE(StartRegisteredWorker([s, &readPath](WorkerHandle&) {
    // The delay keeps the worker running when ShutdownEditor is called, so a shutdown that freed
    // the session first would be caught.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    readPath.store(s->path == "/tmp/still-open.txt" ? 1 : 2);  // the session is still there
  }));
  // The file must be missing at this point, since that is the reason for the write checked below.
  ASSERT_FALSE(fs::exists(G_SettingsPath));
  ShutdownEditor();
  EXPECT_EQ(readPath.load(), 1);
  EXPECT_TRUE(G_SessionList.empty());
  EXPECT_NE(FileBytes(G_SettingsPath).find("\"ConfigVersion\": 9"), std::string::npos) << "the missing file is written";
  EXPECT_EQ(RunningWorkerCount(), 0u);
}

TEST_F(EditorStartupTest, SettingsAreWrittenOnlyWhenChangedOrMissing) {
  // The content is a marker: a shutdown that wrote the settings would replace these three bytes
  // with a full file holding ConfigVersion.
  std::ofstream(G_SettingsPath, std::ios::binary) << "{}\n";
  SyncSettingsFromUi();  // the settings as the live values hold them: nothing left to take
  // Cleared after the sync, so a mark left by it does not count as a change.
  Document_Core::G_ConfigDirty = 0;
  ShutdownEditor();
  EXPECT_EQ(FileBytes(G_SettingsPath), "{}\n") << "unchanged and present: not written";
  // The file is present this time, so the dirty flag alone has to cause the write.
  Document_Core::G_ConfigDirty = 1;
  ShutdownEditor();
  EXPECT_NE(FileBytes(G_SettingsPath).find("\"ConfigVersion\": 9"), std::string::npos) << "changed: written";
}

}  // namespace
