// Starting another program without waiting for it: the argument list is passed as is (never
// through a shell), the child runs in its own working folder, and a small thread reaps it when it
// ends so that it never lingers as a zombie. Any thread.
#pragma once

#include <string>
#include <vector>

namespace Platform_Process {

// True when the program was started. args excludes the program itself (argv[0] is the program).
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDir);

}  // namespace Platform_Process
