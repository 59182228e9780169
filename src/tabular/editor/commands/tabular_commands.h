// The CSV grid's commands: table mode, hiding columns, clearing the column filter, the bulk row
// tools, freezing the header, cell edits, the sorts and the diff highlighting. Each is
// registered with the command table (core/document/session/command_handlers.h) by
// RegisterTabularCommands, once at start-up, which also gives the view's change pass the publishing
// of the sort's and the column filter's staged results. The commands that open a window are registered by
// the data tools' window code (tabular/ui/tabular_window_commands.h).
#pragma once

void RegisterTabularCommands();
