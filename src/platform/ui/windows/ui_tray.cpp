// Tray icons (see ui_tray.h) on the toolkit's system tray icon.
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/windows/ui_tray.h"

namespace Ui {

using namespace Detail;

namespace {

// Turns clicks on a tray icon or its balloon into queued Ev_Tray events and keeps the live icons
// in a table by number. CreateTrayIcon fills the table, FreeTrayIcon empties it, and the calls
// between look the number up and do nothing when it is absent. The click handlers hold copies of
// the tray and window numbers, so they never read the table.
std::unordered_map<int, QSystemTrayIcon*>& Trays() {
  static auto* m = new std::unordered_map<int, QSystemTrayIcon*>;
  return *m;
}
// Numbers handed out for Any count up from 1048576, far above small caller-chosen ones.
int g_nextTray = 1 << 20;

void QueueTray(int tray, int window, int type) {
  UiEvent ev;
  ev.kind = Ev_Tray;
  ev.window = window;
  ev.gadget = tray;
  ev.type = type;
  QueueEvent(std::move(ev));
}

}  // namespace

bool IsTrayAvailable() { return EnsureGuiContext() && QSystemTrayIcon::isSystemTrayAvailable(); }

int CreateTrayIcon(int tray, int window, int image, const std::u16string& tooltip) {
  if (!IsTrayAvailable()) return -1;
  if (tray == Any) tray = g_nextTray++;
  if (tray < 0 || Trays().count(tray)) return -1;
  QImage* img = ImageOf(image);
  auto* icon = new QSystemTrayIcon(img ? QIcon(QPixmap::fromImage(*img)) : QIcon());
  icon->setToolTip(ToQ(tooltip));
  // Only the context and double-click reasons are told apart; any other reason, a middle click
  // included, is queued as a left click.
  QObject::connect(icon, &QSystemTrayIcon::activated, icon, [tray, window](QSystemTrayIcon::ActivationReason r) {
    QueueTray(tray, window,
              r == QSystemTrayIcon::Context       ? Tray_RightClick
              : r == QSystemTrayIcon::DoubleClick ? Tray_DoubleClick
                                                  : Tray_LeftClick);
  });
  QObject::connect(icon, &QSystemTrayIcon::messageClicked, icon,
                   [tray, window] { QueueTray(tray, window, Tray_BalloonClick); });
  icon->show();
  Trays()[tray] = icon;
  return tray;
}

void SetTrayTooltip(int tray, const std::u16string& tooltip) {
  auto it = Trays().find(tray);
  if (it != Trays().end()) it->second->setToolTip(ToQ(tooltip));
}

void ShowTrayBalloon(int tray, const std::u16string& title, const std::u16string& text, int icon, int timeoutMs) {
  auto it = Trays().find(tray);
  if (it == Trays().end()) return;
  const QSystemTrayIcon::MessageIcon kind = icon == Balloon_Info      ? QSystemTrayIcon::Information
                                            : icon == Balloon_Warning ? QSystemTrayIcon::Warning
                                            : icon == Balloon_Error   ? QSystemTrayIcon::Critical
                                                                      : QSystemTrayIcon::NoIcon;
  it->second->showMessage(ToQ(title), ToQ(text), kind, std::max(0, timeoutMs));
}

void FreeTrayIcon(int tray) {
  auto it = Trays().find(tray);
  if (it == Trays().end()) return;
  it->second->hide();
  // Hiding takes the icon off at once; deletion waits for the event loop, so a call from one of
  // the icon's own signals does not destroy the sender under it.
  it->second->deleteLater();
  Trays().erase(it);
}

bool IsTrayIcon(int tray) { return Trays().count(tray) != 0; }

}  // namespace Ui
