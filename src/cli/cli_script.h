// The script command: `--script` (or `--recipe`) runs a JavaScript file headless over an
// optional input document (`--in`), writes the document to `--out` after a successful run and
// reports the script's result text or error.
#pragma once

#include "cli/cli_options.h"

int CliCommandScript(CliOptions& options);
