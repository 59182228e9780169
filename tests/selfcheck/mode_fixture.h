// Shared set-up of the dispatcher tests: every mode unregistered, the window runtime's clock the
// steady one, output captured.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "platform/ui/input/ui_events.h"
#include "selfcheck/frame/mode_table.h"
#include "tests/support/file_bytes.h"

// Gives each dispatcher test a blank start by running the same Reset before and after it. Table
// entries stay in place and lose only their handlers, so a test installs just the modes it needs.
class ModeDispatch : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    for (ModeEntry& e : StartupModeTable()) e.run = {};
    for (ModeEntry& e : PostWindowModeTable()) e.run = {};
    G_CoreSelfTestReport.clear();
    G_ExitCode = 0;
    Ui::SetEventClockForTests(nullptr);
  }

  static CliOptions Options(const std::vector<std::string>& args) {
    CliOptions o;
    ParseCommandLineArgs(&o, args);
    return o;
  }

  // True for an empty file as well; a file that cannot be opened for reading counts as absent.
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
};
