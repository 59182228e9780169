// The file `quorvex --script ... --in F --out O` writes keeps what F began with: a UTF-8
// byte-order mark when F had one (as saving the file in the window keeps it), none when it had
// none, with its line breaks as they were, whether or not the script edited it, and whether its
// lines were indexed whole before the script started (a script that names the line count) or as
// the script read them.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_test_support.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

constexpr char kMark[] = "\xEF\xBB\xBF";

struct Input {
  const char* name;
  std::string bytes;   // in.log as written to disk
  std::string edited;  // what --out holds after line 1 begins with "LINE" instead of "line"
};

const Input kInputs[] = {
    {"a mark and CR LF", std::string(kMark) + "line 0\r\nline 1 caf\xc3\xa9\r\nline 2\r\n",
     std::string(kMark) + "line 0\r\nLINE 1 caf\xc3\xa9\r\nline 2\r\n"},
    {"a mark, LF and no final break", std::string(kMark) + "line 0\nline 1\nline 2",
     std::string(kMark) + "line 0\nLINE 1\nline 2"},
    {"no mark and CR LF", "line 0\r\nline 1\r\nline 2\r\n", "line 0\r\nLINE 1\r\nline 2\r\n"},
    {"a mark alone before its lines' text is read", std::string(kMark) + "\r\nline 1\r\n",
     std::string(kMark) + "\r\nLINE 1\r\n"},
};

const struct {
  const char* name;
  const char* script;
  bool edits;
} kScripts[] = {
    {"an edit, lines indexed as read", "document.replaceRange(1, 0, 1, 4, 'LINE'); 'done'", true},
    {"an edit, lines indexed whole first",
     "document.replaceRange(1, 0, 1, 4, 'LINE'); 'done ' + (document.getLineCount() > 1)", true},
    {"no edit", "document.getLine(0).length >= 0 ? 'done' : 'no'", false},
};

TEST(ScriptOutMark, TheWrittenFileKeepsTheInputsByteOrderMarkAndBreaks) {
  const std::string dir = CliTest::TestFolder();
  for (const Input& input : kInputs) {
    for (const auto& script : kScripts) {
      SCOPED_TRACE(std::string(input.name) + ", " + script.name);
      std::filesystem::remove(dir + "/out.log");
      WriteFile(dir + "/in.log", input.bytes);
      WriteFile(dir + "/run.js", script.script);
      const std::string printed = CliTest::RunQuorvex(dir, "--script run.js --in in.log --out out.log");
      EXPECT_EQ(printed.substr(0, 4), "done");
      EXPECT_NE(printed.find("exit=0\n"), std::string::npos) << printed;
      EXPECT_EQ(ReadFile(dir + "/out.log"), script.edits ? input.edited : input.bytes);
    }
  }
}

}  // namespace
