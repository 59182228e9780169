// The start-up registration; see program_slots.h.
#include "app/program_slots.h"
#include "app/attachments_wiring.h"
#include "app/cli_copy_wiring.h"
#include "app/command_line_slots.h"
#include "app/csv_bulk_wiring.h"
#include "app/csv_compare_wiring.h"
#include "app/csv_export_wiring.h"
#include "app/csv_join_wiring.h"
#include "app/dbbuilder_wiring.h"
#include "app/filemanager_wiring.h"
#include "app/diff_wiring.h"
#include "app/find_wiring.h"
#include "app/highlight_rules_wiring.h"
#include "app/profiler_wiring.h"
#include "app/log_analysis_wiring.h"
#include "app/live_tail_wiring.h"
#include "app/json_tools_wiring.h"
#include "app/sql_bar_wiring.h"
#include "app/sql_tools_wiring.h"
#include "app/log_levels_wiring.h"
#include "app/macro_wiring.h"
#include "app/scripting_wiring.h"
#include "app/search_wiring.h"
#include "app/sql_filter_wiring.h"
#include "app/tabular_wiring.h"
#include "app/text_tools_wiring.h"
#include "app/view_wiring.h"

#include "cli/cli_public.h"
#include "core/document/compressed_open.h"
#include "core/document/large_file_session.h"
#include "dbbuilder/data/dbb_mode_state.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "logtools/index/log_index_jobs.h"
#include "logtools/log_template_index.h"
#include "selfcheck/frame/mode_table.h"
#include "shell/wiring/engine_slots.h"
#include "shell/wiring/runtime_slots.h"
#include "shell/wiring/main_window_wiring.h"
#include "shell/wiring/settings_slots.h"
#include "shell/wiring/shell_hooks.h"
#include "shell/startup/worker_event_queue.h"
#include "view/ui/view_window_slots.h"
#include "view/wiring/view_hooks.h"

void FillProgramSlots() {
  // The report sheets: read-only once filled, before any mode or window can look at them.
  Dbb::RegisterPaperSizes();
  Dbb::RegisterLabelTemplates();
  FillRuntimeSlots();
  FillEngineSlots();
  RegisterViewHooks();
  WireViewIntoShell();
  WireFindEngine();
  WireTextTools();
  RegisterViewWindowSlots();
  RegisterLargeFileSession();
  RegisterCompressedFileOpener();
  RegisterLogTemplateIndex();
  RegisterLogIndexJobs();
  WireLogLevelTools();
  WireHighlightRules();
  WireDataProfiler();
  WireLogAnalysisDialogs();
  WireLiveTail();
  Cli_RegisterBuiltCommands();
  SelfCheck_RegisterBuiltModes();
  Shell_WireWorkerEventQueue();
  RegisterShellHooks();
  G_DbbOpenCountProbe = Dbb::GetDbbOpenCount;
  RegisterStartupFileProbe();
  RegisterSettingsSlots();
  RegisterMainWindowSlots();
  WireSearchTools();
  WireDiffTools();
  WireCsvGrid();
  WireCsvJoin();
  WireCsvBulkOperations();
  WireCsvCompare();
  WireCsvExport();
  WireCliCopy();
  WireJsonTools();
  WireSqlTools();
  WireInPlaceSqlFilter();
  WireSqlBar();
  WireDbBuilder();
  WireAttachments();
  WireFileManager();
  WireScriptRuns();
  WireMacros();
}
