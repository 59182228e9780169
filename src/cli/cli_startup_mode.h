// Start-up mode selection: the editor (default), DB Builder alone, or the file manager alone.
//
// ParseStartupMode reads the arguments on its own, before the option parser, and knows only
// "--mode=editor|db|fm|auto", "--demo", "--test-mode-select", "--cli-log" and bare paths (an
// argument not starting with "-"). Then, in order:
//   1. the scan: later mode switches overwrite earlier ones, "--mode=editor" stops the scan;
//   2. the executable's name (basename of argv[0], trimmed, lower case), unless "--mode=auto" or a
//      mode switch chose: "dbbuilder" in it or an ending "-db"/"_db" selects DB Builder;
//      "filemanager" in it, an ending "-fm"/"_fm", a start "fm." "fm_" "fm-", "_fm_" "-fm-"
//      "_fm." "-fm." in it, or "fm.exe" selects the file manager;
//   3. a bare path that is a DB Builder database selects DB Builder;
//   4. "--test-mode-select" prints (and logs) "mode=editor|db|fm" and ends with exit code 0;
//   5. DB Builder or the file manager run to their end (DB Builder's exit code is its own, the
//      file manager's 0); the editor returns.
// The two applications and the database test are late-bound (G_StartupApplications): until an
// application is built, choosing it prints "<application> is not available in this build." and
// ends with exit code 1; the database test answers "not a database".
#pragma once

#include <functional>
#include <string>
#include <vector>

enum StartupMode { StartupMode_Editor = 0, StartupMode_DbBuilder = 1, StartupMode_FileManager = 2 };

struct StartupModeChoice {
  int mode = StartupMode_Editor;
  int autoFlag = 0;
  int modeSelect = 0;     // --test-mode-select
  std::string startPath;  // database or folder handed to the application
  int demo = 0;           // --demo chose the start path: DB Builder opens a working copy of it
  std::string logPath;    // --cli-log of the mode self-check
};

struct StartupApplications {
  std::function<bool(const std::string& path)> IsDbbDatabaseFile;
  // Each runs its application with the start path until its windows close; returns the exit code.
  // DB Builder's demo flag asks for a working copy of the demo instead of the start path.
  std::function<int(const std::string& startPath, int demo)> RunDbBuilder;
  std::function<int(const std::string& startPath)> RunFileManager;
};
inline StartupApplications G_StartupApplications;

// Steps 1 to 3, without side effects.
StartupModeChoice ChooseStartupMode(const std::vector<std::string>& args, const std::string& programPath);
// Step 2 alone: the mode the executable's name selects (StartupMode_Editor when none).
int StartupModeFromProgramName(const std::string& programPath);
// "mode=editor", "mode=db" or "mode=fm".
std::string StartupModeLine(int mode);

// The whole selection over the program's arguments. Returns 0 when the editor is to start;
// otherwise the program is to end with G_ExitCode (set here).
int ParseStartupMode();
// Steps 4 and 5 for a choice already made; the same result as ParseStartupMode.
int RunStartupModeChoice(const StartupModeChoice& choice);
