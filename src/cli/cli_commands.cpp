// The command handlers of this build, registered once at start-up (see cli_public.h).
#include "cli/stream/cli_correlate_logs.h"
#include "cli/data/cli_diff.h"
#include "cli/stream/cli_filter.h"
#include "cli/stream/cli_log_report.h"
#include "cli/cli_public.h"
#include "cli/cli_script.h"
#include "cli/data/cli_split_merge.h"
#include "cli/stream/cli_stream_replace.h"
#include "cli/data/cli_export_entry.h"
#include "cli/data/cli_convert.h"
#include "cli/data/cli_export_runner.h"
#include "cli/data/cli_join.h"
#include "cli/data/cli_sql.h"

// Binds the command names to their handler functions and fills the two job slots of the headless
// export runner. The names are spelled exactly as the option parser stores them in CommandName, so
// a renamed command has to change in both places. The two slots hold plain function pointers and
// do not depend on the order of the registrations around them.
void Cli_RegisterBuiltCommands() {
  Cli_RegisterCommand("filter", CliCommandFilter);
  Cli_RegisterCommand("log-report", CliCommandLogReport);
  Cli_RegisterCommand("correlate-logs", CliCommandCorrelateLogs);
  Cli_RegisterCommand("stream-replace", CliCommandStreamReplace);
  Cli_RegisterCommand("split", CliCommandSplit);
  Cli_RegisterCommand("merge", CliCommandMerge);
  Cli_RegisterCommand("script", CliCommandScript);
  Cli_RegisterCommand("convert", CliCommandConvert);
  Cli_RegisterCommand("sql", CliCommandSql);
  Cli_RegisterCommand("join", CliCommandJoin);
  G_ExportRunnerJobs.ExportRun = CliExportRun;
  G_ExportRunnerJobs.CancelStress = CliExportCancelStress;
  Cli_RegisterCommand("diff", CliCommandDiff);
}
