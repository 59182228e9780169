// The data tools' commands that open a window: the column filter, the filtered and sanitized
// exports, the two questions of the visible-row tools, Join Files and Split / Merge Datasets.
// RegisterTabularWindowCommands registers them with the command table, once at start-up.
#pragma once

void RegisterTabularWindowCommands();
