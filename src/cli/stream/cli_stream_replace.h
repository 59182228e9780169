// The stream-replace command (also "replace"): one regular-expression replacement over a whole
// file without loading it, in place or to a separate output, through the streaming replace
// engine (search/stream/stream_replace.h). Matching is case-sensitive; "-" is an ordinary path here.
#pragma once

#include "cli/cli_options.h"

int CliCommandStreamReplace(CliOptions& options);
