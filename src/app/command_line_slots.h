// The registration the command line's public commands need, and nothing of the windows: the
// command-line program (src/command_line_main.cpp) runs only this; FillProgramSlots runs it first,
// then the rest.
#pragma once

void FillCommandLineSlots();
// A database named on the command line opens DB Builder instead of the editor.
void RegisterStartupFileProbe();
