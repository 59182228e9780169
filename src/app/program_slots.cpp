// The start-up registration; see program_slots.h.
#include "app/program_slots.h"
#include "app/dbbuilder/attachments_wiring.h"
#include "app/cli_copy_wiring.h"
#include "app/command_line_slots.h"
#include "app/tabular/csv_bulk_wiring.h"
#include "app/tabular/csv_compare_wiring.h"
#include "app/tabular/csv_export_wiring.h"
#include "app/tabular/csv_join_wiring.h"
#include "app/dbbuilder/dbbuilder_wiring.h"
#include "app/filemanager_wiring.h"
#include "app/diff_wiring.h"
#include "app/find_wiring.h"
#include "app/logs/highlight_rules_wiring.h"
#include "app/logs/live_tail_wiring.h"
#include "app/tabular/json_tools_wiring.h"
#include "app/sql/sql_bar_wiring.h"
#include "app/logs/log_levels_wiring.h"
#include "app/macro_wiring.h"
#include "app/scripting_wiring.h"
#include "app/search_wiring.h"
#include "app/tabular/tabular_wiring.h"
#include "app/text_tools_wiring.h"
#include "app/view_wiring.h"

#include "dbbuilder/data/dbb_mode_state.h"
#include "dbbuilder/reports/paper/label_templates.h"
#include "dbbuilder/reports/paper/paper_sizes.h"
#include "selfcheck/frame/mode_table.h"
#include "shell/wiring/runtime_slots.h"
#include "shell/wiring/main_window_wiring.h"
#include "shell/wiring/settings_slots.h"
#include "shell/wiring/shell_hooks.h"
#include "search/editor/commands/search_commands.h"
#include "search/ui/search_window_commands.h"
#include "shell/startup/worker_event_queue.h"
#include "logs/commands/log_commands.h"
#include "logs/ui/commands/log_window_commands.h"
#include "scripting/commands/scripting_commands.h"
#include "scripting/ui/commands/scripting_window_commands.h"
#include "sql/ui/commands/sql_window_commands.h"
#include "tabular/editor/commands/tabular_commands.h"
#include "tabular/ui/tabular_window_commands.h"
#include "view/commands/view_commands.h"
#include "view/ui/view_window_slots.h"
#include "view/wiring/view_hooks.h"

// Runs every module's registration once, in a fixed order, before the command line is read. Most
// steps only store functions in global slot tables that other modules call later, so their order
// is free, but a few read or wrap what an earlier step stored. Report sheets come first, then the
// runtime and command line slots, then the features' commands, and last the hooks and wiring that
// build on them. Move a step only after checking which slots it reads while it runs.
void FillProgramSlots() {
  // The report sheets: read-only once filled, before any mode or window can look at them.
  Dbb::RegisterPaperSizes();
  Dbb::RegisterLabelTemplates();
  FillRuntimeSlots();
  FillCommandLineSlots();  // the engines, the commands and the writers they share with the windows
  // The features' commands, each registered by its feature (before the diff view wraps the
  // editing ones).
  RegisterViewCommands();
  RegisterSearchCommands();
  RegisterSearchWindowCommands();
  RegisterTabularCommands();
  RegisterTabularWindowCommands();
  RegisterSqlWindowCommands();
  RegisterLogCommands();
  RegisterLogWindowCommands();
  RegisterScriptingCommands();
  RegisterScriptingWindowCommands();
  RegisterViewHooks();
  WireViewIntoShell();
  // Fills findBarOpen, which macro playback uses too; it is looked up at each call, so WireMacros
  // may come much later.
  WireFindEngine();
  WireTextTools();
  RegisterViewWindowSlots();
  WireLogLevelTools();
  // Adds matchLineVisual to the same G_ViewDataToolsSlots table that WireLogLevelTools has just
  // partly filled. Each sets its own members, so neither may assign the table as a whole.
  WireHighlightRules();
  WireLiveTail();
  SelfCheck_RegisterBuiltModes();
  Shell_WireWorkerEventQueue();
  RegisterShellHooks();
  RegisterSettingsSlots();
  RegisterMainWindowSlots();
  // Wraps createSqlBar only if that slot is already filled, to install the search panel's controls
  // after the bar is made. A plain assignment to the slot after this point would lose that
  // addition.
  WireSearchTools();
  // Wraps the handlers of Undo to Select All and skips a command that has none yet. One registered
  // later would miss the diff view's key handling.
  WireDiffTools();
  WireCsvGrid();
  WireCsvJoin();
  WireCsvBulkOperations();
  WireCsvCompare();
  WireCsvExport();
  WireCliCopy();
  WireJsonTools();
  WireSqlBar();
  WireDbBuilder();
  WireAttachments();
  WireFileManager();
  WireScriptRuns();
  WireMacros();
}
