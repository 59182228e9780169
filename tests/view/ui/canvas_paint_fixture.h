// An offscreen main window with the editor canvas (800 x 320, 8 x 16 cells) and the view's
// painters registered, for the tests that read the canvas back by its pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/document/session/editor_session.h"
#include "core/document/settings_record.h"
#include "core/work/background_op.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "view/state/view_metrics.h"
#include "view/wiring/view_settings.h"
#include "view/wiring/view_slots.h"
#include "view/ui/editor_canvas.h"
#include "view/ui/view_painting.h"
#include "view/ui/view_window_slots.h"
#include "view/state/pane_state.h"
#include "view/state/caret_state.h"

// Gives a test a real offscreen window whose canvas it can paint and then read pixel by pixel.
// SetUp registers the painters and fixes scale, cell size and row count, so pixel positions can be
// worked out by hand. A test calls Open first, then paints, then calls Pixel. TearDown puts the
// shared globals back for the next test.
class CanvasPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Ui::EnsureGuiContext());
    Ui::SetDisplayScaleForTests(1.0);
    ASSERT_EQ(Ui::OpenWindow(1, 10, 10, 900, 400, u"Editor", 0), 1);
    ASSERT_EQ(Ui::CanvasGadget(17, Ui::Place{1, -1, 0, 0, 800, 320}), 17);
    RegisterViewWindowSlots();
    RegisterViewPainting();
    ConfigSetDefaults();
    G_CharWidth = 8;
    G_LineHeight = 16;
    G_VisibleRows = 20;
    G_WordWrapMode = 0;
    G_ActiveTab = &tab_;
  }
  void TearDown() override {
    // Null if SetUp failed or the test never called Open.
    if (s_) DestroyEditorSession(s_);
    // The tab is a member of this fixture, so the global must not outlive it.
    G_ActiveTab = nullptr;
    G_ViewWindowSlots = ViewWindowSlots{};
    G_SessionHooks = SessionHooks{};
    AppConfig = ConfigState{};
    G_VisibleRows = 1;
    Ui::SetDisplayScaleForTests(0);
    Ui::CloseWindow(1);
  }
  EditorSession* Open(const std::u16string& text) {
    s_ = CreateEditorSession(&tab_);
    Document_Core::InsertText(s_->text, 0, text);
    // The text went straight into the buffer, so the revision is raised by hand.
    ++s_->serials.textRevision;
    tab_.activeSession = s_;
    CaretOf(s_).caretLine = CaretOf(s_).caretColumn = 0;
    return s_;
  }
  // Paints every visible row, then reads the canvas.
  int Pixel(int x, int y) {
    // Grabs the canvas afresh on each call and paints nothing itself; the mask leaves the 24
    // colour bits.
    if (image_ >= 0) Ui::FreeImage(image_);
    image_ = Ui::GrabGadgetImage(17, Ui::Any);
    return Ui::GetImagePixel(image_, x, y) & 0xFFFFFF;
  }
  void PaintAll() {
    // No real top line is -1, so the view counts as scrolled and all rows repaint.
    PaneStateOf(s_).topLineAtLastPaint = -1;
    PaintActiveEditor();
  }
  static int C(int64_t color) { return int(color); }

  TabContext tab_;
  EditorSession* s_ = nullptr;
  int image_ = -1;
};
