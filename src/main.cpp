// quorvex: start-up only. Every mode and command lives in its own module.
//
// The order of start-up:
//   1. the start tick, the program's arguments, the procedure slots (FillProgramSlots);
//   2. the application mode (editor, DB Builder, file manager), then in editor mode the script
//      host's callback table (RegisterJsHostCallbacks);
//   3. the option parser, the plugins for a command that may write a plugin's format, then the
//      headless export runner;
//   4. the settings, then the pre-window dispatcher: a public command or a self-check, benchmark
//      or fuzz mode;
//   5. the editor: its main window, the post-window modes, the event loop.
// Every step that ran a mode or a command ends the program with G_ExitCode.

#include "app/program_slots.h"
#include "cli/data/cli_export_entry.h"
#include "cli/cli_options.h"
#include "cli/cli_plugins.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "cli/cli_startup_mode.h"
#include "scripting/callback_table.h"
#include "selfcheck/frame/mode_table.h"
#include "selfcheck/frame/post_window_modes.h"
#include "selfcheck/frame/startup_modes.h"
#include "selfcheck/frame/startup_reports.h"
#include "shell/startup/editor_startup.h"

int main(int argc, char** argv) {
  Cli_BeginProgram(argc, argv);
  FillProgramSlots();

  if (ParseStartupMode()) return G_ExitCode;
  RegisterJsHostCallbacks();
  ParseCommandLine(&G_CliOptions);
  LoadPluginsForCommandLine(G_CliOptions);
  if (RunExportCli(G_CliOptions)) return G_ExitCode;
  PrepareEditorSettings(G_CliOptions);
  if (RunStartupModes(G_CliOptions)) return G_ExitCode;
  EditorStartupChecks checks;
  checks.runPostWindowModes = RunPostWindowModes;
  checks.reportStartupVisibility = ReportStartupVisibility;
  return RunEditor(G_CliOptions, checks);
}
