// The log-report command: runs the log analysis over one file (or standard input) and prints or
// writes one of its renderings ("text", "markdown"/"md", "html"/"htm"), or with --json the
// envelope whose data is the JSON rendering. Printed reports end their lines with LF; a file
// written with --out keeps the rendering's own line ends (text CR LF, Markdown and HTML LF).
#pragma once

#include "cli/cli_options.h"

int CliCommandLogReport(CliOptions& options);
