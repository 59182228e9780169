// The headless script run: input and output documents, missing scripts, "-" for both paths and
// an output that cannot be written.
#include "scripting/runs/headless_script_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/document/io/document_open.h"
#include "platform/os/code_pages.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_env.h"

namespace {

class HeadlessScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = QuorvexTest::TempDir() + "/HeadlessScriptRun." + info->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Document_Core::G_TimeSlicedThresholdBytes = kThreshold;
  }
  void TearDown() override { Document_Core::G_TimeSlicedThresholdBytes = kThreshold; }
  static constexpr int64_t kThreshold = 33554432;  // the window's, from which it maps a file
  std::string P(const std::string& name) { return dir_ + "/" + name; }
  int Run(const std::string& script, const std::string& in, const std::string& out) {
    result_.clear();
    error_.clear();
    return RunScriptFromCommandLine(script, in, out, &result_, &error_);
  }
  std::string dir_, result_, error_;
};

TEST_F(HeadlessScriptRun, TheScriptEditsTheInputAndTheOutputIsWritten) {
  QuorvexTest::WriteBytes(P("t.js"), "document.insert(0, 0, \"X\"); 42");
  QuorvexTest::WriteBytes(P("in.txt"), "line 1\r\nline \xc3\xa9\r\n");
  EXPECT_EQ(Run(P("t.js"), P("in.txt"), P("out.txt")), kHeadlessScriptDone) << error_;
  EXPECT_EQ(result_, "42");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("out.txt")), "Xline 1\r\nline \xc3\xa9\r\n");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("in.txt")), "line 1\r\nline \xc3\xa9\r\n");
  // The input's path is the session's: the active tab names it.
  QuorvexTest::WriteBytes(P("tab.js"), "app.getActiveTab().title");
  EXPECT_EQ(Run(P("tab.js"), P("in.txt"), ""), kHeadlessScriptDone);
  EXPECT_EQ(result_, P("in.txt"));
}

