// Starting the program again on a file; see fm_launch.h.
#include "filemanager/ui/commands/fm_launch.h"

#include "platform/os/folders.h"
#include "platform/os/process/process_start.h"

namespace {

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

}  // namespace

// The path goes as it is: blanks at either end are part of a file name here.
std::vector<std::string> BuildSelfLaunchCommand(const std::string& path, bool viewOnly, const std::string& mode) {
  if (path.empty()) return {};
  const std::string ext = LowerExtension(path);
  if (ext == "sqlite" || ext == "db") return {"--mode=auto", path};
  if (viewOnly) return {"--mode=editor", "--view", path};
  if (mode == "db") return {"--mode=db", path};
  if (mode == "auto") return {"--mode=auto", path};
  return {"--mode=editor", path};
}

int LaunchSelf(const std::vector<std::string>& args, const std::string& workingDir) {
  const std::string program = Platform_Folders::ExecutablePath();
  if (program.empty()) return 0;
  std::string folder = workingDir;
  if (folder.empty()) {
    const size_t slash = program.rfind('/');
    folder = slash == std::string::npos ? "." : program.substr(0, slash + 1);
  }
  if (G_FmLaunchSeamForTest) return G_FmLaunchSeamForTest(program, args, folder) ? 1 : 0;
  return Platform_Process::StartDetachedProcess(program, args, folder) ? 1 : 0;
}
