// The log tools' commands: the level filters, the level and visible-line navigation and Live
// Tail. RegisterLogCommands registers them with the command table
// (core/document/session/command_handlers.h), once at start-up; the commands that open a log
// window are registered by the log windows' code (logs/ui/commands/log_window_commands.h).
#pragma once

void RegisterLogCommands();
