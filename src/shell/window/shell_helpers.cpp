// Shell helpers; see shell_helpers.h.
#include "shell/window/shell_helpers.h"

#include <algorithm>

#include "core/document/io/document_open.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "shell/window/control_numbers.h"
#include "shell/startup/session_registry.h"

// Keeps the status line docked at the bottom edge of the main window and brings a path to the
// front as a tab. Docking works out the wanted rectangle with a function that touches no control,
// compares it with the control's present one and resizes only on a difference, so a repeated call
// with an unchanged size leaves the control alone.
StatusBarPlace StatusBarPlaceFor(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // A client height of 600 gives y 576. A height of 10 gives y 0 and still 24 pixels, so the line
  // then runs past the bottom edge.
  return {0, std::max(0, height - 24), width, 24};
}

void DockStatusBar(int width, int height) {
  if (!Ui::HasGuiContext() || !Ui::IsWindow(kMainWindow) || !Ui::IsGadget(Gadget_StatusBar)) return;
  if (width <= 0 || height <= 0) {
    width = Ui::WindowWidth(kMainWindow);
    height = Ui::WindowHeight(kMainWindow);
  }
  const StatusBarPlace p = StatusBarPlaceFor(width, height);
  if (Ui::GadgetX(Gadget_StatusBar) != p.x || Ui::GadgetY(Gadget_StatusBar) != p.y ||
      Ui::GadgetWidth(Gadget_StatusBar) != p.width || Ui::GadgetHeight(Gadget_StatusBar) != p.height)
    Ui::ResizeGadget(Gadget_StatusBar, p.x, p.y, p.width, p.height);
}

int OpenOrActivateFile(EditorSession* session, const std::string& path) {
  if (path.empty()) return 0;
  // The open tabs are searched first, so a path that one of them already shows is activated
  // instead of being loaded a second time.
  if (EditorSession* open = Document_Core::FindSessionByPath(path)) {
    SessionManager::ActivateSession(GetActiveTabContext(), open);
    return 1;
  }
  return Document_Core::OpenFileInNewSession(session, path);
}
