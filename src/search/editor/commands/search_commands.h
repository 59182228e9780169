// The find and text tools' commands: Find Next and Previous, Replace All, the replace of the
// selected result, the case changes, trimming trailing white space, removing duplicate lines and
// the bookmark navigation. RegisterSearchCommands registers them with the command table
// (core/document/session/command_handlers.h), once at start-up.
#pragma once

void RegisterSearchCommands();
