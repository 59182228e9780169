// The data tools' window commands; see tabular_window_commands.h.
#include "tabular/ui/tabular_window_commands.h"

#include "core/document/session/command_handlers.h"
#include "core/text/command_ids.h"
#include "tabular/ui/bulk/csv_bulk_prompts.h"
#include "tabular/ui/csv_filter_dialog.h"
#include "tabular/ui/export/csv_export_command.h"
#include "tabular/ui/join/csv_join_wizard.h"
#include "tabular/ui/splitmerge/split_merge_dialog.h"

namespace {

// A command on the open session: nothing to do without one.
template <void (*Action)(EditorSession*)>
int OnSession(EditorSession* s, int) {
  if (s) Action(s);
  return 1;
}

int Export(EditorSession* s, int id) {
  if (s) StartCsvExportFiltered(s, id == Cmd_ExportSanitized ? 1 : 0);
  return 1;
}

}  // namespace

void RegisterTabularWindowCommands() {
  RegisterCommandHandler(Cmd_FilterColumn, {OnSession<ShowCsvFilterDialog>});
  RegisterCommandHandler(Cmd_ExportFilteredRows, {Export});
  RegisterCommandHandler(Cmd_ExportSanitized, {Export});
  RegisterCommandHandler(Cmd_ReplaceInVisibleRows, {OnSession<PromptReplaceInVisibleRows>});
  RegisterCommandHandler(Cmd_FillColumnWithValue, {OnSession<PromptFillCsvColumn>});
  // The wizards open without a session too: they ask for their files.
  RegisterCommandHandler(Cmd_JoinFiles, {[](EditorSession* s, int) {
                           CsvJoinWizard(s);
                           return 1;
                         }});
  RegisterCommandHandler(Cmd_SplitMergeDatasets, {[](EditorSession* s, int) {
                           SplitMergeDatasetsDialog(s);
                           return 1;
                         }});
}
