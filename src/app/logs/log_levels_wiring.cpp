// The log level tools' registration; see log_levels_wiring.h.
#include "app/logs/log_levels_wiring.h"

#include "core/work/background_op.h"
#include "logs/index/log_index_jobs.h"
#include "logs/levels/level_filter.h"
#include "logs/levels/level_text_scan.h"
#include "shell/bars/status_messages.h"
#include "view/chrome/selection_time_span.h"
#include "view/wiring/view_slots.h"

void WireLogLevelTools() {
  G_ViewDataToolsSlots.rebuildLevelFilterLines = [](EditorSession* s) { RefreshLevelFilterLines(s); };
  // After the index's own step (which may drop an index an edit made stale) the filter's lines.
  G_ViewDataToolsSlots.textChanged = [](EditorSession* s) {
    OnLogTextChanged(s);
    OnLevelFilterTextChanged(s);
  };
  G_BackgroundStepSlots.stepLevelFilter = [] { StepLevelTextScan(); };
  G_ViewShellSlots.showStatusMessage = [](const std::u16string& text, int64_t ms) { ShowStatusMessage(text, ms); };
}
