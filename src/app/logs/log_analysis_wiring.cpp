// The log analysis dialogs' registration; see log_analysis_wiring.h.
#include "app/log_analysis_wiring.h"

#include "logtools/ui/analysis/log_analysis_dialog.h"
#include "logtools/ui/correlate/correlate_logs_dialog.h"
#include "shell/commands/command_services.h"

void WireLogAnalysisDialogs() {
  G_CommandServices.showLogAnalysisDialog = [](EditorSession* session) { ShowLogAnalysisDialog(session, false); };
  G_CommandServices.openCorrelateLogsDialog = OpenCorrelateLogsDialog;
}
