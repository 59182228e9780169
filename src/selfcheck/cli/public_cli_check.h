// The public command-line contract check ("--test-public-cli"): 25 cases, run before any window
// exists, that call the public command handlers with options records filled by the check itself
// (nothing is parsed, nothing printed is captured) and judge their exit codes and the files they
// write, in a working folder of the private temp folder that is removed at the end.
//
// Commands are reached through their registration (Cli_RunCommand), so a command that lands later
// is checked without a change here; until then its case prints its FAIL line followed by
// "(not built: <what>)". The same goes for the services some cases call directly.
#pragma once

#include <string>

// 1 when all 25 cases passed; the key=value report goes to *details when it is not null.
int RunPublicCliTests(std::string* details);
