// The editor's whole run as a user starts it, in a process of its own: a test forks its own
// program filtered to a child test, which runs the editor over a file with the program's own
// registrations and drives it from the main loop, then the window's close box ends it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_slots.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "platform/ui/modal/ui_modal.h"
#include "scripting/host/js_host.h"
#include "shell/startup/editor_startup.h"
#include "shell/startup/main_loop.h"
#include "tests/support/window/main_loop_driver.h"

namespace QuorvexTest {

// Starts this test program again with only `test` run and the variables set; the child's pid.
inline pid_t StartChildTest(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const std::string filter = "--gtest_filter=" + test;
    execl("/proc/self/exe", "child-test", filter.c_str(), nullptr);
    _exit(127);
  }
  return pid;
}

// The child's exit code, -1 when it did not end by itself.
inline int WaitForChildTest(pid_t pid) {
  int status = 0;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The editor's run over the file; `step` is called from its main loop every few milliseconds
// while the loop runs (MainLoopDriver). Answers the run's exit code.
inline int RunEditorOverFile(const std::string& path, const std::string& logPath, std::function<void()> step) {
  FillProgramSlots();
  MainLoopDriver driver(std::move(step));
  CliOptions options;
  options.OpenPath = path;
  options.CliLogPath = logPath;  // no hotkey notice
  PrepareEditorSettings(options);
  G_ExitCode = 0;
  const int code = RunEditor(options, EditorStartupChecks{});
  G_MainLoopSlots = MainLoopSlots{};
  G_QuitRequested = 0;
  Ui::ClearProgramEndRequest();
  JsHostAllowEngineRestartForTests();
  return code;
}

}  // namespace QuorvexTest
