// The tray icon (the desktop's notification area) with a tooltip and balloon messages. Clicks
// arrive as Ev_Tray events (gadget = the tray number, type = TrayEventType). Where the desktop has
// no notification area (the offscreen platform, many window managers) CreateTrayIcon answers -1
// and the program carries on without it.
// Needs the GUI context and creates it (ui_context.h). GUI thread only.
#pragma once

#include <string>

namespace Ui {

enum TrayEventType : int { Tray_LeftClick = 1, Tray_RightClick = 2, Tray_DoubleClick = 3, Tray_BalloonClick = 4 };
enum BalloonIcon : int { Balloon_None = 0, Balloon_Info = 1, Balloon_Warning = 2, Balloon_Error = 3 };

bool IsTrayAvailable();
// image: an image number (ui_drawing.h). Answers the tray number or -1.
int CreateTrayIcon(int tray, int window, int image, const std::u16string& tooltip);
void SetTrayTooltip(int tray, const std::u16string& tooltip);
void ShowTrayBalloon(int tray, const std::u16string& title, const std::u16string& text, int icon, int timeoutMs);
void FreeTrayIcon(int tray);
bool IsTrayIcon(int tray);

}  // namespace Ui
