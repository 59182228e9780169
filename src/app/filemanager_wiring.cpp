// The file manager at start-up; see filemanager_wiring.h.
#include "app/filemanager_wiring.h"

#include <cstdio>

#include "cli/cli_startup_mode.h"
#include "filemanager/panels/fs_drives.h"
#include "filemanager/ui/window/fm_window.h"
#include "shell/favorites/recipes_folder.h"
#include "shell/help/help_docs.h"
#include "shell/startup/editor_startup.h"

int RunFileManagerModeChecked(const std::string& startPath) {
  // Without a display the toolkit would end the process itself; say why instead.
  if (!EditorDisplayUsable()) {
    std::fprintf(stderr, "%s\n", kFmWindowFailed);
    return 1;
  }
  return RunFileManagerMode(startPath);
}

void WireFileManager() {
  G_StartupApplications.RunFileManager = RunFileManagerModeChecked;
  // The file manager has no editor status bar: what the help could not do shows in its own.
  G_FmWindowSlots.openHelp = [](const std::u16string& topic, int window) {
    OpenHelp(topic, window, [](const std::u16string& text) {
      if (IsFileManagerOpen()) SetFmStatus(text);
    });
  };
}
