// Running another program and waiting for it: the argument list is passed as is (never through a
// shell), standard input is /dev/null, standard error is dropped and standard output is read
// through a pipe while the program runs (a program whose output went to /dev/null could notice
// and stop early, as GNU grep does). Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform_Process {

struct RunResult {
  bool started = false;      // false: the program was not found or could not be started
  bool exited = false;       // ended by itself (not by a signal)
  int exitCode = -1;
  int64_t outputBytes = 0;   // bytes it wrote to standard output
  std::string output;        // the first `keepOutput` of them
};

// The program is looked up on PATH when its name holds no "/". args excludes the program itself.
// With an outputFile its standard output goes into that file (created or emptied) instead of
// the pipe; a file that cannot be created is a program that did not start.
RunResult RunAndWait(const std::string& program, const std::vector<std::string>& args, size_t keepOutput = 0,
                     const std::string& outputFile = "");

// The program's path on PATH (or itself when it holds a "/" and is executable); empty when none.
std::string FindProgramOnPath(const std::string& program);

}  // namespace Platform_Process
