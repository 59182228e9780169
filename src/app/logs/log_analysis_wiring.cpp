// The log analysis dialogs' registration; see log_analysis_wiring.h.
#include "app/logs/log_analysis_wiring.h"

#include "logs/ui/analysis/log_analysis_dialog.h"
#include "logs/ui/correlate/correlate_logs_dialog.h"
#include "shell/commands/command_services.h"

// Fills the two command service slots that open the log dialogs; the analysis one needs a wrapper
// because its function takes a second argument, fixed to false here.
void WireLogAnalysisDialogs() {
  G_CommandServices.showLogAnalysisDialog = [](EditorSession* session) { ShowLogAnalysisDialog(session, false); };
  G_CommandServices.openCorrelateLogsDialog = OpenCorrelateLogsDialog;
}
