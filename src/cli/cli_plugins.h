// The user's plugins for a command that may write a plugin's format (convert, sql, join, script,
// the headless export): loaded before the command runs, and said on standard error when one
// keeps the run waiting (an entry script may run up to 10 s before it is stopped) and when one
// does not load, with its reason in full.
#pragma once

struct CliOptions;

// Nothing for a command that cannot use a plugin.
void LoadPluginsForCommandLine(const CliOptions& options);
