// View and edit start a second process of the program on the file: the switches and the path as
// separate arguments (never through a shell), in the program's folder, without waiting.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The arguments for the second process, the path as it is; empty when the path is empty. ".db" and
// ".sqlite" open with "--mode=auto" whatever the flag; view is "--mode=editor --view"; otherwise
// the mode text picks "--mode=editor", "--mode=db" or "--mode=auto" (editor for anything else).
std::vector<std::string> BuildSelfLaunchCommand(const std::string& path, bool viewOnly, const std::string& mode);
// Starts the program's own executable with the arguments in `workingDir` (the executable's
// folder when empty); 1 when the process was created.
int LaunchSelf(const std::vector<std::string>& args, const std::string& workingDir);

// Tests: takes the place of starting the process (program, arguments, folder) -> started.
inline std::function<bool(const std::string&, const std::vector<std::string>&, const std::string&)>
    G_FmLaunchSeamForTest;
