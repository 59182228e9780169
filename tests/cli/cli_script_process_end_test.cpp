// `quorvex --script` as a process ends as soon as its run is done, without taking the script
// engine down: what it printed (a short result, one at the length a result is cut to, an error,
// a JSON report) and the file of megabytes it wrote must be whole when it has gone, also after a run
// that kept the engine's helper threads busy (hot loops compiled beside the script, garbage
// collected in parallel).
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

// Lines "line <i>" for i in [0, count).
std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// The numbered lines with "X" put at the start of each one the script edited (every third).
std::string EditedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(i % 3 == 0 ? "X" : "") + "line " + std::to_string(i) + "\n";
  return text;
}

// Work for the helper threads: a loop hot enough to be compiled beside the script, and objects
// enough for collections, before the edits and the result.
constexpr char kBusy[] = R"(
let sum = 0, keep = [];
for (let i = 0; i < 3000000; i++) {
  sum = (sum + i * 7) % 1000003;
  if (i % 16 === 0) keep.push({i, text: 'item ' + i});
  if (keep.length > 20000) keep = [];
}
)";

std::string Pairs(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "ab";
  return text;
}

// Every third line edited, then a result of 'ab' * n.
std::string EditingScript(bool busy, int resultPairs) {
  std::string script = busy ? kBusy : "";
  script += "for (let i = 0; i < document.getLineCount() - 1; i += 3) document.insert(i, 0, 'X');\n";
  script += "'ab'.repeat(" + std::to_string(resultPairs) + ")\n";
  return script;
}

TEST(ScriptProcessEnd, WhatTheRunPrintsAndWritesIsWholeWhenItEnds) {
  const std::string dir = CliTest::TestFolder();
  constexpr int kLines = 200000;  // some 2.3 MB
  WriteFile(dir + "/in.log", NumberedLines(kLines));
  WriteFile(dir + "/bad.js", "document.insert(0, 0, 'X');\nnull.x\n");
  const struct {
    const char* name;
    std::string script;  // empty: bad.js
    std::string options;
    std::string printed;  // the whole output, then "exit=<code>"
    bool written;         // out.log holds the edited lines
  } kCases[] = {
      {"a short result", EditingScript(false, 2), "", "abab\nexit=0\n", true},
      {"a long result", EditingScript(false, 8000), "", Pairs(8000) + "\nexit=0\n", true},
      {"a busy run", EditingScript(true, 3), "", "ababab\nexit=0\n", true},
      {"an error", "", "", "Script Error: TypeError: null has no properties\nexit=1\n", false},
      {"a JSON report", EditingScript(true, 1), " --json", "", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir + "/out.log");
    std::string script = "bad.js";
    if (!c.script.empty()) {
      script = "run.js";
      WriteFile(dir + "/run.js", c.script);
    }
    const std::string run = CliTest::RunQuorvex(dir, "--script " + script + " --in in.log --out out.log" + c.options);
    if (c.options.empty()) {
      EXPECT_EQ(run.size(), c.printed.size());
      EXPECT_TRUE(run == c.printed) << run.substr(0, 200);
    } else {
      EXPECT_NE(run.find("\"status\": \"success\""), std::string::npos) << run;
      EXPECT_NE(run.find("\"data\": {\"result\": \"ab\"}"), std::string::npos) << run;
      EXPECT_TRUE(run.ends_with("}\nexit=0\n")) << run;
    }
    if (c.written) EXPECT_TRUE(ReadFile(dir + "/out.log") == EditedLines(kLines));
    else EXPECT_FALSE(std::filesystem::exists(dir + "/out.log"));
  }
}

}  // namespace
