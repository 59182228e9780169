// The file manager at start-up: its application mode (quorvex-fm, --mode=fm, command 591) and
// the help page it opens.
#pragma once

#include <string>

void WireFileManager();
// File manager mode to its end; the exit code (1 when the window cannot be opened).
int RunFileManagerModeChecked(const std::string& startPath);
