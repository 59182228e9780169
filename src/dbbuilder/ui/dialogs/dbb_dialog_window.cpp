// The table dialogs' window and labels; see dbb_dialog_window.h.
#include "dbbuilder/ui/dialogs/dbb_dialog_window.h"

#include <algorithm>

#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/ui_requesters.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

namespace {

int Coloured(int gadget) {
  if (gadget >= 0) Ui::SetGadgetColor(gadget, Ui::Color_Front, kDbbDialogText);
  return gadget;
}

}  // namespace

int OpenDbbDialogWindow(int64_t parent, int width, int height, const std::u16string& title, int background,
                        int extraFlags) {
  const int owner = parent > 0 && Ui::IsWindow(int(parent)) ? int(parent) : -1;
  int x = 0, y = 0, flags = Ui::Window_Invisible | Ui::Window_Dialog | extraFlags;
  if (owner > 0) {
    x = std::max(0, Ui::WindowX(owner) + (Ui::WindowWidth(owner) - width) / 2);
    y = std::max(0, Ui::WindowY(owner) + (Ui::WindowHeight(owner) - height) / 2);
  } else {
    flags |= Ui::Window_ScreenCentered;
  }
  const int window = Ui::OpenWindow(Ui::Any, x, y, width, height, title, flags, owner);
  if (window >= 0) Ui::SetWindowColor(window, background);
  return window;
}

int DbbDialogLabel(int window, int x, int y, int width, int height, const std::u16string& text) {
  return Coloured(Ui::TextGadget(Ui::Any, Ui::Place{window, -1, x, y, width, height}, text));
}

int DbbDialogCheckBox(int window, int x, int y, int width, int height, const std::u16string& text) {
  return Coloured(Ui::CheckBoxGadget(Ui::Any, Ui::Place{window, -1, x, y, width, height}, text));
}

int DbbDialogOptionSet(int window, int x, int y, int width, int height, int background) {
  const int set = Ui::ContainerGadget(Ui::Any, Ui::Place{window, -1, x, y, width, height});
  if (set >= 0) Ui::SetGadgetColor(set, Ui::Color_Back, background);
  return set;
}

int DbbDialogOptionIn(int window, int set, int x, int y, int width, int height, const std::u16string& text) {
  return Coloured(Ui::OptionGadget(Ui::Any, Ui::Place{window, set, x, y, width, height}, text));
}

int DbbDialogMessage(int window, const std::u16string& title, const std::u16string& text, int flags) {
  return Ui::MessageRequester(title, text, flags, Ui::IsWindow(window) ? window : -1);
}

}  // namespace Dbb
