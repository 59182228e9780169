// The status line of a file too big for the editor's own buffer, opened from disk by the File road
// in the real main window (the mapped view, its threshold lowered): it names the line ends the file
// has, LF, CR LF or CR, after a byte-order mark too and when the first break comes late, as the
// status line of the same file opened whole names them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "shell/bars/status_messages.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/window/main_window_fixture.h"

namespace {

struct LineEndCase {
  const char* name;
  const char* mark;   // the bytes before the text
  const char* eol;    // every line's break
  size_t firstLine;   // bytes of the first line, before its break
  const char* shown;  // what follows "EOL: " on the status line
  const char* encoding;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

// About 2 MiB of lines with `eol` after each, the first one `firstLine` bytes long.
std::string FileBytes(const LineEndCase& c) {
  std::string bytes = c.mark;
  bytes += std::string(c.firstLine, 'h') + c.eol;
  for (int i = 0; bytes.size() < (size_t(2) << 20); ++i) bytes += "2026-01-01 INFO caf\xC3\xA9 " + std::to_string(i) + c.eol;
  return bytes;
}

// The word after `label` on the drawn status line.
std::string Field(const std::string& status, const std::string& label) {
  const size_t at = status.find(label);
  if (at == std::string::npos) return "(no " + label + " in \"" + status + "\")";
  const size_t from = at + label.size();
  return status.substr(from, status.find("    ", from) - from);
}

class MappedLineEndsStatusWindow : public QuorvexTest::MainWindowFixture,
                                   public testing::WithParamInterface<LineEndCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    threshold_ = Document_Core::G_LargeViewThresholdBytes;
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    Document_Core::G_LargeViewThresholdBytes = threshold_;
  }
  // What the status bar draws once the file is open and, when mapped, its index is whole.
  std::string StatusAfterOpen(const std::string& path, int mapped) {
    EditorSession* s = Open(path);
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    EXPECT_EQ(IsMappedLargeFile(s), mapped);
    for (int i = 0; i < 5000 && s->largeIndex.indexingThread; ++i) MainLoopPass(1);
    Pump();
    std::u16string text;
    EXPECT_TRUE(ReadStatusBarText(&text));
    DestroyEditorSession(s);
    return Utf16ToUtf8(text);
  }
  int64_t threshold_ = 0;
};

TEST_P(MappedLineEndsStatusWindow, TheStatusLineNamesTheFilesLineEnds) {
  const LineEndCase& c = GetParam();
  const std::string path = QuorvexTest::TestDir() + "/" + c.name + ".log";
  QuorvexTest::WriteBytes(path, FileBytes(c));

  const std::string whole = StatusAfterOpen(path, 0);
  EXPECT_EQ(Field(whole, "EOL: "), c.shown) << whole;
  EXPECT_EQ(Field(whole, "Enc: "), c.encoding) << whole;

  Document_Core::G_LargeViewThresholdBytes = 1 << 20;
  const std::string mapped = StatusAfterOpen(path, 1);
  EXPECT_EQ(Field(mapped, "EOL: "), c.shown) << mapped;
  EXPECT_EQ(Field(mapped, "Enc: "), c.encoding) << mapped;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MappedLineEndsStatusWindow,
    testing::Values(LineEndCase{"lf", "", "\n", 10, "LF", "UTF-8"},
                    LineEndCase{"crlf", "", "\r\n", 10, "CRLF", "UTF-8"},
                    LineEndCase{"cr", "", "\r", 10, "CR", "UTF-8"},
                    LineEndCase{"crlf_after_mark", "\xEF\xBB\xBF", "\r\n", 10, "CRLF", "UTF-8 BOM"},
                    LineEndCase{"lf_after_mark", "\xEF\xBB\xBF", "\n", 10, "LF", "UTF-8 BOM"},
                    LineEndCase{"crlf_after_a_long_first_line", "", "\r\n", 300000, "CRLF", "UTF-8"},
                    LineEndCase{"cr_after_a_long_first_line", "", "\r", 300000, "CR", "UTF-8"}),
    [](const testing::TestParamInfo<LineEndCase>& info) { return std::string(info.param.name); });

}  // namespace
