// Starting a detached program; see process_start.h.
#include "platform/os/process/process_start.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

// Builds a null-terminated argument array, spawns the program with this process's environment, and
// leaves the child's pid to a detached thread that waits for it.
extern char** environ;

namespace Platform_Process {

bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDir) {
  if (program.empty()) return false;
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, so it must be complete before this loop and outlive
  // the spawn call.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH for the program.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace Platform_Process
