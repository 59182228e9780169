// The highlight alerts' frame step; see highlight_alert_notices.h.
#include "shell/bars/highlight_alert_notices.h"

#include <cstdint>
#include <string>

#include "logs/rules/highlight_alerts.h"
#include "shell/bars/status_messages.h"

namespace {

// Each call first flushes the waiting alerts, then takes the name of a turned-off rule and, unless
// it is empty, shows it in the status line for 8000 ms.
constexpr int64_t kTurnedOffMessageMs = 8000;

}  // namespace

void DeliverHighlightAlertNotices() {
  HighlightAlertRules::FlushPendingAlerts(0);
  const std::u16string name = HighlightAlertRules::TakeTurnedOffRuleName();
  if (!name.empty())
    ShowStatusMessage(u"Highlight rule '" + name + u"' is too slow and was turned off.", kTurnedOffMessageMs);
}
