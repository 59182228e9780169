// The line filter's counts in the status line of the real main window, offscreen, over a mapped log
// whose line index is still being built when the filter is switched on (its line count is an
// estimate until then): once the index is complete, the status line says how many lines the view
// shows out of how many the file has, never more shown lines than the file holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/document/background/deferred_jobs.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "search/editor/filter/line_filter.h"
#include "shell/bars/status_messages.h"
#include "tests/support/window/main_window_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "search/state/find_texts_state.h"

namespace {

std::atomic<int> g_holdIndex{0};

struct CountCase {
  const char* name;
  const char16_t* pattern;
  const char* shown;  // what the status line says once the index is complete
};

class LineFilterCountWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<CountCase> {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ClearStatusMessage();  // what an earlier test said is not this one's
    threshold_ = Document_Core::G_LargeViewThresholdBytes;
    Document_Core::G_LargeViewThresholdBytes = 1 << 20;
    // The indexing thread waits before each step while the test holds it.
    g_holdIndex = 1;
    G_IndexingStepHook = [](MappedLineIndex&) {
      while (g_holdIndex.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  void TearDown() override {
    g_holdIndex = 0;
    MainWindowFixture::TearDown();  // closes the tabs, which joins their indexing threads
    G_IndexingStepHook = nullptr;
    Document_Core::G_LargeViewThresholdBytes = threshold_;
    ClearDeferredJobs();
  }
  int64_t threshold_ = 0;
};

TEST_P(LineFilterCountWindow, TheCountFollowsTheIndexWhenItIsComplete) {
  const std::string path = QuorvexTest::TestDir() + "/big.log";
  std::string text;
  // Short lines after long ones: the estimate from the first part counts too few lines.
  for (int i = 0; i < 6000; ++i) text += "2026-01-01T00:00:00Z INFO " + std::string(300, 'x') + "\n";
  for (int i = 0; i < 94000; ++i) text += (i % 1000 == 0 ? "E ERROR " : "I ok ") + std::to_string(i) + "\n";
  QuorvexTest::WriteBytes(path, text);
  EditorSession* s = Open(path);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(IsMappedLargeFile(s), 1);
  const int64_t estimate = GetSessionLineCount(s);
  ASSERT_NE(estimate, 100001) << "the index is still incomplete";

  FindTextsOf(s).SearchText = GetParam().pattern;
  SetFilterAsYouType(s, 1);
  for (int i = 0; i < 2000 && IsLineFilterRunning(s); ++i) {
    MainLoopPass(1);
    RunBackgroundOpStep(s);
  }
  ASSERT_EQ(IsLineFilterRunning(s), 0);

  g_holdIndex = 0;  // the index goes on to the end; its done event comes through the main loop
  for (int i = 0; i < 5000 && GetSessionLineCount(s) != 100001; ++i) MainLoopPass(1);
  for (int i = 0; i < 50; ++i) MainLoopPass(1);
  Pump();
  ASSERT_EQ(GetSessionLineCount(s), 100001);
  const std::u16string status = Ui::GetGadgetText(Gadget_StatusBar);
  EXPECT_NE(status.find(Utf8ToUtf16(std::string("Filter: ") + GetParam().shown + "/100001")), std::u16string::npos)
      << Utf16ToUtf8(status);
}

INSTANTIATE_TEST_SUITE_P(Patterns, LineFilterCountWindow,
                         testing::Values(CountCase{"nothing_typed", u"", "100001"},
                                         CountCase{"errors", u"ERROR", "94"}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

}  // namespace
