// Every command that reads standard input ("--in -"), run as a process with standard input closed
// (`<&-`, as a service manager leaves it), a folder (every read fails) and a working pipe. An
// input that cannot be read fails the command with its sentence and exit code 1, leaves the old
// output file as it was and no copy of the input behind; a pipe is answered as the same file
// given by its path is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

struct Case {
  const char* name;
  const char* args;      // "IN" stands for the input, "-" or a path
  const char* sentence;  // printed when standard input cannot be read
  const char* output;    // the file (or folder) the command writes, "" for standard output
};

const Case kCases[] = {
    {"filter", "--filter a --in IN", "Error: Failed to read input data from stdin", ""},
    {"filter to a file", "--filter a --in IN --out o.txt", "Error: Failed to read input data from stdin", "o.txt"},
    {"filter with json", "--filter a --in IN --json", "\"errors\": [\"Failed to read input data from stdin\"]", ""},
    {"convert", "--convert --in IN", "Error: Failed to read from stdin", ""},
    {"convert to a file", "--convert --in IN --out o.csv", "Error: Failed to read from stdin", "o.csv"},
    {"convert with json", "--convert --in IN --out o.jsonl --format jsonl --json",
     "\"errors\": [\"Failed to read from standard input (stdin)\"]", "o.jsonl"},
    {"split", "--split --in IN --lines 2 --no-header --out-dir parts", "Error: Failed to read stream from stdin", "parts"},
    {"log-report", "--log-report --in IN", "Error: Failed to read input data from stdin", ""},
    {"log-report to a file", "--log-report --in IN --out r.txt", "Error: Failed to read input data from stdin",
     "r.txt"},
    {"sql", "--sql 'SELECT * FROM current' --in IN", "Error: Failed to read from stdin", ""},
    {"sql to a file", "--sql 'SELECT * FROM current' --in IN --out q.csv", "Error: Failed to read from stdin",
     "q.csv"},
    {"sql with json", "--sql 'SELECT * FROM current' --in IN --out q.csv --json",
     "\"errors\": [\"Failed to read from standard input (stdin)\"]", "q.csv"},
};

std::string Args(const Case& c, const std::string& input) {
  std::string args = c.args;
  args.replace(args.find("IN"), 2, input);
  return args;
}

// The run in `dir` with `stdinPart` ("<&-", "< folder", or a pipe written before the program)
// and its own temp folder: output and errors, then "exit=<code>".
std::string RunWith(const std::string& dir, const std::string& args, const std::string& stdinPart,
                const std::string& pipeFrom = "") {
  return QuorvexTest::CommandOutput("cd '" + dir + "' && " + pipeFrom + "env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR='" +
                                    dir + "/tmp' timeout 120 '" + std::string(QUORVEX_BIN_DIR) + "/quorvex' " + args +
                                    " 2>&1 " + stdinPart + "; echo \"exit=$?\"");
}

// What the command left: its standard output and exit, then the output file (or the files of the
// output folder, by name), byte for byte.
std::string Outcome(const std::string& dir, const Case& c, const std::string& run) {
  std::string seen = run;
  if (!*c.output) return seen;
  const std::string out = dir + "/" + c.output;
  if (std::filesystem::is_directory(out)) {
    // The parts are named after the input (for standard input its temporary copy): their
    // contents in order, and the exit.
    seen = run.substr(run.rfind("exit="));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) seen += "\n[part]\n" + CliTest::ReadFile(out + "/" + n);
  } else {
    seen += "\n[file]\n" + CliTest::ReadFile(out);
  }
  return seen;
}

// Copies of standard input left in the runs' temp folder.
int StdinCopies(const std::string& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/tmp"))
    if (e.path().filename().string().rfind("qv_stdin_", 0) == 0) ++n;
  return n;
}

void PutOldOutput(const std::string& dir, const Case& c) {
  std::filesystem::remove_all(dir + "/parts");
  if (*c.output && std::string(c.output) != "parts") CliTest::WriteFile(dir + "/" + c.output, "old output\n");
}

// A small CSV with quoted fields, CR LF ends and letters the filter looks for, under a fixed seed.
std::string SampleCsv() {
  std::mt19937 rng(20261230);
  std::string text = "id,name,note\r\n";
  const char* words[] = {"alpha", "beta", "gamma", "delta", "\"x,y\"", "\"say \"\"hi\"\"\"", "zeta"};
  for (int i = 1; i <= 40; ++i)
    text += std::to_string(i) + "," + words[rng() % 7] + "," + words[rng() % 7] + "\r\n";
  return text;
}

TEST(StandardInputOfCommands, UnreadableInputFailsAndLeavesTheOldOutput) {
  const std::string dir = CliTest::TestFolder();
  std::filesystem::create_directories(dir + "/tmp");
  std::filesystem::create_directories(dir + "/a folder");
  const struct {
    const char* name;
    std::string redirect;
  } kInputs[] = {{"closed", "<&-"}, {"a folder", "< '" + dir + "/a folder'"}};
  for (const auto& input : kInputs) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", standard input " + input.name);
      PutOldOutput(dir, c);
      const std::string run = RunWith(dir, Args(c, "-"), input.redirect);
      EXPECT_NE(run.find(c.sentence), std::string::npos) << run;
      EXPECT_NE(run.find("exit=1\n"), std::string::npos) << run;
      if (*c.output && std::string(c.output) != "parts") {
        EXPECT_EQ(CliTest::ReadFile(dir + "/" + c.output), "old output\n");
      }
      EXPECT_FALSE(std::filesystem::exists(dir + "/parts"));
      EXPECT_EQ(StdinCopies(dir), 0) << "a copy of standard input was left behind";
    }
  }
}

TEST(StandardInputOfCommands, APipeIsAnsweredAsTheSameFileByPath) {
  const std::string dir = CliTest::TestFolder();
  std::filesystem::create_directories(dir + "/tmp");
  CliTest::WriteFile(dir + "/sample.csv", SampleCsv());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PutOldOutput(dir, c);
    const std::string byPath = Outcome(dir, c, RunWith(dir, Args(c, "sample.csv"), "< /dev/null"));
    PutOldOutput(dir, c);
    std::string piped = Outcome(dir, c, RunWith(dir, Args(c, "-"), "", "cat sample.csv | "));
    ASSERT_NE(byPath.find("exit=0\n"), std::string::npos) << byPath;
    // The plain line of convert and the split names say where the input came from: its temporary
    // copy, or the file.
    std::string expected = byPath;
    if (std::string(c.name) == "convert to a file") {
      EXPECT_NE(piped.find("Converted '" + dir + "/tmp/"), std::string::npos) << piped;
      piped = piped.substr(piped.find("' -> "));
      expected = expected.substr(expected.find("' -> "));
    }
    const auto noTimes = [](const std::string& s) {
      return std::regex_replace(s, std::regex("\"elapsed_ms\": [0-9]+| in [0-9]+ ms"), "");
    };
    EXPECT_EQ(noTimes(piped), noTimes(expected));
    EXPECT_EQ(StdinCopies(dir), 0) << "a copy of standard input was left behind";
  }
}

}  // namespace
