// The SQL tools' window commands; see sql_window_commands.h.
#include "sql/ui/commands/sql_window_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "sql/ui/compare/csv_compare_wizard.h"
#include "sql/ui/profiler/data_profiler_dialog.h"

void RegisterSqlWindowCommands() {
  // Both open without a session too: they ask for their files.
  RegisterCommandHandler(Cmd_CompareCsvFiles, {[](EditorSession* s, int) {
                           CompareCsvFilesWizard(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_DataProfiler, {[](EditorSession* s, int) {
                           DataProfilerDialog(s);
                           return 1;
                         }});
}
