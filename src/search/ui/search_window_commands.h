// The search and text tools' commands that open a window or the find bar: Find and Replace, the
// find's line range, Go to Line, the two diffs and the Smart Value Inspector.
// RegisterSearchWindowCommands registers them with the command table
// (core/document/session/command_handlers.h), once at start-up.
#pragma once

void RegisterSearchWindowCommands();