// A file from the window's mapping threshold up is the file's bytes where they lie, as the
// window's mapped view reads them: what the script leaves alone is written back byte for byte
// (ill-formed UTF-8, a lone CR, CR LF, a UTF-8 mark), also over the input itself; an empty file
// and a UTF-16 one are read whole instead, the UTF-16 one written back in its encoding after its
// mark.
TEST_F(HeadlessScriptRun, TheBytesTheScriptLeavesAloneAreWrittenAsTheyWere) {
  Document_Core::G_TimeSlicedThresholdBytes = 1;
  QuorvexTest::WriteBytes(P("t.js"), "document.insert(0, 0, \"X\"); document.getLineCount()");
  const std::string odd = "bad \xff\xfe bytes\r\nlone\rcr\nend \xc3\xa9";
  const struct {
    const char* name;
    std::string bytes, written, lines;
  } cases[] = {
      {"odd.log", odd, "X" + odd, "4"},
      {"bom.txt", "\xef\xbb\xbfline\n", "\xef\xbb\xbfXline\n", "2"},
      {"empty.txt", "", "X", "1"},
      {"wide.txt", std::string("\xff\xfeh\0i\0", 6), std::string("\xff\xfeX\0h\0i\0", 8), "1"},
      {"wide-be.txt", std::string("\xfe\xff\0h\0i", 6), std::string("\xfe\xff\0X\0h\0i", 8), "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuorvexTest::WriteBytes(P(c.name), c.bytes);
    EXPECT_EQ(Run(P("t.js"), P(c.name), P("out.txt")), kHeadlessScriptDone) << error_;
    EXPECT_EQ(result_, c.lines);
    EXPECT_EQ(QuorvexTest::ReadBytes(P("out.txt")), c.written);
  }
  EXPECT_EQ(Run(P("t.js"), P("odd.log"), P("odd.log")), kHeadlessScriptDone) << error_;
  EXPECT_EQ(QuorvexTest::ReadBytes(P("odd.log")), "X" + odd);
}

// A file that is not UTF-8 is read as the window reads it: under the mapping threshold decoded
// whole in the ANSI code page (1252 here) and written back in it with its line breaks; from the
// threshold up mapped as UTF-8, its bytes left where they lie and the edit's text written as
// UTF-8 beside them, as the window's mapped open saves it. Well-formed UTF-8 is mapped either way.
TEST_F(HeadlessScriptRun, AFileThatIsNotUtf8IsReadAndWrittenAsTheWindowDoes) {
  const uint32_t ansi = Platform_CodePages::AnsiCodePage();
  Platform_CodePages::SetAnsiCodePage(1252);
  QuorvexTest::WriteBytes(P("t.js"), "document.insert(1, 0, '\\u00e9\\u20ac'); document.getLine(0)");
  const struct {
    const char* name;
    int64_t threshold;
    std::string bytes, line, written;
  } cases[] = {
      {"ansi, small", kThreshold, "caf\xe9\r\nx\x80\r\n", "caf\xc3\xa9", "caf\xe9\r\n\xe9\x80x\x80\r\n"},
      {"ansi, mapped", 1, "caf\xe9\r\nx\x80\r\n", "caf\xef\xbf\xbd",
       "caf\xe9\r\n\xc3\xa9\xe2\x82\xacx\x80\r\n"},
      {"utf-8, small", kThreshold, "caf\xc3\xa9\r\nx\n", "caf\xc3\xa9", "caf\xc3\xa9\r\n\xc3\xa9\xe2\x82\xacx\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document_Core::G_TimeSlicedThresholdBytes = c.threshold;
    QuorvexTest::WriteBytes(P("in.txt"), c.bytes);
    EXPECT_EQ(Run(P("t.js"), P("in.txt"), P("out.txt")), kHeadlessScriptDone) << error_;
    EXPECT_EQ(result_, c.line);
    EXPECT_EQ(QuorvexTest::ReadBytes(P("out.txt")), c.written);
  }
  Platform_CodePages::SetAnsiCodePage(ansi);
}

// A legacy file whose first byte that is not ASCII lies far in (past the first steps of a lazy
// index) reads as the window reads it whatever the script does first: reading ASCII lines and
// then editing, reading on to that byte, or editing before reading. The same text in UTF-8 stays
// UTF-8.
TEST_F(HeadlessScriptRun, AFileThatTurnsOutNotUtf8FarInIsReadAsTheWindowReadsIt) {
  const uint32_t ansi = Platform_CodePages::AnsiCodePage();
  Platform_CodePages::SetAnsiCodePage(1252);
  std::string head;
  for (int i = 0; i < 40000; ++i) head += "line " + std::to_string(100000 + i) + " of plain ASCII text\r\n";
  ASSERT_GT(head.size(), size_t(1) << 20);
  const struct {
    const char* name;
    const char* script;
    std::string result, writtenAnsi, writtenUtf8;  // before the input's bytes, after its head
  } scripts[] = {
      {"reads on to it",
       "let i = 0; for (;; i++) { const l = document.getLine(i); if (/[^\\x00-\\x7f]/.test(l)) break; }"
       "i + ':' + document.getLine(i)",
       "40000:caf\xc3\xa9 \xe2\x82\xac", "", ""},
      {"reads ASCII, then edits", "const l = document.getLine(3); document.insert(0, 0, '\\u00e9'); l",
       "line 100003 of plain ASCII text", "\xe9", "\xc3\xa9"},
      {"edits first", "document.insert(0, 0, '\\u00e9'); document.getLine(40000)", "caf\xc3\xa9 \xe2\x82\xac",
       "\xe9", "\xc3\xa9"},
  };
  const struct {
    const char* name;
    std::string tail;
    bool ansi;
  } inputs[] = {
      {"ansi", "caf\xe9 \x80\r\nend\r\n", true},
      {"utf-8", "caf\xc3\xa9 \xe2\x82\xac\r\nend\r\n", false},
  };
  for (const auto& in : inputs) {
    QuorvexTest::WriteBytes(P("in.txt"), head + in.tail);
    for (const auto& sc : scripts) {
      SCOPED_TRACE(std::string(in.name) + ", " + sc.name);
      QuorvexTest::WriteBytes(P("t.js"), sc.script);
      EXPECT_EQ(Run(P("t.js"), P("in.txt"), P("out.txt")), kHeadlessScriptDone) << error_;
      EXPECT_EQ(result_, sc.result);
      EXPECT_TRUE(QuorvexTest::ReadBytes(P("out.txt")) == (in.ansi ? sc.writtenAnsi : sc.writtenUtf8) + head + in.tail);
    }
  }
  // The first line ends where the index's first step ends, and the byte that is not ASCII lies in
  // the step that finds where the second line ends: the document gives way to the file read in
  // its code page in the middle of reading the first line.
  const std::string edge = std::string(65534, 'x') + "\r\n" + std::string(200000, 'y') + "\xe9\r\n";
  QuorvexTest::WriteBytes(P("in.txt"), edge);
  QuorvexTest::WriteBytes(P("t.js"), "document.getLine(0).length + ':' + document.getLine(1).slice(-2)");
  EXPECT_EQ(Run(P("t.js"), P("in.txt"), P("out.txt")), kHeadlessScriptDone) << error_;
  EXPECT_EQ(result_, "65534:y\xc3\xa9");
  EXPECT_TRUE(QuorvexTest::ReadBytes(P("out.txt")) == edge);
  Platform_CodePages::SetAnsiCodePage(ansi);
}

// The run keeps no undo history, so each edit takes the road without it: a replacement by the
// same text, one over a CR LF, a deletion and an insertion leave the text, its lines and the
// written file as the edits say, on a mapped input with CR LF, a lone CR and UTF-8.
TEST_F(HeadlessScriptRun, EditsWithoutHistoryLeaveTheTextTheyDescribe) {
  QuorvexTest::WriteBytes(P("edits.js"),
                          "document.replaceRange(0, 0, 0, 4, 'line');"
                          "document.replaceRange(0, 5, 1, 0, 'A\\r\\n');"
                          "document.deleteRange(2, 0, 2, 2);"
                          "document.insert(1, 0, 'B');"
                          "document.getLineCount() + ':' + document.getLine(1) + ':' + document.getLine(3)");
  QuorvexTest::WriteBytes(P("in.log"), "line 1\r\nline \xc3\xa9\r\nlone\rcr\nend");
  EXPECT_EQ(Run(P("edits.js"), P("in.log"), P("out.log")), kHeadlessScriptDone) << error_;
  EXPECT_EQ(result_, "5:Bline \xc3\xa9:cr");
  EXPECT_EQ(QuorvexTest::ReadBytes(P("out.log")), "line A\r\nBline \xc3\xa9\r\nne\rcr\nend");
}

TEST_F(HeadlessScriptRun, DashesAndMissingInputsGiveAnEmptyDocumentAndNoFile) {
  QuorvexTest::WriteBytes(P("len.js"), "document.getText().length + ':' + document.getLineCount()");
  for (const std::string& in : {std::string("-"), std::string(), P("missing.txt")}) {
    EXPECT_EQ(Run(P("len.js"), in, "-"), kHeadlessScriptDone) << in;
    EXPECT_EQ(result_, "0:1") << in;
  }
  EXPECT_FALSE(std::filesystem::exists(P("-")));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/../-"));
}

TEST_F(HeadlessScriptRun, MissingScriptsAndFailedRunsWriteNothing) {
  std::filesystem::create_directories(P("folder.js"));
  EXPECT_EQ(Run(P("missing.js"), "", P("out.txt")), kHeadlessScriptFailed);
  EXPECT_EQ(error_, "Script file not found: " + P("missing.js"));
  EXPECT_EQ(Run(P("folder.js"), "", P("out.txt")), kHeadlessScriptFailed);
  EXPECT_EQ(error_, "Script file not found: " + P("folder.js"));
  QuorvexTest::WriteBytes(P("throw.js"), "document.insert(0,0,'half'); throw new TypeError('no')");
  EXPECT_EQ(Run(P("throw.js"), "", P("out.txt")), kHeadlessScriptFailed);
  EXPECT_EQ(error_, "TypeError: no");
  EXPECT_FALSE(std::filesystem::exists(P("out.txt")));
  QuorvexTest::WriteBytes(P("empty.js"), "");
  EXPECT_EQ(Run(P("empty.js"), "", ""), kHeadlessScriptDone);
  EXPECT_EQ(result_, "undefined");
}

TEST_F(HeadlessScriptRun, AnOutputThatCannotBeWrittenIsAFailureAndLeavesTheOldFile) {
  QuorvexTest::WriteBytes(P("t.js"), "document.insert(0,0,'new'); 1");
  EXPECT_EQ(Run(P("t.js"), "", P("no/such/folder/out.txt")), kHeadlessOutputFailed);
  EXPECT_EQ(error_, "Failed to write output file: " + P("no/such/folder/out.txt"));
  std::filesystem::create_directories(P("outdir"));
  EXPECT_EQ(Run(P("t.js"), "", P("outdir")), kHeadlessOutputFailed);
  EXPECT_TRUE(std::filesystem::is_directory(P("outdir")));
}

// On each road of the writer: the UTF-8 one (no input) and the encoder's (a UTF-16 input).
TEST_F(HeadlessScriptRun, AFailingFileCallLeavesTheOldOutputWholeAndSaysSo) {
  QuorvexTest::WriteBytes(P("t.js"), "document.insert(0,0,'new output'); 1");
  QuorvexTest::WriteBytes(P("wide.txt"), std::string("\xff\xfe" "a\0", 4));
  const struct {
    const char* in;
    std::string written;
    size_t entries;
  } cases[] = {
      {"", "new output", 3},
      {"wide.txt", std::string("\xff\xfen\0e\0w\0 \0o\0u\0t\0p\0u\0t\0a\0", 24), 3},
  };
  const std::string out = P("out.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string in = *c.in ? P(c.in) : "";
    int failures = 0;
    const int64_t calls = TestFaults::SweepFileCallFaults(
        Platform_Files::kCallAny, ENOSPC,
        [&] {
          QuorvexTest::WriteBytes(out, "old output");
          return Run(P("t.js"), in, out);
        },
        [&](int64_t step, int answer) {
          const std::string now = QuorvexTest::ReadBytes(out);
          EXPECT_TRUE(now == "old output" || now == c.written) << step << ": " << now;
          if (answer == kHeadlessOutputFailed) {
            ++failures;
            EXPECT_EQ(error_, "Failed to write output file: " + out) << step;
          } else {
            EXPECT_EQ(answer, kHeadlessScriptDone) << step;
          }
        });
    EXPECT_GT(calls, 0);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(QuorvexTest::ReadBytes(out), c.written);
    EXPECT_EQ(QuorvexTest::FolderEntries(dir_).size(), c.entries) << "no temp file is left beside the output";
    std::filesystem::remove(out);
  }
}

}  // namespace
