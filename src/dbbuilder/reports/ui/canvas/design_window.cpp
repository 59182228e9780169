// The report design windows' shared pieces; see design_window.h.
#include "dbbuilder/reports/ui/canvas/design_window.h"

#include <algorithm>

#include "platform/ui/ui_desktop.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/windows/ui_windows.h"

namespace Dbb {

int OpenDesignWindow(int64_t parent, int width, int height, const std::u16string& title, int flags) {
  const int owner = parent > 0 && Ui::IsWindow(int(parent)) && !Ui::IsEventWindow(int(parent)) ? int(parent) : -1;
  int x = 0, y = 0;
  flags |= Ui::Window_Invisible;
  if (owner > 0) {
    x = std::max(0, Ui::WindowX(owner) + (Ui::WindowWidth(owner) - width) / 2);
    y = std::max(0, Ui::WindowY(owner) + (Ui::WindowHeight(owner) - height) / 2);
  } else {
    flags |= Ui::Window_ScreenCentered;
  }
  return Ui::OpenWindow(Ui::Any, x, y, width, height, title, flags, owner);
}

void DesignWindowSize(int workWidth, int workHeight, int wantedWidth, int wantedHeight, int minWidth,
                      int minHeight, int* width, int* height) {
  if (workWidth <= 0 || workHeight <= 0) {
    workWidth = 1920;
    workHeight = 1080;
  }
  const int usableWidth = std::max(workWidth - 20, minWidth);
  const int usableHeight = std::max(workHeight - 40, minHeight);
  if (width) *width = std::min(wantedWidth, usableWidth);
  if (height) *height = std::min(wantedHeight, usableHeight);
}

void DesignWindowSizeOnDesktop(int wantedWidth, int wantedHeight, int minWidth, int minHeight, int* width,
                               int* height) {
  int x = 0, y = 0, w = 0, h = 0;
  Ui::DesktopWorkArea(&x, &y, &w, &h);
  DesignWindowSize(w, h, wantedWidth, wantedHeight, minWidth, minHeight, width, height);
}

int LoadDesignFont(double points) {
  return Ui::LoadFont(Ui::Any, u"Segoe UI", std::max(points, 8.0));
}

void DesignOutline(int x, int y, int width, int height, int color) {
  const int modes = Ui::DrawingMode();
  Ui::SetDrawingMode(modes | Ui::Draw_Outlined);
  Ui::SetPenWidth(1);
  Ui::Box(x, y, width, height, color);
  Ui::SetDrawingMode(modes);
}

void DesignHandle(int x, int y, int size, int color) { Ui::Box(x - size / 2, y - size / 2, size, size, color); }

}  // namespace Dbb
