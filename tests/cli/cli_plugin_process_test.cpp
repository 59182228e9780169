// Plugins that do not load, as a command-line run says so on standard error: a looping entry
// script named while it keeps the run waiting and stopped at its limit, a broken manifest, then
// the next run, which remembers the looping one and does not wait again. The command still runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::WriteFile;

// Standard error alone, then "exit=<code>"; the user folders are the test's own.
std::string RunScript(const std::string& dir) {
  return QuorvexTest::CommandOutput("cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/data' XDG_STATE_HOME='" + dir +
                                    "/state' '" + std::string(QUORVEX_BIN_DIR) +
                                    "/quorvex' --script run.js 2>&1 > out.txt < /dev/null; echo \"exit=$?\"");
}

void Plugin(const std::string& dir, const std::string& name, const std::string& manifest, const std::string& script) {
  const std::string folder = dir + "/data/quorvex/plugins/" + name;
  std::filesystem::create_directories(folder);
  for (std::string f = folder; f.size() > dir.size(); f = std::filesystem::path(f).parent_path().string())
    ::chmod(f.c_str(), 0700);
  WriteFile(folder + "/manifest.json", manifest);
  if (!script.empty()) WriteFile(folder + "/index.js", script);
}

TEST(PluginsOnTheCommandLine, EveryPluginThatDoesNotLoadIsSaidWithItsReason) {
  const std::string dir = CliTest::TestFolder();
  Plugin(dir, "loop", "{\"id\":\"loop\"}", "for (;;) {}");
  Plugin(dir, "broken", "{\"id\": ", "");
  WriteFile(dir + "/run.js", "6 * 7");

  const std::string first = RunScript(dir);
  EXPECT_NE(first.find("quorvex: plugin 'loop' is still loading; its entry script is stopped after 10 seconds."),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("quorvex: a plugin was not loaded: Plugin 'loop' script error: InternalError: interrupted. "
                       "The script was stopped: it ran longer than the 10-second limit."),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("quorvex: a plugin was not loaded: Malformed JSON in manifest.json: " + dir +
                       "/data/quorvex/plugins/broken/manifest.json"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("exit=0"), std::string::npos) << first;
  EXPECT_EQ(CliTest::ReadFile(dir + "/out.txt"), "42\n");

  const std::string second = RunScript(dir);
  EXPECT_EQ(second.find("is still loading"), std::string::npos) << second;
  EXPECT_NE(second.find("quorvex: a plugin was not loaded: Plugin 'loop' was not loaded: it failed when last loaded "
                        "and has not changed since"),
            std::string::npos)
      << second;
  EXPECT_NE(second.find("exit=0"), std::string::npos) << second;
}

}  // namespace
