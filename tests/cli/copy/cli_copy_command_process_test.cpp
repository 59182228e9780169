// Operations copied as command lines, pasted into a POSIX shell and run: the program does what
// the copy said, also for a value that begins with "-" (a pattern -1, a query opening with a
// comment), which the parser takes as the command's value only when it is joined by "=". The
// filter's lines are grep's, the query's rows Python's reading of the file.
#include <gtest/gtest.h>

#include <string>

#include "cli/copy/cli_copy_command.h"
#include "core/text/text_utf.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/command_output.h"

namespace {

// The copied line run by sh in `dir`, the program's path in place of its name; what it printed
// (CR LF as LF), then "exit=<code>".
std::string RunCopied(const std::string& dir, const std::u16string& line) {
  std::string command = Utf16ToUtf8(line);
  EXPECT_EQ(command.rfind("quorvex ", 0), 0u) << command;
  command.replace(0, 7, "'" + std::string(QUORVEX_BIN_DIR) + "/quorvex'");
  CliTest::WriteFile(dir + "/copied.sh", command + "\n");
  return QuorvexTest::CommandOutput("cd '" + dir + "' && { env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 sh copied.sh "
                                    "2>&1 < /dev/null; echo \"exit=$?\"; } | tr -d '\\r'");
}

TEST(CopiedCommandLines, AFilterPatternRunsAsGrepReadsIt) {
  const std::string dir = CliTest::TestFolder();
  CliTest::WriteFile(dir + "/web.log", "GET /api/v1 200\nval -1\n-- a dashed line\nx --v y\n-v\nGET /home 404\n");
  for (const char* pattern : {"-1", "--", "-v", "--v y|404", "/api", "^-", "-"}) {
    SCOPED_TRACE(pattern);
    const std::u16string line = BuildFilterCliCommand(Utf8ToUtf16(dir + "/web.log"), Utf8ToUtf16(pattern), -1, 0, u"");
    const std::string want = QuorvexTest::CommandOutput("cd '" + dir + "' && grep -E -e '" + std::string(pattern) +
                                                        "' web.log; echo \"exit=0\"");
    EXPECT_EQ(RunCopied(dir, line), want) << Utf16ToUtf8(line);
  }
}

TEST(CopiedCommandLines, AQueryOpeningWithACommentRunsWhole) {
  const std::string dir = CliTest::TestFolder();
  CliTest::WriteFile(dir + "/people.csv", "name,age\nzoe,31\nann,42\nbob,27\n");
  const std::string want = QuorvexTest::CommandOutput(
      "cd '" + dir + "' && python3 -c \"import csv; r = list(csv.reader(open('people.csv'))); "
                     "print('name'); [print(n) for n, a in sorted(r[1:]) if int(a) > 30]\"; echo \"exit=0\"");
  for (const char* query : {"-- older ones\nSELECT name FROM current WHERE age > 30 ORDER BY name",
                            "SELECT name FROM current WHERE age > 30 ORDER BY name -- sorted"}) {
    SCOPED_TRACE(query);
    const std::u16string line = BuildSqlCliCommand(Utf8ToUtf16(dir + "/people.csv"), Utf8ToUtf16(query), u"");
    EXPECT_EQ(RunCopied(dir, line), want) << Utf16ToUtf8(line);
  }
}

}  // namespace
