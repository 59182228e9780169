// Helpers of the command suites: a folder per test, files in and out, parsed options, and
// standard input taken from a file.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/cli_options.h"
#include "tests/support/command_output.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace CliTest {

inline std::string ReadFile(const std::string& path) { return QuorvexTest::ReadBytes(path); }
inline void WriteFile(const std::string& path, const std::string& bytes) { QuorvexTest::WriteBytes(path, bytes); }

inline CliOptions Options(const std::vector<std::string>& args) {
  CliOptions o;
  ParseCommandLineArgs(&o, args);
  return o;
}

// A fresh folder for the running test inside the process's private temp folder.
inline std::string TestFolder() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = QuorvexTest::TempDir() + "/" + info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Files whose names begin with `prefix` anywhere below the temp folder (left-over copies).
inline int CountTempFiles(const std::string& prefix) {
  int n = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(QuorvexTest::TempDir()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

// The program run as a process in `dir` (the environment assignments `env` before it, standard
// input from the file `input`): its standard output and error, then "exit=<code>". No display
// reaches it, and a run that hangs is ended after 120 s (exit 124).
inline std::string RunQuorvex(const std::string& dir, const std::string& args, const std::string& env = "",
                              const std::string& input = "/dev/null") {
  return QuorvexTest::CommandOutput("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + env + " timeout 120 '" +
                                    std::string(QUORVEX_BIN_DIR) + "/quorvex' " + args + " 2>&1 < '" + input +
                                    "'; echo \"exit=$?\"");
}

// Runs the Python program `maker` (saved as make_cases.py in `dir`) with `dir` as its argument:
// it writes a case's files there and prints the case names, one a line, which come back here.
inline std::vector<std::string> MakeCasesWithPython(const std::string& dir, const std::string& maker) {
  WriteFile(dir + "/make_cases.py", maker);
  std::istringstream printed(QuorvexTest::CommandOutput("python3 '" + dir + "/make_cases.py' '" + dir + "'"));
  std::vector<std::string> cases;
  for (std::string line; std::getline(printed, line);)
    if (!line.empty()) cases.push_back(line);
  return cases;
}

// What cmp says of the files a and b in `dir`, then "cmp=<code>" ("cmp=0\n" when they are equal).
inline std::string CmpFiles(const std::string& dir, const std::string& a, const std::string& b) {
  return QuorvexTest::CommandOutput("cd '" + dir + "' && cmp '" + a + "' '" + b + "' 2>&1; echo \"cmp=$?\"");
}

// In `dir`, made by MakeCasesWithPython: in_<name>.txt copied to in.txt, then
// `quorvex --script run.js --in in.txt --out out.txt` run on it with `script` as run.js and no
// out.txt before it; what the run printed, then "exit=<code>".
inline std::string RunScriptOnCase(const std::string& dir, const std::string& name, const std::string& script) {
  std::filesystem::remove(dir + "/out.txt");
  std::filesystem::copy_file(dir + "/in_" + name + ".txt", dir + "/in.txt",
                             std::filesystem::copy_options::overwrite_existing);
  WriteFile(dir + "/run.js", script);
  return RunQuorvex(dir, "--script run.js --in in.txt --out out.txt");
}

// The checks of a run by RunScriptOnCase that succeeds: it exited 0, out.txt holds the bytes of
// <expectedPrefix><name>.txt, and in.txt is left as in_<name>.txt was.
inline void ExpectCaseRunWrote(const std::string& dir, const std::string& name, const std::string& printed,
                               const std::string& expectedPrefix) {
  EXPECT_NE(printed.find("exit=0\n"), std::string::npos) << printed;
  EXPECT_EQ(CmpFiles(dir, "out.txt", expectedPrefix + name + ".txt"), "cmp=0\n");
  EXPECT_EQ(CmpFiles(dir, "in.txt", "in_" + name + ".txt"), "cmp=0\n") << "the input is left as it was";
}

// Runs fn with standard input read from the file at path.
template <typename Fn>
void WithStdinFrom(const std::string& path, Fn fn) {
  const int saved = dup(STDIN_FILENO);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  dup2(fd, STDIN_FILENO);
  close(fd);
  fn();
  dup2(saved, STDIN_FILENO);
  close(saved);
}

}  // namespace CliTest
