// The editor canvas painted by the offscreen window runtime, read back by its pixels: 8 x 16
// cells, a 60-pixel gutter (no goldens; each test asserts the pixels its rule decides).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "core/document/session/editor_session.h"
#include "core/document/large/large_file_buffer.h"
#include "core/document/large/large_file_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/support/test_env.h"
#include "view/paint/canvas_rows.h"
#include "view/rows/row_mappings.h"
#include "view/carets/selections.h"
#include "view/rows/split_panes.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/paint/viewport_cache.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/tab_hittest_check.h"
#include "view/ui/view_painting.h"
#include "view/ui/view_window_slots.h"
#include "tests/view/ui/canvas_paint_fixture.h"
#include "view/rows/session_view_layout.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

namespace {

TEST_F(CanvasPaint, CaretSelectionAndTheAreaBelowTheText) {
  EditorSession* s = Open(u"abcdef\nxyz");
  CaretOf(s).caretLine = 1;
  CaretOf(s).caretColumn = 3;
  SetStreamSelection(2, 6, s);  // "cdef" of line 1, up to its break
  PaintAll();
  const ThemeConfig& t = AppConfig.Theme;
  EXPECT_EQ(Pixel(84, 16 + 8), C(t.CaretColor));
  EXPECT_EQ(Pixel(85, 16 + 8), C(t.CaretColor));
  EXPECT_NE(Pixel(87, 16 + 8), C(t.CaretColor));
  EXPECT_EQ(Pixel(60 + 2 * 8 + 1, 1), C(t.SelectionColor));
  EXPECT_EQ(Pixel(60 + 5 * 8 + 6, 1), C(t.SelectionColor));
  EXPECT_EQ(Pixel(60 + 6 * 8 + 3, 1), C(t.BgColor));  // the line break is not shown as selected
  EXPECT_EQ(Pixel(400, 300), C(t.BgColor));            // below the text
}

TEST_F(CanvasPaint, AnEncodingErrorFillsItsCell) {
  EditorSession* s = Open(u"0123456789");
  EncodingErrorRecord e;
  e.line = 0;
  e.column = 5;
  s->encodingErrors.list.push_back(e);
  s->encodingErrors.count = 1;
  CaretOf(s).caretLine = 0;
  PaneStateOf(s).firstColumnPane0 = 3;
  CaretOf(s).blinkPhase = 0;
  PaintAll();
  EXPECT_EQ(Pixel(77, 1), 220 | (40 << 8) | (40 << 16));
}

TEST_F(CanvasPaint, OnlyTheDirtyRowRepaintsUntilTheViewScrolls) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  EditorSession* s = Open(text);
  CaretOf(s).blinkPhase = 0;
  PaintAll();
  // A mark on row 5 that no repaint of row 2 may touch.
  ASSERT_TRUE(Ui::StartDrawingCanvas(17));
  Ui::Box(700, 5 * 16 + 4, 4, 4, Ui::Rgb(0, 255, 0));
  Ui::StopDrawing();
  MarkRowsDirty(s, 2, 2);
  PaintEditorCanvas();
  EXPECT_EQ(G_LastPaintFirstLine, 2);
  EXPECT_EQ(G_LastPaintLastLine, 2);
  EXPECT_EQ(Pixel(701, 5 * 16 + 5), Ui::Rgb(0, 255, 0));
  PaneStateOf(s).TopLineValue = 1;  // one row down: every visible row repaints
  MarkRowsDirty(s, 2, 2);
  PaintEditorCanvas();
  EXPECT_EQ(G_LastPaintFirstLine, 1);
  EXPECT_EQ(G_LastPaintLastLine, 20);
  EXPECT_EQ(Pixel(701, 5 * 16 + 5), C(AppConfig.Theme.BgColor));
}

TEST_F(CanvasPaint, TheInactivePaneShowsNoCaret) {
  EditorSession* s = Open(u"abcdef\nxyz");
  CaretOf(s).caretLine = 0;
  CaretOf(s).caretColumn = 3;
  PaneStateOf(s).splitMode = 1;
  ViewLayoutOf(s).splitRatio = 0.5f;
  PaneStateOf(s).activePane = 1;
  PaintAll();
  const int x1 = int(GetSplitPaneWidth(s, 0) + GetSplitGapWidth(s));
  EXPECT_NE(Pixel(84, 8), C(AppConfig.Theme.CaretColor));
  EXPECT_EQ(Pixel(x1 + 84, 8), C(AppConfig.Theme.CaretColor));
  PaneStateOf(s).activePane = 0;
  PaintAll();
  EXPECT_EQ(Pixel(84, 8), C(AppConfig.Theme.CaretColor));
  EXPECT_NE(Pixel(x1 + 84, 8), C(AppConfig.Theme.CaretColor));
}

// Leaving split view with the top moved repaints every visible row, not just the dirty one.
TEST_F(CanvasPaint, LeavingSplitViewWithAMovedTopRepaintsTheWholeView) {
  std::u16string text;
  for (int i = 1; i <= 60; ++i) text += u"Line " + std::u16string(i < 10 ? u"0" : u"") + u"x\n";
  EditorSession* s = Open(text);
  G_VisibleRows = 30;
  PaneStateOf(s).TopLineValue = 20;
  InvalidateVisibleRows(s);
  PaneStateOf(s).splitMode = 2;
  MarkRowsDirty(s, 20, 20);
  PaintEditorCanvas();
  PaneStateOf(s).splitMode = 0;
  PaneStateOf(s).TopLineValue = 25;
  InvalidateEditedRows(s, 25, 0);
  PaintEditorCanvas();
  EXPECT_EQ(G_LastPaintFirstLine, 25);
  EXPECT_EQ(G_LastPaintLastLine, 54);
}

// A mapped file that another program cuts short while it is shown paints what is left (the
// rest as replacement characters) and never crashes.
TEST_F(CanvasPaint, AMappedFileCutShortWhileShownStillPaints) {
  QUORVEX_SKIP_WITHOUT_SIGBUS_GUARD();
  const std::string path = QuorvexTest::TestDir() + "/shrinks.log";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 200000; ++i) out << "line " << i << " of a file that will shrink\n";
  }
  EditorSession* s = Open(u"");
  ASSERT_EQ(OpenLargeFileInSession(s, path, 0), 1);  // the first screen does not wait for the index
  PaintAll();
  PaneStateOf(s).TopLineValue = 150000;
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  PaintAll();
  EXPECT_EQ(Pixel(400, 300), C(AppConfig.Theme.BgColor));
  ReleaseSessionLargeFile(s);
}

TEST(TabHitTest, PassesAtAScaleOf125Percent) {
  ASSERT_TRUE(Ui::EnsureGuiContext());
  RegisterViewWindowSlots();
  Ui::SetDisplayScaleForTests(1.25);
  std::string report;
  const int64_t passed = RunTabHitTestTests(&report);
  Ui::SetDisplayScaleForTests(0);
  G_ViewWindowSlots = ViewWindowSlots{};
  EXPECT_EQ(passed, 1) << report;
  EXPECT_NE(report.find("dpi_scale_pct=125\r\n"), std::string::npos);
  EXPECT_NE(report.find("dpi_scale_factor=1.2500\r\n"), std::string::npos);
  EXPECT_NE(report.find("total_cases=23\r\n"), std::string::npos);
  EXPECT_FALSE(Ui::IsWindow(1));  // the harness window is closed again
}

}  // namespace
