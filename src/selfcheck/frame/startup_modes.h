// The pre-window dispatcher: a public command, or one of the 55 modes of StartupModeTable().
//
// Start-up calls RunStartupModes once, after the option parser, the headless export runner and
// the settings, before the main window. In order:
//   1. a public command (or help, version, an option error) and no --test-public-cli: the public
//      dispatcher runs and its code is the exit code;
//   2. otherwise the first set switch of the table runs its mode (orders 2, 4 and 5 give way to
//      --bench-suite); see mode_table.h for the patterns;
//   3. no mode, but --tail without a file: the usage line, and start-up goes on;
//   4. nothing: start-up goes on.
#pragma once

#include <string>

#include "cli/cli_options.h"
#include "selfcheck/frame/mode_table.h"

// 1 when a command or a mode ran (G_ExitCode is set and the program ends); 0 to go on.
int RunStartupModes(CliOptions& options);
// The last result text of the stability suite (its skip or bootstrap sentence, or its whole
// failure text with the status lines); the dispatcher falls back on it when the suite's details
// come back empty.
inline std::string G_StabilitySuiteLastError;

// The values a run gets, defaulted and clamped for the row (exposed for tests).
ModeRunArgs BuildModeRunArgs(const ModeEntry& entry, const CliOptions& options);
