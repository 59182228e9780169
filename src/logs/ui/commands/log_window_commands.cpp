// The log tools' window commands; see log_window_commands.h.
#include "logs/ui/commands/log_window_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "logs/ui/analysis/log_analysis_dialog.h"
#include "logs/ui/correlate/correlate_logs_dialog.h"
#include "logs/ui/highlight_rules_dialog.h"

// Binds three command ids to small handlers that each open one window. The report and correlation
// handlers pass the session on, while the highlight rules take none. Each handler returns 1
// whatever became of its window, so a window that could not be opened is not reported to the
// command table.
void RegisterLogWindowCommands() {
  // Each opens without a session too.
  RegisterCommandHandler(Cmd_LogReport, {[](EditorSession* s, int) {
                           // False keeps the window open after a successful analysis, so the
                           // report can be read.
                           ShowLogAnalysisDialog(s, false);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_HighlightRules, {[](EditorSession*, int) {
                           ShowHighlightRulesDialog();
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_CorrelateLogs, {[](EditorSession* s, int) {
                           OpenCorrelateLogsDialog(s);
                           return 1;
                         }});
}
