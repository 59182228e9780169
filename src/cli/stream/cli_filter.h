// The filter command: keeps the lines of a text, CSV or TSV file (or of standard input, read as
// a stream) whose text, or whose chosen column, matches a regular expression, and writes them
// with CR LF to a file (through a temp beside it) or to standard output as they are found.
//
// Roads. A regular file is mapped; a pattern that is plain ASCII text without special characters
// is searched in the bytes (no line is decoded unless it is kept), any other pattern is matched on
// each line's decoded text. Standard input is read line by line as it arrives, and output to
// standard output is handed on before each wait for more input, so `tail -f log | quorvex
// --filter ERROR --in -` shows each kept line at once; a reader that goes away (`| head -3`) ends
// the command quietly.
#pragma once

#include <cstdint>

#include "cli/cli_options.h"

// Streamed lines longer than this fail the command ("Line N of <path> is longer than 256 MiB.").
inline int64_t G_CliMaxLineBytes = int64_t(256) << 20;

int CliCommandFilter(CliOptions& options);
