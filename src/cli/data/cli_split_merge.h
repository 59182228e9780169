// The split and merge commands: thin fronts of the dataset engines (tabular/datasets/dataset_split_merge.h)
// that fill a request from the options, run it without cancellation, and report the result as
// plain lines or the JSON envelope. Split reads "-" as standard input; merge takes a wildcard
// pattern or a comma list of files.
#pragma once

#include "cli/cli_options.h"

int CliCommandSplit(CliOptions& options);
int CliCommandMerge(CliOptions& options);
