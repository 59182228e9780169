// The log tools' commands that open a window: the log report, the highlight rules and Correlate
// Logs. RegisterLogWindowCommands registers them with the command table, once at start-up.
#pragma once

void RegisterLogWindowCommands();
