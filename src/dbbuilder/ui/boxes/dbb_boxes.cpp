// The data layer's boxes on the runtime's message box; see dbb_boxes.h.
#include "dbbuilder/ui/boxes/dbb_boxes.h"

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/ui/window/dbb_window.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

// An icon value other than warning or error, unknown ones included, gets the information icon.
int IconFlags(int icon) {
  switch (icon) {
    case DbbIcon_Warning: return Ui::Msg_IconWarning;
    case DbbIcon_Error: return Ui::Msg_IconError;
    default: return Ui::Msg_IconInfo;
  }
}

// The window that owns the box, or -1 while no DB Builder window is open (headless).
int OwnerWindow(int64_t owner) {
  // The GUI context is tested first, so without one no window call after it runs.
  if (!Ui::HasGuiContext() || !IsDbbWindow(0)) return -1;
  // A named owner that is gone gives -1, not the current window: its box is dropped instead of
  // appearing over another window.
  if (owner > 0) return Ui::IsWindow(int(owner)) ? int(owner) : -1;
  const int64_t current = CurrentDbbWindow();
  return current > 0 && Ui::IsWindow(int(current)) ? int(current) : -1;
}

}  // namespace

int ShowDbbMessage(int64_t owner, const std::u16string& title, const std::u16string& text, int icon, int buttons) {
  const int window = OwnerWindow(owner);
  if (window < 0) return 0;
  return Ui::MessageRequester(title, text, buttons | IconFlags(icon), window);
}

void RegisterDbbBoxSlots() {
  // Owner 0 stands for the current window. Only an explicit Yes gives true; the 0 of a box that
  // was not shown counts as No.
  G_DbbAskYesNo = [](const std::u16string& title, const std::u16string& text) {
    return ShowDbbMessage(0, title, text, DbbIcon_Warning, Ui::Msg_YesNo) == Ui::Answer_Yes;
  };
  G_DbbAskYesNoCancel = [](const std::u16string& title, const std::u16string& text, int icon) {
    switch (ShowDbbMessage(0, title, text, icon, Ui::Msg_YesNoCancel)) {
      case Ui::Answer_Yes: return int(DbbAnswer_Yes);
      case Ui::Answer_No: return int(DbbAnswer_No);
      // Also takes the 0 of a box that was not shown, so a headless caller gets Cancel.
      default: return int(DbbAnswer_Cancel);
    }
  };
  G_DbbMessageBox = [](const std::u16string& title, const std::u16string& text, int icon) {
    ShowDbbMessage(0, title, text, icon);
  };
  G_DbbSaveFileRequester = [](const std::u16string& title, const std::u16string& file,
                               const std::u16string& patterns) {
    // Without a GUI context the empty path stands for no file chosen.
    return Ui::HasGuiContext() ? Ui::SaveFileRequester(title, file, patterns) : std::u16string();
  };
  G_DbbIsWindowVisible = [](int64_t window) {
    return Ui::HasGuiContext() && window > 0 && Ui::IsWindow(int(window)) && Ui::IsWindowVisible(int(window));
  };
  // Any thread (the found-set counts): the queue takes posts without a GUI context.
  G_DbbPostWindowEvent = [](int64_t window, int64_t event, int64_t object, int64_t type) {
    // The slot takes the window before the event, PostEvent the event before the window. All are
    // plain integers, so the compiler would not catch a swap.
    Ui::PostEvent(int(event), int(window), int(object), 0, int(type));
  };
}

}  // namespace Dbb
