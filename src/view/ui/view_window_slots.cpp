// The view's window-runtime slots; see view_window_slots.h.
#include "view/ui/view_window_slots.h"

#include "platform/ui/input/ui_clipboard.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/window_helpers.h"
#include "view/wiring/view_slots.h"
#include "view/ui/preview_window.h"

namespace {

// Answers the view's questions about the window by filling G_ViewWindowSlots with lambdas that
// look at the GUI context when called, not when registered. Registration can therefore precede the
// window, and answers change once the canvas exists. The painting slots of the same record are
// filled by RegisterViewPainting, which sets other fields.
constexpr int kEditorCanvas = 17;  // the main window's editor canvas
constexpr int kMainWindow = 1;

// The context test must stay first: it keeps the gadget query from running in a headless run.
bool CanvasThere() { return Ui::HasGuiContext() && Ui::IsGadget(kEditorCanvas); }

}  // namespace

void RegisterViewWindowSlots() {
  ViewWindowSlots& slots = G_ViewWindowSlots;
  slots.editorCanvasWidth = [] { return CanvasThere() ? int64_t(Ui::GadgetWidth(kEditorCanvas)) : int64_t(0); };
  slots.editorCanvasHeight = [] { return CanvasThere() ? int64_t(Ui::GadgetHeight(kEditorCanvas)) : int64_t(0); };
  slots.displayScale = [] { return Ui::HasGuiContext() ? Ui::DisplayScale() : 1.0; };
  slots.mainWindowClientSize = [](int64_t* width, int64_t* height) {
    // Without a context both sizes stay 0, and a caller may pass null for a size it does not need.
    int w = 0, h = 0;
    if (Ui::HasGuiContext()) Platform_Input::GetClientSize(kMainWindow, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
  };
  slots.captureCanvasMouse = [] {
    if (CanvasThere()) Platform_Input::CaptureGadgetMouse(kEditorCanvas);
  };
  slots.releaseCanvasMouse = [] {
    // Needs the context but not the canvas, so a capture can still be released after the gadget is
    // gone.
    if (Ui::HasGuiContext()) Platform_Input::ReleaseMouseCapture();
  };
  slots.setCursorSizeWE = [] {
    if (Ui::HasGuiContext()) Platform_Input::SetCursorSizeWE();
  };
  slots.setCursorArrow = [] {
    if (Ui::HasGuiContext()) Platform_Input::SetCursorArrow();
  };
  slots.doubleClickTimeMs = [] { return Ui::HasGuiContext() ? int64_t(Ui::DoubleClickTimeMs()) : int64_t(0); };
  slots.doubleClickDistance = [] { return Ui::HasGuiContext() ? int64_t(Ui::DoubleClickDistance()) : int64_t(0); };
  slots.clipboardHasText = [] { return Ui::HasGuiContext() && Ui::ClipboardHasText() ? 1 : 0; };
  RegisterPreviewWindow();
}
