// What the editor canvas shows, as pixels: the tests that change a document and compare the
// canvas with one painted afresh from the text (no cached row kept from before).
#pragma once

#include <vector>

#include "core/document/session/editor_session.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/app/main_window_fixture.h"
#include "view/paint/viewport_cache.h"
#include "view/wiring/view_calls.h"
#include "view/wiring/view_settings.h"

namespace QuorvexTest {

// The canvas's rows below the first (the caret's row blinks), after the main loop's pass.
inline std::vector<int> CanvasPixels() {
  MainWindowFixture::Pump();
  const int image = Ui::GrabGadgetImage(Gadget_EditorCanvas, Ui::Any);
  std::vector<int> pixels;
  for (int y = int(G_LineHeight); y < Ui::ImageHeight(image); ++y)
    for (int x = 0; x < Ui::ImageWidth(image); ++x) pixels.push_back(Ui::GetImagePixel(image, x, y));
  Ui::FreeImage(image);
  return pixels;
}

// The same, painted afresh from the document's text.
inline std::vector<int> CanvasPixelsDrawnAfresh(EditorSession* s) {
  InvalidateViewportCache(s);
  RefreshActiveEditor();
  return CanvasPixels();
}

}  // namespace QuorvexTest
