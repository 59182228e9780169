// Line breaks of every kind, LF, CR LF and a CR alone (old Mac files, progress output), mixed in
// generated files under a fixed seed: each file is read from disk by the File road in the real main
// window, whole and mapped (the mapped view's threshold lowered), and both roads show the lines a
// split at those three breaks gives: the line count, the line Ctrl+End goes to, the lines Ctrl+G
// goes to and the text drawn on them; and the line filter keeps the lines that hold its text,
// found in the bytes (a plain text) or line by line (a regular expression).
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/ui_requesters.h"
#include "search/editor/filter/line_filter.h"
#include "search/state/find_texts_state.h"
#include "shell/bars/status_messages.h"
#include "shell/window/control_numbers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/window/drawn_rows.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/row_mappings.h"
#include "view/state/caret_state.h"

namespace {

// The lines of `bytes` split at LF, CR LF and a lone CR, with an empty last line after a final
// break (str.splitlines for those three breaks, and that last line).
std::vector<std::string> OracleLines(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (bytes[i] == '\r' || bytes[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += bytes[i];
  }
  return lines;
}

struct MixCase {
  const char* name;
  int lf, crlf, cr;  // the weights of the three breaks
  bool finalBreak;
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

// About 1.2 MiB of short log lines, some with "café", ended by breaks drawn from the mix (now and
// then two in a row: an empty line).
std::string FileBytes(const MixCase& c, std::mt19937& rng) {
  std::discrete_distribution<int> kind({double(c.lf), double(c.crlf), double(c.cr)});
  std::string bytes;
  for (int i = 0; bytes.size() < (size_t(12) << 17); ++i) {
    bytes += "2026-01-01 INFO line " + std::to_string(i) + (rng() % 5 == 0 ? " caf\xC3\xA9" : "") +
             std::string(rng() % 30, 'x');
    for (int n = rng() % 16 == 0 ? 2 : 1; n > 0; --n) {
      const int k = kind(rng);
      bytes += k == 0 ? "\n" : k == 1 ? "\r\n" : "\r";
    }
  }
  bytes += "the last line";
  if (c.finalBreak) bytes += c.cr ? "\r" : "\n";
  return bytes;
}

std::string DrawnRow(EditorSession* s, int64_t row) { return QuorvexTest::DrawnRowLine(s, row, 4000); }

std::string Expected(const std::vector<std::string>& lines, int64_t line) {
  return std::to_string(line + 1) + "|" + lines[size_t(line)];
}

class MappedLoneCrWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<MixCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    threshold_ = Document_Core::G_LargeViewThresholdBytes;
  }
  void TearDown() override {
    Ui::SetRequesterHook({});
    MainWindowFixture::TearDown();
    Document_Core::G_LargeViewThresholdBytes = threshold_;
    ClearDeferredJobs();
  }
  static std::string StatusField(const std::string& label) {
    ClearStatusMessage();
    Pump();
    std::u16string text;
    ReadStatusBarText(&text);
    const std::string status = Utf16ToUtf8(text);
    const size_t at = status.find(label);
    if (at == std::string::npos) return "(no " + label + " in \"" + status + "\")";
    const size_t from = at + label.size();
    return status.substr(from, status.find("    ", from) - from);
  }
  // The file opened on one road, its index whole when mapped; what the window shows is checked.
  void ExpectTheWindowShowsTheLines(const std::string& path, const std::vector<std::string>& lines, int mapped,
                                    std::mt19937& rng) {
    SCOPED_TRACE(mapped ? "mapped" : "whole");
    Document_Core::G_LargeViewThresholdBytes = mapped ? 1 << 20 : threshold_;
    EditorSession* s = Open(path);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(IsMappedLargeFile(s), mapped);
    for (int i = 0; i < 5000 && s->largeIndex.indexingThread; ++i) MainLoopPass(1);
    Pump();
    Ui::SetActiveGadget(Gadget_EditorCanvas);
    const int64_t count = int64_t(lines.size());
    EXPECT_EQ(GetSessionLineCount(s), count);
    EXPECT_EQ(DrawnRow(s, 0), Expected(lines, 0));

    Key(Ui::KeyCtrl | Ui::VK_End);
    EXPECT_EQ(CaretOf(s).caretLine, count - 1);
    EXPECT_EQ(DrawnRow(s, count - 1), Expected(lines, count - 1));
    EXPECT_EQ(StatusField("Line: "), std::to_string(count));

    for (int k = 0; k < 6; ++k) {
      const int64_t line = k == 0 ? count / 2 : int64_t(rng() % uint64_t(count));
      GoToLine(line + 1);
      EXPECT_EQ(CaretOf(s).caretLine, line);
      EXPECT_EQ(DrawnRow(s, line), Expected(lines, line)) << "line " << line;
      EXPECT_EQ(StatusField("Line: "), std::to_string(line + 1));
    }

    // The filter over the same lines: "café" found in the bytes, then an expression whose match
    // ends at a line's end, matched line by line.
    const struct {
      const char16_t* text;
      bool regex;
      bool (*keeps)(const std::string& line);
    } filters[] = {
        {u"caf\u00E9", false, [](const std::string& l) { return l.find("caf\xC3\xA9") != std::string::npos; }},
        {u"7 caf\u00E9x*$", true,
         [](const std::string& l) {
           const size_t at = l.find("7 caf\xC3\xA9");
           return at != std::string::npos && l.find_first_not_of('x', at + 7) == std::string::npos;
         }},
    };
    for (const auto& f : filters) {
      SCOPED_TRACE(Utf16ToUtf8(f.text));
      std::vector<int64_t> kept;
      for (int64_t line = 0; line < count; ++line)
        if (f.keeps(lines[size_t(line)])) kept.push_back(line);
      ASSERT_GT(kept.size(), 10u);
      FindTextsOf(s).SearchText = f.text;
      FindTextsOf(s).regex = f.regex ? 1 : 0;
      SetFilterAsYouType(s, 1);
      for (int i = 0; i < 5000 && IsLineFilterRunning(s); ++i) {
        MainLoopPass(1);
        RunBackgroundOpStep(s);
      }
      ASSERT_EQ(IsLineFilterRunning(s), 0);
      Pump();
      ASSERT_EQ(GetFilterVisibleLineCount(s), int64_t(kept.size()));
      for (size_t v = 0; v < kept.size(); ++v) ASSERT_EQ(FilterViewRowToDocLine(s, int64_t(v)), kept[v]) << v;
      SetFilterAsYouType(s, 0);
      Pump();
    }
    FindTextsOf(s).regex = 0;
    DestroyEditorSession(s);
  }
  int64_t threshold_ = 0;
};

TEST_P(MappedLoneCrWindow, BothRoadsShowTheLinesOfEveryBreak) {
  const MixCase& c = GetParam();
  std::mt19937 rng(20261230);
  const std::string bytes = FileBytes(c, rng);
  const std::vector<std::string> lines = OracleLines(bytes);
  const std::string path = QuorvexTest::TestDir() + "/" + c.name + ".log";
  QuorvexTest::WriteBytes(path, bytes);
  ExpectTheWindowShowsTheLines(path, lines, 0, rng);
  ExpectTheWindowShowsTheLines(path, lines, 1, rng);
}

INSTANTIATE_TEST_SUITE_P(Mixes, MappedLoneCrWindow,
                         testing::Values(MixCase{"cr_only", 0, 0, 1, false}, MixCase{"cr_only_final_cr", 0, 0, 1, true},
                                         MixCase{"crlf_with_a_few_lone_cr", 0, 40, 1, true},
                                         MixCase{"lf_with_a_few_lone_cr", 40, 0, 1, false},
                                         MixCase{"all_three", 1, 1, 1, true}),
                         [](const testing::TestParamInfo<MixCase>& info) { return std::string(info.param.name); });

}  // namespace
