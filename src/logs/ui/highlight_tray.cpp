// The alerts' tray icon on the window runtime; see highlight_tray.h.
#include "logs/ui/highlight_tray.h"

#include "logs/rules/highlight_alerts.h"
#include "platform/ui/ui_desktop.h"
#include "platform/ui/windows/ui_tray.h"
#include "platform/ui/windows/ui_windows.h"

namespace {

// Fills the rules module's desktop slots with functions that share one tray icon id, and
// translates the runtime's tray events into the module's callback codes. A left click and a
// balloon click are passed on; other events are dropped.
constexpr int kAlertTray = 1;

}  // namespace

void RegisterHighlightTray() {
  HighlightTraySlots& t = G_HighlightTraySlots;
  t.windowExists = [](int window) { return Ui::IsWindow(window) ? 1 : 0; };
  t.addTrayIcon = [](int window, const std::u16string& tooltip) {
    // An icon already under this id is freed first, so adding again replaces it, also for another
    // window.
    if (Ui::IsTrayIcon(kAlertTray)) Ui::FreeTrayIcon(kAlertTray);
    return Ui::CreateTrayIcon(kAlertTray, window, -1, tooltip) == kAlertTray ? 1 : 0;
  };
  t.removeTrayIcon = [] { Ui::FreeTrayIcon(kAlertTray); };
  t.showBalloon = [](const std::u16string& title, const std::u16string& text, int error) {
    Ui::ShowTrayBalloon(kAlertTray, title, text, error ? Ui::Balloon_Error : Ui::Balloon_Info, 10000);
  };
  t.restoreAndRaiseWindow = [](int window) {
    // Restored first, so a minimised window is back on the desktop before it is shown and
    // activated.
    Ui::RestoreWindow(window);
    Ui::ShowWindow(window, true);
    Ui::ActivateWindow(window);
  };
  t.beep = [] { Ui::Beep(); };
}

void HandleHighlightTrayEvent(int trayEventType) {
  if (trayEventType == Ui::Tray_LeftClick)
    HighlightAlertRules::HandleTrayCallback(HighlightAlertRules::kTrayAlertIconId, HighlightAlertRules::kTrayLeftButtonUp);
  else if (trayEventType == Ui::Tray_BalloonClick)
    HighlightAlertRules::HandleTrayCallback(HighlightAlertRules::kTrayAlertIconId, HighlightAlertRules::kTrayBalloonClick);
}
