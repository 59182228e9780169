// The SQL tools' commands that open a window: Compare CSV Files and the Data Profiler.
// RegisterSqlWindowCommands registers them with the command table, once at start-up.
#pragma once

void RegisterSqlWindowCommands();
