// Pending alerts, their delivery and the tray icon; see highlight_alerts.h.
#include "logs/rules/highlight_alerts.h"

#include <chrono>

#include "core/text/ascii_text.h"
#include "core/text/text_utf.h"

namespace HighlightAlertRules {
namespace {

// This limit stays below the balloon's 255, so text filed by AddPendingAlert is not cut again when
// it is shown.
constexpr int kAlertTextLimit = 250;
constexpr size_t kBalloonTitleLimit = 63, kBalloonTextLimit = 255, kTipLimit = 127;

struct PendingAlert {
  int64_t count = 0;
  bool sound = false, notify = false;
  std::u16string title, text;
};

struct AlertState {
  PendingAlert pending;
  bool delivered = false;  // an alert was delivered since the reset
  // Means something only once `delivered` is true; the initial 0 is no real delivery time.
  int64_t lastDeliveredMs = 0;
  int64_t balloons = 0;
  std::u16string lastTitle, lastText;
};

struct TrayState {
  bool added = false;
  int owner = -1;
};

AlertState g_alerts;
TrayState g_tray;

// A steady clock, so changing the system time neither stretches nor skips the cooldown; its values
// are only good for comparing with one another.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool WindowExists(int window) {
  return window >= 0 && G_HighlightTraySlots.windowExists && G_HighlightTraySlots.windowExists(window);
}

// Cut to `limit` code units without splitting a surrogate pair.
std::u16string Cut(const std::u16string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  // A high surrogate as the last kept unit would lose its partner, so it is dropped too: with
  // limit 63 and one at index 62, 62 units remain. The n > 0 test keeps a limit of 0 from reading
  // before the text.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return text.substr(0, n);
}

}  // namespace

void AddPendingAlert(const std::u16string& title, std::u16string_view text, bool sound, bool notify) {
  PendingAlert& p = g_alerts.pending;
  ++p.count;
  // The wishes of a burst add up: one rule with only a sound and another with only a notification
  // give a delivery with both.
  p.sound = p.sound || sound;
  p.notify = p.notify || notify;
  if (p.title.empty()) p.title = title;
  // The first 250 characters (one more is taken so that a pair at the cut is seen), trimmed.
  const std::u16string head = Cut(std::u16string(text.substr(0, kAlertTextLimit + 1)), kAlertTextLimit);
  // Each call overwrites the text, so a burst shows its first title with its latest line. Trimming
  // follows the cut, so leading blanks use up part of the 250.
  p.text = std::u16string(TrimBlanks(head));
}

int EvaluateDeltaLineAlerts(HighlightRuleSet* set, std::u16string_view text) {
  if (text.empty()) return 0;
  const bool ownSet = set != nullptr;
  if (!set) set = ActiveRuleSetForMatching();
  if (set) {
    for (const HighlightRule& rule : set->rules) {
      // Rules wanting neither sound nor notification are passed over, so a colour-only rule above
      // does not hide an alerting one below. The first alerting match ends the search, so a line
      // counts once however many rules it meets.
      if (!rule.enabled || !(rule.sound || rule.notify) || !MatchRule(rule, text)) continue;
      AddPendingAlert(u"Quorvex Alert: " + rule.name, text, rule.sound != 0, rule.notify != 0);
      return 1;
    }
  }
  // The plugin hook is asked only when the caller passed no set of its own.
  if (ownSet) return 0;
  const PluginAlertHook hook = PluginAlertRuleHook();
  return hook && hook(text) ? 1 : 0;
}

int64_t EvaluateLineListAlerts(HighlightRuleSet* set, const std::vector<std::u16string>& lines) {
  if (!set && !ActiveRuleSet()) return 0;
  int64_t alerting = 0;
  for (const std::u16string& line : lines) alerting += EvaluateDeltaLineAlerts(set, line);
  // Flushing after the loop folds the whole batch into one delivery: 12 matching lines with
  // nothing pending before give "(12 occurrences)" rather than 12 balloons.
  if (alerting > 0) FlushPendingAlerts(1);
  return alerting;
}

void FlushPendingAlertsAt(int force, int64_t nowMs) {
  PendingAlert& p = g_alerts.pending;
  if (p.count == 0) return;
  // Returning here keeps the pending alert for a later call. After a delivery at 5000, a call at
  // 5999 waits and one at 6000 delivers; `delivered` lets the very first alert through at once.
  if (!force && g_alerts.delivered && nowMs - g_alerts.lastDeliveredMs < kAlertCooldownMs) return;
  std::u16string title = p.title;
  if (p.count > 1) title += u" (" + Utf8ToUtf16(std::to_string(p.count)) + u" occurrences)";
  if (p.sound && G_HighlightTraySlots.beep) G_HighlightTraySlots.beep();
  if (p.notify) ShowTrayAlert(title, p.text, 1);
  g_alerts.delivered = true;
  g_alerts.lastDeliveredMs = nowMs;
  // Clears the count, title and both flags, so the next burst starts with its own title and does
  // not inherit this one's sound.
  p = PendingAlert{};
}

void FlushPendingAlerts(int force) { FlushPendingAlertsAt(force, NowMs()); }

int HasPendingAlert() { return g_alerts.pending.count > 0 ? 1 : 0; }

void ShowTrayAlert(const std::u16string& title, const std::u16string& text, int error) {
  ++g_alerts.balloons;
  g_alerts.lastTitle = title;
  g_alerts.lastText = text;
  // Tries again for the remembered window when an earlier attempt to add the icon failed.
  if (!g_tray.added && WindowExists(g_tray.owner)) EnsureTrayIcon(g_tray.owner);
  if (!g_tray.added || !G_HighlightTraySlots.showBalloon) return;
  G_HighlightTraySlots.showBalloon(Cut(title, kBalloonTitleLimit), Cut(text, kBalloonTextLimit), error);
}

void EnsureTrayIcon(int window) {
  if (g_tray.added && g_tray.owner == window) return;
  // RemoveTrayIcon resets the whole tray record, so it has to run before the new owner is stored.
  if (g_tray.added) RemoveTrayIcon();
  // Remembered even when the desktop has no notification area: a later alert tries again.
  g_tray.owner = window;
  if (!G_HighlightTraySlots.addTrayIcon) return;
  g_tray.added = G_HighlightTraySlots.addTrayIcon(window, Cut(u"Quorvex Alert System", kTipLimit)) != 0;
}

void RemoveTrayIcon() {
  if (g_tray.added && G_HighlightTraySlots.removeTrayIcon) G_HighlightTraySlots.removeTrayIcon();
  // The owner is forgotten as well, so later alerts cannot bring the icon back until
  // EnsureTrayIcon names a window again.
  g_tray = TrayState{};
}

void HandleTrayCallback(int64_t /*wParam*/, int64_t lParam) {
  if (lParam != kTrayLeftButtonUp && lParam != kTrayBalloonClick) return;
  if (WindowExists(g_tray.owner) && G_HighlightTraySlots.restoreAndRaiseWindow)
    G_HighlightTraySlots.restoreAndRaiseWindow(g_tray.owner);
}

int IsTrayIconActive() { return g_tray.added ? 1 : 0; }
int64_t GetAlertCount() { return g_alerts.balloons; }
std::u16string GetLastAlertTitle() { return g_alerts.lastTitle; }
std::u16string GetLastAlertMessage() { return g_alerts.lastText; }
// Drops an undelivered alert along with the cooldown and the balloon count; the tray icon and its
// owner are kept apart in g_tray and stay.
void ResetAlertState() { g_alerts = AlertState{}; }

}  // namespace HighlightAlertRules
