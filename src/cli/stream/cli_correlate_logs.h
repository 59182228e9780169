// The correlate-logs command: merges two or more logs (--in a.log,b.log,...) into one log ordered
// by time (logs/log_correlation.h), each line tagged with its source's file name, into --out
// or, without one, onto standard output as the lines are merged.
#pragma once

#include "cli/cli_options.h"

int CliCommandCorrelateLogs(CliOptions& options);
