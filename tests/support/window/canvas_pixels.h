// What the editor canvas shows, as pixels: the tests that change a document and compare the
// canvas with one painted afresh from the text (no cached row kept from before); and the window
// saved as a picture for a person to look at.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "core/document/session/editor_session.h"
#include "core/text/text_utf.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/support/window/main_window_fixture.h"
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

// With QUORVEX_SHOT_DIR set, the main window is saved there as `name` (a PNG).
inline void SaveWindowShot(const std::string& name) {
  const char* shots = std::getenv("QUORVEX_SHOT_DIR");
  if (!shots) return;
  const int window = Ui::GrabWindowImage(1, Ui::Any);
  Ui::SaveImagePng(window, Utf8ToUtf16(std::string(shots) + "/" + name));
  Ui::FreeImage(window);
}

}  // namespace QuorvexTest
