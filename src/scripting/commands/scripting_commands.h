// The recorded macro's commands (start, stop, toggle and play the recording), the Scripts
// menu's script items and Reload Plugins. RegisterScriptingCommands registers them with the command table
// (core/document/session/command_handlers.h), once at start-up; the commands that open a window
// are registered by scripting/ui/commands/scripting_window_commands.h.
#pragma once

void RegisterScriptingCommands();
