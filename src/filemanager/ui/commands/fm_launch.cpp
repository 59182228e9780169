// Starting the program again on a file; see fm_launch.h.
#include "filemanager/ui/commands/fm_launch.h"

#include "core/text/file_extension.h"
#include "platform/os/folders.h"
#include "platform/os/process/process_start.h"

// The path goes as it is: blanks at either end are part of a file name here.
std::vector<std::string> BuildSelfLaunchCommand(const std::string& path, bool viewOnly, const std::string& mode) {
  if (path.empty()) return {};
  const std::string ext = Document_Core::LowerExtension(path);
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
