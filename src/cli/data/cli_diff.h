// The diff command: compares two tabular files by key columns (--left, --right, --key) through
// the analytical engine and writes one result CSV whose rows carry ADDED, REMOVED, CHANGED or
// UNCHANGED (sql/diff/tabular_diff_run.h), to --out or standard output; it reports the counts
// per status and the columns found on one side only.
#pragma once

#include "cli/cli_options.h"

int CliCommandDiff(CliOptions& options);
