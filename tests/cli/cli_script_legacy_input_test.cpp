// The file `quorvex --script ... --in F --out O` writes from a small file F that is not UTF-8
// (the ANSI code page, 1252) is in that code page, as saving F in the window writes it: with
// CR LF or LF, with and without a final line break, whether the script edits it (inserting text
// of the code page) or not, and the script reads the characters, not U+FFFD. The same text in
// UTF-8 comes out as UTF-8, its bytes as they were where the script left them. That holds too
// when the first byte that is not ASCII lies megabytes into the file, after one long line, and
// the script edits before it reads anything. The inputs and the
// bytes expected are made by Python's codecs; the written file is compared with cmp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

// Writes in_<case>.txt, same_<case>.txt (what a run that edits nothing writes), edit_<case>.txt
// (what the edit of kScripts writes) and line_<case>.txt (the UTF-8 of line 1 as the script reads
// it after the edit, or without it: seen_<case>.txt) into the folder given, and prints the case
// names, one a line.
constexpr char kMakeCases[] = R"(import os, sys
folder = sys.argv[1]
texts = [
    ('crlf', ['caf\u00e9 au lait', 'line \u00ef \u20ac5 \u201cquoted\u201d', 'end \u00ff'], '\r\n', True),
    ('crlf-open', ['na\u00efve', 'line \u00e0 \u00df', '\u00c6ther'], '\r\n', False),
    ('lf', ['ol\u00e9', 'line \u2030 \u0152', 'end'], '\n', True),
    ('far', ['x' * 3000000, 'line \u00ef \u20ac5', 'end \u00ff'], '\r\n', True),
]
codecs = [('ansi', 'cp1252'), ('utf8', 'utf-8')]
def write(name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
for text_name, lines, brk, final in texts:
    edited = list(lines)
    edited[1] = 'L\u00cfN\u00c9\u20ac' + edited[1][4:]
    for codec_name, codec in codecs:
        case = text_name + '-' + codec_name
        def encoded(ls):
            return (brk.join(ls) + (brk if final else '')).encode(codec)
        write('in_' + case + '.txt', encoded(lines))
        write('same_' + case + '.txt', encoded(lines))
        write('edit_' + case + '.txt', encoded(edited))
        write('seen_' + case + '.txt', lines[1].encode('utf-8'))
        write('line_' + case + '.txt', edited[1].encode('utf-8'))
        print(case)
)";

const struct {
  const char* name;
  const char* script;
  const char* expected;  // the prefix of the expected file
  const char* line;      // the prefix of the file holding line 1 as the script reads it
} kScripts[] = {
    {"an edit", "document.replaceRange(1, 0, 1, 4, 'L\\u00cfN\\u00c9\\u20ac'); 'done ' + document.getLine(1)", "edit_",
     "line_"},
    {"an edit, lines counted first",
     "document.getLineCount(); document.replaceRange(1, 0, 1, 4, 'L\\u00cfN\\u00c9\\u20ac'); "
     "'done ' + document.getLine(1)",
     "edit_", "line_"},
    {"no edit", "'done ' + document.getLine(1)", "same_", "seen_"},
};

std::vector<std::string> MakeCases(const std::string& dir) { return CliTest::MakeCasesWithPython(dir, kMakeCases); }

TEST(ScriptLegacyInput, TheWrittenFileKeepsTheEncodingTheWindowReadsTheInputIn) {
  const std::string dir = CliTest::TestFolder();
  const std::vector<std::string> cases = MakeCases(dir);
  ASSERT_EQ(cases.size(), 8u);
  for (const std::string& c : cases) {
    for (const auto& script : kScripts) {
      SCOPED_TRACE(c + ", " + script.name);
      const std::string printed = CliTest::RunScriptOnCase(dir, c, script.script);
      const std::string seen = "done " + ReadFile(dir + "/" + script.line + c + ".txt");
      EXPECT_EQ(printed.substr(0, seen.size()), seen) << printed;
      CliTest::ExpectCaseRunWrote(dir, c, printed, script.expected);
    }
  }
}

}  // namespace
