// The file `quorvex --script ... --in F --out O` writes from a UTF-16 file F (little or big
// endian, with its byte-order mark) is UTF-16 of the same order after the same mark, as saving F
// in the window writes it: with CR LF or LF, a surrogate pair in the text and in the edit, with
// and without a final line break, whether the script edits it or not. The inputs and the bytes
// expected are made by Python's codecs; the written file is compared with cmp. A script that
// fails after an edit leaves the output as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_test_support.h"

namespace {

using CliTest::ReadFile;
using CliTest::WriteFile;

// Writes in_<case>.txt, same_<case>.txt (what a run that edits nothing writes) and
// edit_<case>.txt (what the edit of kEditScript writes) into the folder given, and prints the
// case names, one a line.
constexpr char kMakeCases[] = R"(import codecs, os, sys
folder = sys.argv[1]
texts = [
    ('crlf', ['line 0', 'line 1 caf\u00e9 \U0001F600 end', 'line 2'], '\r\n', True),
    ('crlf-open', ['line 0', 'line 1 \U0001F600', 'line 2 \u20ac'], '\r\n', False),
    ('lf', ['line 0', 'line 1 \u00e9\U0001F600', 'line 2'], '\n', True),
    ('lf-open', ['line 0', 'line 1', '\U0001F600'], '\n', False),
]
orders = [('le', 'utf-16-le', codecs.BOM_UTF16_LE), ('be', 'utf-16-be', codecs.BOM_UTF16_BE)]
def write(name, data):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)
for text_name, lines, brk, final in texts:
    edited = list(lines)
    edited[1] = 'LINE\u00e9\U0001F600' + edited[1][4:]
    for order, codec, bom in orders:
        case = text_name + '-' + order
        def encoded(ls):
            return bom + (brk.join(ls) + (brk if final else '')).encode(codec)
        write('in_' + case + '.txt', encoded(lines))
        write('same_' + case + '.txt', encoded(lines))
        write('edit_' + case + '.txt', encoded(edited))
        print(case)
)";

const struct {
  const char* name;
  const char* script;
  const char* expected;  // the prefix of the expected file
} kScripts[] = {
    {"an edit", "document.replaceRange(1, 0, 1, 4, 'LINE\\u00e9\\uD83D\\uDE00'); 'done'", "edit_"},
    {"an edit, lines counted first",
     "document.replaceRange(1, 0, 1, 4, 'LINE\\u00e9\\uD83D\\uDE00'); 'done ' + document.getLineCount()", "edit_"},
    {"no edit", "document.getLine(1).length > 0 ? 'done' : 'no'", "same_"},
};

std::vector<std::string> MakeCases(const std::string& dir) { return CliTest::MakeCasesWithPython(dir, kMakeCases); }

TEST(ScriptOutUtf16, TheWrittenFileKeepsTheInputsEncodingMarkAndBreaks) {
  const std::string dir = CliTest::TestFolder();
  const std::vector<std::string> cases = MakeCases(dir);
  ASSERT_EQ(cases.size(), 8u);
  for (const std::string& c : cases) {
    for (const auto& script : kScripts) {
      SCOPED_TRACE(c + ", " + script.name);
      const std::string printed = CliTest::RunScriptOnCase(dir, c, script.script);
      EXPECT_EQ(printed.substr(0, 4), "done") << printed;
      CliTest::ExpectCaseRunWrote(dir, c, printed, script.expected);
    }
  }
}

TEST(ScriptOutUtf16, AScriptThatFailsAfterAnEditLeavesTheOutputAsItWas) {
  const std::string dir = CliTest::TestFolder();
  ASSERT_EQ(MakeCases(dir).size(), 8u);
  std::filesystem::copy_file(dir + "/in_crlf-le.txt", dir + "/in.txt");
  WriteFile(dir + "/run.js", "document.replaceRange(1, 0, 1, 4, 'HALF'); throw new Error('stopped')");
  // No output file: none is made. An older one: it keeps its bytes. Nothing else is left behind.
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older output" : "no output yet");
    std::filesystem::remove(dir + "/out.txt");
    if (older) WriteFile(dir + "/out.txt", "older output\n");
    const size_t entries = std::distance(std::filesystem::directory_iterator(dir), {});
    const std::string printed = CliTest::RunQuorvex(dir, "--script run.js --in in.txt --out out.txt");
    EXPECT_NE(printed.find("stopped"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("exit=0\n"), std::string::npos) << printed;
    EXPECT_EQ(std::filesystem::exists(dir + "/out.txt"), older);
    if (older) {
      EXPECT_EQ(ReadFile(dir + "/out.txt"), "older output\n");
    }
    EXPECT_EQ(size_t(std::distance(std::filesystem::directory_iterator(dir), {})), entries);
  }
}

}  // namespace
