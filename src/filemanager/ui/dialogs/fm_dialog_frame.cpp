// The dialog frame; see fm_dialog_frame.h.
#include "filemanager/ui/dialogs/fm_dialog_frame.h"

#include "filemanager/ui/window/fm_window.h"
#include "filemanager/window/fm_layout.h"
#include "platform/ui/gadgets/ui_editor.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_menus.h"
#include "platform/ui/windows/ui_windows.h"

int OpenFmDialog(int window, int width, int height, const std::u16string& title, int returnMenu, int escapeMenu) {
  if (Ui::IsWindow(window)) {
    Ui::ActivateWindow(window);
    return 0;
  }
  const int parent = FmIds::Window;
  int x = 0, y = 0, flags = escapeMenu == kFmEscapeClosesDialog ? Ui::Window_Dialog : 0;
  if (Ui::IsWindow(parent)) {
    x = Ui::WindowX(parent) + (Ui::WindowWidth(parent) - width) / 2;
    y = Ui::WindowY(parent) + (Ui::WindowHeight(parent) - height) / 2;
  } else {
    flags |= Ui::Window_ScreenCentered;
  }
  if (Ui::OpenWindow(window, x, y, width, height, title, flags, Ui::IsWindow(parent) ? parent : -1) < 0) return -1;
  // The keyboard goes to the new dialog (its Enter and Esc, its fields), also where no window
  // manager hands it the focus.
  Ui::ActivateWindow(window);
  if (returnMenu) Ui::AddKeyboardShortcut(window, Ui::VK_Return, returnMenu);
  if (escapeMenu > 0) Ui::AddKeyboardShortcut(window, Ui::VK_Escape, escapeMenu);
  return 1;
}

void CloseFmDialog(int window) {
  if (Ui::IsWindow(window)) Ui::CloseWindow(window);
  if (Ui::IsWindow(FmIds::Window)) Ui::ActivateWindow(FmIds::Window);
}

namespace {

// The controls take the file manager's UI font when it is loaded.
int WithUiFont(int gadget) {
  if (gadget >= 0 && FmUiFont() >= 0) Ui::SetGadgetFont(gadget, FmUiFont());
  return gadget;
}

}  // namespace

int FmDialogLabel(int window, int x, int y, int width, int height, const std::u16string& text, int flags) {
  return WithUiFont(Ui::TextGadget(Ui::Any, {window, -1, x, y, width, height}, text, flags));
}

int FmDialogButton(int window, int x, int y, int width, int height, const std::u16string& text) {
  return WithUiFont(Ui::ButtonGadget(Ui::Any, {window, -1, x, y, width, height}, text));
}

int FmDialogField(int window, int x, int y, int width, int height, const std::u16string& text) {
  return WithUiFont(Ui::StringGadget(Ui::Any, {window, -1, x, y, width, height}, text, Ui::String_JoinPastedLines));
}

int FmDialogTextBox(int window, int x, int y, int width, int height, const std::u16string& text) {
  const int g = Ui::EditorGadget(Ui::Any, {window, -1, x, y, width, height}, Ui::Editor_ReadOnly);
  Ui::SetGadgetText(g, text);
  return WithUiFont(g);
}

void FocusFmDialogField(int gadget) {
  Ui::SetActiveGadget(gadget);
  Ui::GadgetEditRequest(gadget, Ui::EditRequest_SelectAll);
}
