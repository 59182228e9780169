// Running a program and waiting for it; see process_run.h.
#include "platform/os/process/process_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child with posix_spawn, collects its standard output and reaps it before returning.
// RunAndWait resolves the name through FindProgramOnPath, then directs the output either into a
// pipe it reads to the end or straight into a file. The child gets this process's environment
// through environ.
extern char** environ;

namespace Platform_Process {

std::string FindProgramOnPath(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // The min turns npos into the end of the list. An empty entry means the current folder:
    // "/bin::/x" tries "/bin", then ".", then "/x".
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

RunResult RunAndWait(const std::string& program, const std::vector<std::string>& args, size_t keepOutput,
                     const std::string& outputFile) {
  RunResult result;
  const std::string resolved = FindProgramOnPath(program);
  if (resolved.empty()) return result;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, so all must be complete before this loop and stay
  // unchanged until the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (!outputFile.empty()) {
    // -1 marks that there is no pipe to read; the loop and the closes below test for it.
    out[0] = -1;
    out[1] = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out[1] < 0) return result;
  } else if (pipe2(out, O_CLOEXEC) != 0) {
    return result;
  }
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    if (out[0] >= 0) close(out[0]);
    close(out[1]);
    return result;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, resolved.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never report the end of
  // the output.
  close(out[1]);
  if (rc != 0) {
    if (out[0] >= 0) close(out[0]);
    return result;
  }
  result.started = true;
  char buffer[65536];
  for (; out[0] >= 0;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.outputBytes += n;
    // Reading goes on past keepOutput so that the child cannot block on a full pipe: with
    // keepOutput 10, a first read of 25 bytes stores 10 and counts 25.
    if (result.output.size() < keepOutput)
      result.output.append(buffer, std::min(size_t(n), keepOutput - result.output.size()));
  }
  if (out[0] >= 0) close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace Platform_Process
