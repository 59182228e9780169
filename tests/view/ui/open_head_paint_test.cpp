// The first screen of a file still opening: the canvas shows the head's rows without a caret,
// and the finished document the same rows with it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/document/document_hooks.h"
#include "core/document/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_drawing.h"
#include "platform/ui/ui_gadgets.h"
#include "platform/ui/ui_windows.h"
#include "tests/support/test_env.h"
#include "view/split_panes.h"
#include "view/time_sliced_open.h"
#include "view/view_hooks.h"
#include "view/view_settings.h"
#include "view/view_slots.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/view_painting.h"
#include "view/ui/view_window_slots.h"

namespace {

class OpenHeadPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    Ui::SetDisplayScaleForTests(1.0);
    ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 900, 400, u"Editor", 0), 1);
    ASSERT_EQ(Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 800, 320}), 17);
    RegisterViewHooks();
    RegisterViewWindowSlots();
    RegisterViewPainting();
    ConfigSetDefaults();
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 20;
    G_WordWrapMode = 0;
    G_ActiveTab = &tab_;
    G_TimeSlicedMappedMinimumBytes = 1;
  }
  void TearDown() override {
    ResetAsyncOpenState();
    ClearBackgroundOpState();
    while (!G_SessionList.empty()) DestroyEditorSession(G_SessionList.back());
    if (image_ >= 0) Ui::FreeImage(image_);
    G_ActiveTab = nullptr;
    G_TimeSlicedMappedMinimumBytes = 33554432;
    G_ViewWindowSlots = ViewWindowSlots{};
    G_ViewPendingSlots = ViewPendingSlots{};
    G_BackgroundStepSlots = BackgroundStepSlots{};
    Document_Core::G_DocumentHooks = Document_Core::DocumentHooks{};
    G_SessionHooks = SessionHooks{};
    AppConfig = ConfigState{};
    G_VisibleRows = 1;
    Ui::SetDisplayScaleForTests(0);
    Ui::CloseWindow(1);
  }
  int Pixel(int x, int y) {
    if (image_ >= 0) Ui::FreeImage(image_);
    image_ = Ui::GrabGadgetImage(17, Ui::Any);
    return Ui::GetImagePixel(image_, x, y) & 0xFFFFFF;
  }
  // Text pixels in a cell of row `row`: any pixel there that is not the background.
  bool Inked(int64_t gutter, int64_t column, int64_t row) {
    for (int y = int(row * 16) + 2; y < int(row * 16) + 14; ++y)
      for (int x = int(gutter + column * 8); x < int(gutter + column * 8) + 8; ++x)
        if (Pixel(x, y) != int(AppConfig.Theme.BgColor)) return true;
    return false;
  }

  TabContext tab_;
  int image_ = -1;
};

TEST_F(OpenHeadPaint, HeadRowsFirstThenTheDocumentWithItsCaret) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += " W line\n";
  const std::string path = QuorvexTest::TestDir() + "/head.log";
  std::ofstream(path, std::ios::binary) << bytes;
  EditorSession* s = CreateEditorSession(&tab_);
  tab_.activeSession = s;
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
