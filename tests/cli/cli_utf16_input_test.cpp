// Text saved as UTF-16 with its byte-order mark (Windows programs save "Unicode" text so, and a
// PowerShell redirection writes logs so), read by every command that reads its input line by
// line, run as a process: each answers and writes what it answers and writes for the same text
// in UTF-8, as iconv turns it into UTF-8 (the headless export and a script's log report too).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

struct Shape {
  const char* name;
  const char* maker;  // Python: prints the UTF-8 text of f.csv, h.csv, a.log and b.log, joined by NUL
};

// Lines long enough to cross the reader's blocks put a surrogate pair on every boundary, at
// either parity.
const Shape kShapes[] = {
    {"lf", R"(print("\0".join(["id,name\n1,\u0418\u0432\u0430\u043d\n2,\"a,b\"\n3,\u00e9t\u00e9 \U0001F600\n",
                  "id,name\n4,x\n5,\u00e9\n",
                  "2025-06-24 14:36:25.000 [main] INFO start\n2025-06-24 14:36:26.000 [main] ERROR \u00e9chec\n"
                  "2025-06-24 14:36:40.000 [main] INFO done\n",
                  "2025-06-24 14:36:25.500 [db] WARN slow \U0001F600\n"]), end=""))"},
    {"crlf-no-final-break",
     R"(print("\0".join(["id,name\r\n1,\u00e9\r\n2,b\r\n3,\u00e9\u00e9",
                  "id,name\r\n4,x\r\n",
                  "2025-06-24 14:36:25.000 [main] ERROR \u00e9\r\n2025-06-24 14:36:29.000 [main] INFO ok",
                  "2025-06-24 14:36:27.000 [db] INFO \u00e9\r\n"]), end=""))"},
    {"long-lines",
     R"(long1 = "x" + "\U0001F600" * 150000
long2 = "\U0001F600" * 150001 + "\u00e9"
print("\0".join(["id,name\n1," + long1 + "\n2," + long2 + "\n3,\u00e9\n",
                  "id,name\n4," + long2 + "\n",
                  "2025-06-24 14:36:25.000 [main] ERROR " + long1 + "\n2025-06-24 14:36:45.000 [main] INFO ok\n",
                  "2025-06-24 14:36:30.000 [db] WARN " + long2 + "\n"]), end=""))"},
};

struct Road {
  const char* name;
  const char* args;      // run in the case's folder
  const char* input = "/dev/null";  // standard input
};

const Road kRoads[] = {
    {"filter", "--filter '\u00e9|b' --in f.csv --out o.txt"},
    {"filter inverted", "--filter 'x|Ivan' --invert --in f.csv --out o.txt --json"},
    {"filter by column name", "--filter . --column name --in f.csv --out o.txt"},
    {"filter from standard input", "--filter '\u00e9' --in - --out o.txt", "f.csv"},
    {"split by lines", "--split --in f.csv --lines 2 --out-dir parts"},
    {"split by size", "--split --in f.csv --size 1 --out-dir parts --json"},
    {"split by column", "--split --in f.csv --by-col id --out-dir parts"},
    {"headless export", "--export o.jsonl --file f.csv --export-format jsonl"},
    {"merge", "--merge --in f.csv,h.csv --out o.csv --json"},
    {"merge union", "--merge --in f.csv,h.csv --out o.csv --schema-mode union"},
    {"correlate-logs", "--correlate-logs --in a.log,b.log --out o.log"},
    {"log-report", "--log-report --in a.log --json"},
    {"log-report as text", "--log-report --in a.log --out o.txt"},
    {"log-report from standard input", "--log-report --in - --format md", "a.log"},
    {"a script's log report", "--script report.js"},
};

// What a run printed and wrote, its times aside: each file the folder holds after it, by name.
std::string Answer(const std::string& dir, const Road& road) {
  const std::string input = road.input[0] == '/' ? road.input : dir + "/" + road.input;
  const std::string printed = CliTest::RunQuorvex(dir, road.args, "", input);
  static const std::regex times("\"(elapsed_ms|throughput_mbs|elapsedMs)\": ?[0-9.]+|elapsed_ms=[0-9]+|in [0-9]+ ms|\\([0-9]+ ms\\)");
  std::string answer = std::regex_replace(printed, times, "T");
  for (const char* name : {"o.txt", "o.csv", "o.log", "o.jsonl"})
    if (std::filesystem::exists(dir + "/" + name)) answer += std::string("\n--- ") + name + "\n" + ReadFile(dir + "/" + name);
  if (std::filesystem::exists(dir + "/parts"))
    for (const auto& e : std::filesystem::directory_iterator(dir + "/parts"))
      answer += "\n--- " + e.path().filename().string() + "\n" + ReadFile(e.path().string());
  return answer;
}

TEST(Utf16Inputs, EveryLineCommandReadsAMarkedUtf16FileAsItsUtf8Text) {
  const std::string root = CliTest::TestFolder();
  for (const Shape& shape : kShapes) {
    const std::string made = root + "/" + shape.name;
    std::filesystem::create_directories(made);
    WriteFile(made + "/make.py", shape.maker);
    const std::string texts = QuorvexTest::CommandOutput("python3 '" + made + "/make.py'");
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t nul = texts.find('\0', at);
      parts.push_back(texts.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
      if (nul == std::string::npos) break;
      at = nul + 1;
    }
    ASSERT_EQ(parts.size(), 4u) << shape.name;
    const char* names[] = {"f.csv", "h.csv", "a.log", "b.log"};
    for (const char* encoding : {"UTF-16LE", "UTF-16BE"}) {
      for (const Road& road : kRoads) {
        SCOPED_TRACE(std::string(shape.name) + ", " + encoding + ", " + road.name);
        const std::string utf8 = made + "/utf8", utf16 = made + "/utf16";
        for (const std::string& dir : {utf8, utf16}) {
          std::filesystem::remove_all(dir);
          std::filesystem::create_directories(dir);
        }
        for (size_t i = 0; i < 4; ++i) {
          WriteFile(made + "/text", parts[i]);
          const std::string mark = std::string(encoding) == "UTF-16LE" ? "\\377\\376" : "\\376\\377";
          // The UTF-8 side is iconv's reading of the UTF-16 side, mark aside.
          QuorvexTest::CommandOutput("cd '" + made + "' && { printf '" + mark + "'; iconv -f UTF-8 -t " + encoding +
                                     " text; } > utf16/" + names[i] + " && tail -c +3 utf16/" + names[i] +
                                     " | iconv -f " + encoding + " -t UTF-8 > utf8/" + names[i]);
          ASSERT_EQ(ReadFile(utf8 + "/" + names[i]), parts[i]);
        }
        for (const std::string& dir : {utf8, utf16})
          WriteFile(dir + "/report.js", "JSON.stringify(log.generateReport({inPath: 'a.log'}));");
        const std::string want = Answer(utf8, road);
        EXPECT_NE(want.find("exit=0"), std::string::npos) << want.substr(0, 2000);
        const std::string got = Answer(utf16, road);
        EXPECT_TRUE(got == want) << "UTF-16:\n" << got.substr(0, 2000) << "\nUTF-8:\n" << want.substr(0, 2000);
      }
    }
  }
}

}  // namespace
