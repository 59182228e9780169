// The editor start-up's visibility report (--test-startup-visibility): the main window must open
// hidden and be shown by start-up. Lines: "mode=test-startup-visibility", the status, then
// "was_created_invisible=" and "is_revealed_visible=" with their 0 or 1; strict log; exit code 0
// on pass, 1 on fail.
#pragma once

#include "cli/cli_options.h"

void ReportStartupVisibility(CliOptions& options, int createdHidden, int visibleNow);
