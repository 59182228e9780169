// A pattern that backtracks without end, given by a user over a user's file, on every command
// that runs one, as a process: the search stops with the match limit's error (exit 1, the
// sentence naming it), never "success" with rows it did not look at. The time each takes is the
// business of bench/compare-runaway-pattern.sh; here the answers are checked.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;


// `times` copies of `text`, each after `before`, then `after`.
std::string Repeat(const std::string& before, const std::string& text, int times, const std::string& after) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(before).append(text);
  return out.append(after);
}

struct Input {
  const char* name;
  std::string text;
};

struct Road {
  const char* name;
  const char* args;  // {in} the input file
};

TEST(RunawayPatterns, EveryRoadStopsWithTheMatchLimitsError) {
  const std::string dir = CliTest::TestFolder();
  const std::string run(22, 'a');
  const Input inputs[] = {
      // One start position alone goes past the match limit.
      {"one long run", Repeat("x,", std::string(40, 'a'), 1, "b\n")},
      // Every start position stays under the limit; together they would take minutes.
      {"many short runs on one line", Repeat("", run + "b", 700, "\n").insert(0, "x,")},
      {"many short lines", Repeat("x,", run + "b\n", 700, "")},
      // The line does match at its end, after all those starts.
      {"a long line that matches", Repeat("", run + "b", 700, "aaaa\n").insert(0, "x,")},
  };
  const Road roads[] = {
      {"filter", "--filter '(a+)+$' --in {in} --out o.txt"},
      {"filter, inverted", "--filter '(a+)+$' --invert --in {in} --out o.txt"},
      {"filter, a column", "--filter '(a+)+$' --column 2 --in {in} --out o.txt"},
      {"filter, json", "--filter '(a+)+$' --in {in} --json"},
      {"stream-replace", "--stream-replace --pattern '(a+)+$' --replace-pattern Z --in {in} --out r.txt"},
  };
  for (const Input& input : inputs) {
    WriteFile(dir + "/in.csv", input.text);
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(road.name) + ", " + input.name);
      std::string args = road.args;
      args.replace(args.find("{in}"), 4, "in.csv");
      const std::string out = CliTest::RunQuorvex(dir, args);
      EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
      EXPECT_NE(out.find("match limit exceeded"), std::string::npos) << out;
      EXPECT_EQ(out.find("success"), std::string::npos) << out;
    }
  }
}

// The budget is the whole search's, not a ceiling on ordinary work: a pattern that backtracks a
// little on every one of many lines still answers, with every row.
TEST(RunawayPatterns, AnOrdinaryPatternOverManyLinesStillAnswers) {
  const std::string dir = CliTest::TestFolder();
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "row " + std::to_string(i) + ", value " + std::string(30, 'a') + "b\n";
  WriteFile(dir + "/in.csv", text);
  const std::string filtered = CliTest::RunQuorvex(dir, "--filter '(a|b)+b$' --in in.csv --json");
  EXPECT_NE(filtered.find("\"rows_out\": 20000"), std::string::npos) << filtered;
  EXPECT_NE(filtered.find("exit=0"), std::string::npos) << filtered;
  const std::string replaced =
      CliTest::RunQuorvex(dir, "--stream-replace --pattern '(a|b)+b$' --replace-pattern Z --in in.csv --out r.csv --json");
  EXPECT_NE(replaced.find("\"total_replacements\": 20000"), std::string::npos) << replaced;
  EXPECT_EQ(ReadFile(dir + "/r.csv").substr(0, 15), "row 0, value Z\n");
}

}  // namespace
