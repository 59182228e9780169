// The headless export runner's two jobs (started by RunExportCli, cli_export_entry.h): the export
// run (--export / --test-csv-export), which converts one file with no window, and the export
// cancellation stress check. Both report in the self-check key=value lines.
#pragma once

#include "cli/cli_options.h"

int CliExportRun(CliOptions& options);
int CliExportCancelStress(CliOptions& options);
