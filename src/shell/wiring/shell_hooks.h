// Start-up's wiring of the core's hooks to the shell's commands, tabs, menus and welcome page.
#pragma once

// Fills the session hooks, the document hooks the shell answers and the command-state hooks.
void RegisterShellHooks();
