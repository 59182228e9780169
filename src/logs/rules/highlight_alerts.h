// Alerts of the highlight rules: lines that arrive by Live Tail (never lines already in a
// document) are checked against the rules that want a sound or a notification; matches gather in
// one pending alert that is delivered at most once a second as a beep and a notification-area
// balloon, repeats folded into an occurrence count ("Quorvex Alert: FATAL Alert (12 occurrences)").
//
// The desktop side (tray icon, balloon, beep, the owner window) goes through
// G_HighlightTraySlots, filled at start-up; empty slots show nothing. Balloons are counted with
// their last title and text whether or not an icon could be shown. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logs/rules/highlight_rules.h"

struct HighlightTraySlots {
  // 1 when the window exists.
  std::function<int(int window)> windowExists;
  // Adds the tray icon for the window with the tooltip; 1 when the desktop shows it.
  std::function<int(int window, const std::u16string& tooltip)> addTrayIcon;
  std::function<void()> removeTrayIcon;
  // error: the error icon, else the information icon.
  std::function<void(const std::u16string& title, const std::u16string& text, int error)> showBalloon;
  std::function<void(int window)> restoreAndRaiseWindow;
  std::function<void()> beep;
};
inline HighlightTraySlots G_HighlightTraySlots;

namespace HighlightAlertRules {

inline constexpr int64_t kAlertCooldownMs = 1000;
inline constexpr int kTrayAlertIconId = 1;
inline constexpr int kTrayLeftButtonUp = 514;
inline constexpr int kTrayBalloonClick = 1029;

// A new line against the set (null: the active set; without one, the plugin alert hook). 1 when
// the line raised an alert.
int EvaluateDeltaLineAlerts(HighlightRuleSet* set, std::u16string_view text);
// Files an alert for a line into the pending alert (the first title of a burst stays, the count
// grows, the text is the line's first 250 characters trimmed); plugin rules raise theirs here too,
// so a burst of matching lines gives one delivery a cooldown.
void AddPendingAlert(const std::u16string& title, std::u16string_view text, bool sound, bool notify);
// Each line as above, then one forced flush when any alerted; the number of alerting lines.
int64_t EvaluateLineListAlerts(HighlightRuleSet* set, const std::vector<std::u16string>& lines);
// Delivers the pending alert unless the last one was delivered less than the cooldown ago
// (force: always). The main loop calls it on its frame timer, so the last line of a burst is
// delivered once the cooldown has passed even when no later line comes.
void FlushPendingAlerts(int force);
// The same at a given time of the elapsed clock (tests).
void FlushPendingAlertsAt(int force, int64_t nowMs);
// 1 while an alert waits for delivery.
int HasPendingAlert();

void ShowTrayAlert(const std::u16string& title, const std::u16string& text, int error);
void EnsureTrayIcon(int window);
void RemoveTrayIcon();
void HandleTrayCallback(int64_t wParam, int64_t lParam);
int IsTrayIconActive();
int64_t GetAlertCount();
std::u16string GetLastAlertTitle();
std::u16string GetLastAlertMessage();
void ResetAlertState();

}  // namespace HighlightAlertRules
