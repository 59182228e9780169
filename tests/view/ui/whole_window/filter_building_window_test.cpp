// Filter-as-you-type over a log big enough for the run to go in steps: while the run builds its
// line maps the window goes on showing every line of the file (numbers and text, as Python's
// split of the file gives them), and once it has ended only the lines that hold the text. A file
// read from disk by the File road, held in memory, mapped and opened as a large-file view (the
// thresholds lowered);
// the find text typed into the find bar and the filter switched on with Ctrl+Shift+F; the first
// run of a tab and a run after one that matched no line. With QUORVEX_SHOT_DIR set the window is
// saved there as filter_building_<case>.png.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/document/background/deferred_jobs.h"
#include "core/document/background/progress_records.h"
#include "core/document/io/document_open.h"
#include "core/document/large/large_file_buffer.h"
#include "core/text/text_utf.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "search/editor/filter/line_filter.h"
#include "search/state/line_filter_state.h"
#include "shell/window/control_numbers.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/window/canvas_pixels.h"
#include "tests/support/window/drawn_rows.h"
#include "tests/support/window/main_window_fixture.h"
#include "view/open/time_sliced_open.h"
#include "view/paint/draw_list.h"
#include "view/paint/row_renderer.h"
#include "view/rows/row_mappings.h"

namespace {

constexpr int kLines = 40000;  // well above the lines a filter runs at once

// The lines of the file: short lines, one in 97 holding the word looked for, under a fixed seed.
std::vector<std::string> LogLines() {
  std::mt19937 rng(20261230);
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i)
    lines.push_back("row " + std::string(i % 97 == 5 ? "needle" : "plain") + " id=" + std::to_string(i) +
                    " v=" + std::to_string(rng() % 100000));
  return lines;
}

std::string DrawnRow(EditorSession* s, int64_t row) { return QuorvexTest::DrawnRowLine(s, row, 4000); }

enum Road { kInMemory, kMapped, kLargeView };

struct BuildCase {
  const char* name;
  Road road;
  bool afterAnEmptyRun;  // a run that matched no line comes first
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class FilterBuildingWindow : public QuorvexTest::MainWindowFixture, public testing::WithParamInterface<BuildCase> {
 protected:
  void TearDown() override {
    Document_Core::G_TimeSlicedThresholdBytes = 33554432;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    Document_Core::G_LargeViewThresholdBytes = largeView_;
    MainWindowFixture::TearDown();
    ClearDeferredJobs();
  }
  EditorSession* OpenFile(const std::string& path, Road road) {
    largeView_ = Document_Core::G_LargeViewThresholdBytes;
    Document_Core::G_TimeSlicedThresholdBytes = road == kMapped ? 1 : 33554432;
    G_TimeSlicedMappedMinimumBytes = road == kMapped ? 1 : 33554432;
    if (road == kLargeView) Document_Core::G_LargeViewThresholdBytes = 1 << 20;
    EditorSession* s = Open(path);
    for (int i = 0; i < 5000 && G_AsyncOpenProgress.active; ++i) {
      RunAsyncOpenStep(s);
      if (G_AsyncOpenProgress.active) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s = tab_.activeSession;
    for (int i = 0; i < 5000 && s && s->largeIndex.indexingThread; ++i) MainLoopPass(1);
    Pump();
    EXPECT_EQ(IsMappedLargeFile(s), road == kLargeView ? 1 : 0);
    return s;
  }
  int64_t largeView_ = int64_t(1) << 30;
  // The find text typed into the find bar (Ctrl+F), back in the text.
  static void FindText(const std::u16string& text) {
    Key(Ui::KeyCtrl | 'F');
    Ui::SetGadgetText(Gadget_FindField, text);
    Pump();
    Ui::SetActiveGadget(Gadget_EditorCanvas);
  }
  static void RunToTheEnd(EditorSession* s) {
    for (int i = 0; i < 100000 && IsLineFilterRunning(s); ++i) {
      MainLoopPass(1);
      RunBackgroundOpStep(s);
    }
    Pump();
  }
};

TEST_P(FilterBuildingWindow, EveryLineShowsUntilTheRunEnds) {
  const BuildCase& c = GetParam();
  const std::vector<std::string> lines = LogLines();
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  const std::string path = QuorvexTest::TestDir() + "/" + c.name + ".log";
  QuorvexTest::WriteBytes(path, bytes);
  EditorSession* s = OpenFile(path, c.road);
  ASSERT_NE(s, nullptr);
  Ui::SetActiveGadget(Gadget_EditorCanvas);

  if (c.afterAnEmptyRun) {
    FindText(u"no line holds this");
    Key(Ui::KeyCtrl | Ui::KeyShift | 'F');
    RunToTheEnd(s);
    ASSERT_EQ(LineFilterOf(s).visibleCount, 0);
    EXPECT_EQ(DrawnRow(s, 0), "") << "a filter that matched nothing shows nothing";
    FindText(u"needle");  // the filter runs again as the text changes
  } else {
    FindText(u"needle");
    Key(Ui::KeyCtrl | Ui::KeyShift | 'F');
  }
  ASSERT_EQ(IsLineFilterRunning(s), 1) << "the run goes in steps";
  const auto expectEveryLine = [&](const char* when) {
    for (int64_t row = 0; row < 5; ++row)
      EXPECT_EQ(DrawnRow(s, row), std::to_string(row + 1) + "|" + lines[size_t(row)]) << "row " << row << " " << when;
  };
  expectEveryLine("as the run starts");
  QuorvexTest::SaveWindowShot(std::string("filter_building_") + c.name + ".png");
  RunBackgroundOpStep(s);
  if (IsLineFilterRunning(s))
    expectEveryLine("after its first step");
  else
    EXPECT_EQ(c.road, kLargeView) << "only the scan of a large view (on workers) may end in one step";

  RunToTheEnd(s);
  std::vector<int64_t> kept;
  for (int64_t line = 0; line < kLines; ++line)
    if (lines[size_t(line)].find("needle") != std::string::npos) kept.push_back(line);
  ASSERT_EQ(GetFilterVisibleLineCount(s), int64_t(kept.size()));
  for (size_t row = 0; row < 3; ++row)
    EXPECT_EQ(DrawnRow(s, int64_t(row)), std::to_string(kept[row] + 1) + "|" + lines[size_t(kept[row])]);
}

INSTANTIATE_TEST_SUITE_P(Roads, FilterBuildingWindow,
                         testing::Values(BuildCase{"in_memory", kInMemory, false}, BuildCase{"mapped", kMapped, false},
                                         BuildCase{"large_view", kLargeView, false},
                                         BuildCase{"in_memory_after_no_match", kInMemory, true},
                                         BuildCase{"mapped_after_no_match", kMapped, true},
                                         BuildCase{"large_view_after_no_match", kLargeView, true}),
                         [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

}  // namespace
