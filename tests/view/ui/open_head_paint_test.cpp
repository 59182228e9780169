// The first screen of a file still opening: the canvas shows the head's rows without a caret,
// and the finished document the same rows with it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/document/document_hooks.h"
#include "tests/support/test_env.h"
#include "tests/view/ui/canvas_paint_fixture.h"
#include "view/rows/split_panes.h"
#include "view/open/time_sliced_open.h"
#include "view/wiring/view_hooks.h"

namespace {

class OpenHeadPaint : public CanvasPaint {
 protected:
  void SetUp() override {
    CanvasPaint::SetUp();
    RegisterViewHooks();
    G_TimeSlicedMappedMinimumBytes = 1;
  }
  void TearDown() override {
    ResetAsyncOpenState();
    ClearBackgroundOpState();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    G_TimeSlicedMappedMinimumBytes = 33554432;
    G_BackgroundStepSlots = BackgroundStepSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    CanvasPaint::TearDown();
  }
  // Text pixels in a cell of row `row`: any pixel there that is not the background.
  bool Inked(int64_t gutter, int64_t column, int64_t row) {
    for (int y = int(row * 16) + 2; y < int(row * 16) + 14; ++y)
      for (int x = int(gutter + column * 8); x < int(gutter + column * 8) + 8; ++x)
        if (Pixel(x, y) != int(AppConfig.Theme.BgColor)) return true;
    return false;
  }
};

TEST_F(OpenHeadPaint, HeadRowsFirstThenTheDocumentWithItsCaret) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += " W line\n";
  const std::string path = QuorvexTest::TestDir() + "/head.log";
  std::ofstream(path, std::ios::binary) << bytes;
  EditorSession* s = CreateEditorSession(&tab_);
  tab_.activeSession = s;
  s_ = nullptr;  // the fixture's own session is not used here
  const int64_t paints = G_OpenHeadPaints;
  ASSERT_EQ(BeginTimeSlicedOpen(s, path), 1);
  EXPECT_EQ(G_OpenHeadPaints, paints + 1);  // the first screen comes with the request
  EditorSession* head = TimeSlicedOpenHead(s);
  ASSERT_NE(head, nullptr);
  const int64_t headGutter = GetGutterWidthPx(head);
  EXPECT_TRUE(Inked(headGutter, 1, 0));   // "W" of line 0
  EXPECT_TRUE(Inked(headGutter, 1, 19));  // and of the last visible row
  EXPECT_NE(Pixel(int(headGutter), 8), int(AppConfig.Theme.CaretColor));  // no caret
  for (int tick = 0; G_AsyncOpen.active && tick < 5000; ++tick) {
    RunAsyncOpenStep(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(G_AsyncOpen.active);
  const int64_t gutter = GetGutterWidthPx(s);
  EXPECT_TRUE(Inked(gutter, 1, 0));
  EXPECT_TRUE(Inked(gutter, 1, 19));
  EXPECT_EQ(Pixel(int(gutter), 8), int(AppConfig.Theme.CaretColor));  // the document has its caret
}

}  // namespace
