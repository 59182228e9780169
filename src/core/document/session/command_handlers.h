// The editor's command handlers, registered by the feature that owns each command.
//
// A feature registers the commands it owns (by their `CommandId`, core/text/command_ids.h) once
// at start-up, from its own Register<Feature>Commands(); the shell's dispatcher looks a command up
// here before its own cases, so it needs no switch that knows every feature. The table sits in
// the core because every feature links the core and none may include the shell.
//
// A handler answers 1 when it ran (or had nothing to do), 0 when it refused. A command with no
// handler and no case of the shell's is "not available in this build". GUI thread only.
#pragma once

#include <functional>

struct EditorSession;

struct CommandHandler {
  std::function<int(EditorSession* session, int id)> run;
};

// Registers (or replaces) the handler of one command, or of every command first..last.
void RegisterCommandHandler(int id, CommandHandler handler);
void RegisterCommandHandlers(int first, int last, const CommandHandler& handler);
// The registered handler of a command, or null.
const CommandHandler* FindCommandHandler(int id);
// Forgets every handler (tests start from an empty table).
void ClearCommandHandlers();
