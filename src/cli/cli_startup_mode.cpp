// Start-up mode selection; see cli_startup_mode.h.
#include "cli/cli_startup_mode.h"

#include "cli/console/cli_console.h"
#include "cli/console/cli_log.h"
#include "cli/cli_options.h"
#include "cli/cli_process.h"
#include "core/text/ascii_text.h"

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// A reverse search from position 0 can match only at the start, so the rest of the string is not
// scanned.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& tail) {
  // The length test comes first because the unsigned subtraction would wrap around for a string
  // shorter than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Looks only at the part after the last slash, in lower case. Database names are tested first, so
// "fm_tools-db" gives the DB builder. The short "fm" counts only beside a separator: "quorvex-fm"
// gives the file manager, "halfmoon" the editor.
int StartupModeFromProgramName(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  const std::string name = AsciiLowerBytes(Trim(slash == std::string::npos ? programPath : programPath.substr(slash + 1)));
  if (Contains(name, "dbbuilder") || EndsWith(name, "-db") || EndsWith(name, "_db")) return StartupMode_DbBuilder;
  if (Contains(name, "filemanager") || name == "fm.exe" || StartsWith(name, "fm.") || StartsWith(name, "fm_") ||
      StartsWith(name, "fm-") || EndsWith(name, "_fm.exe") || EndsWith(name, "-fm.exe") || EndsWith(name, "-fm") ||
      EndsWith(name, "_fm") || Contains(name, "_fm_") || Contains(name, "-fm-") || Contains(name, "_fm.") ||
      Contains(name, "-fm.")) {
    return StartupMode_FileManager;
  }
  return StartupMode_Editor;
}

// Starts nothing; it only fills the choice that RunStartupModeChoice acts on. Flags are compared
// in lower case, but paths are taken from the original argument, since file names may be
// case-sensitive. Of several db or fm flags the last one wins.
StartupModeChoice ChooseStartupMode(const std::vector<std::string>& args, const std::string& programPath) {
  StartupModeChoice c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const std::string lower = AsciiLowerBytes(arg);
    if (lower == "--mode=editor") {
      c.mode = StartupMode_Editor;
      break;
    }
    if (lower == "--mode=db") {
      c.mode = StartupMode_DbBuilder;
    } else if (lower == "--demo") {
      c.mode = StartupMode_DbBuilder;
      // A path given earlier is kept, and then the demo mark stays unset.
      if (c.startPath.empty()) {
        c.startPath = "templates/bundled/demo.sqlite";
        c.demo = 1;
      }
    } else if (lower == "--mode=fm") {
      c.mode = StartupMode_FileManager;
    } else if (lower == "--mode=auto") {
      c.autoFlag = 1;
    } else if (lower == "--test-mode-select") {
      c.modeSelect = 1;
    } else if (StartsWith(lower, "--cli-log=")) {
      // 10 is the length of "--cli-log="; lowering ASCII letters does not move the offset.
      c.logPath = arg.substr(10);
    } else if (lower == "--cli-log") {
      // Steps over the value so that the log file is not taken for the start path. As the last
      // argument the flag has no effect.
      if (i + 1 < args.size()) c.logPath = args[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      // The first path wins; later ones are ignored.
      if (c.startPath.empty()) c.startPath = arg;
    }
  }
  if (c.mode == StartupMode_Editor && c.autoFlag == 0) c.mode = StartupModeFromProgramName(programPath);
  // Runs after the program name has been considered, so a database file changes the mode only if
  // it is still the editor. The callback may be unset and is tested before the call.
  if (c.mode == StartupMode_Editor && !c.startPath.empty() && G_StartupApplications.IsDbbDatabaseFile &&
      G_StartupApplications.IsDbbDatabaseFile(c.startPath)) {
    c.mode = StartupMode_DbBuilder;
  }
  return c;
}

std::string StartupModeLine(int mode) {
  switch (mode) {
    case StartupMode_DbBuilder: return "mode=db";
    case StartupMode_FileManager: return "mode=fm";
    default: return "mode=editor";
  }
}

// Returns 1 when the run has ended and G_ExitCode holds its result, 0 when the editor should
// start; in that case G_ExitCode is left alone.
int RunStartupModeChoice(const StartupModeChoice& choice) {
  // Tested before the modes, so a selection test prints the chosen mode and launches nothing.
  if (choice.modeSelect) {
    const std::string line = StartupModeLine(choice.mode);
    if (!choice.logPath.empty()) WriteCliLog(choice.logPath, line + "\r\n");  // a failure is skipped
    CliPrintLine(line);
    G_ExitCode = 0;
    return 1;
  }
  if (choice.mode == StartupMode_DbBuilder) {
    if (!G_StartupApplications.RunDbBuilder) {
      CliPrintLine("DB Builder is not available in this build.");
      G_ExitCode = 1;
      return 1;
    }
    G_ExitCode = G_StartupApplications.RunDbBuilder(choice.startPath, choice.demo);
    return 1;
  }
  if (choice.mode == StartupMode_FileManager) {
    if (!G_StartupApplications.RunFileManager) {
      CliPrintLine("The file manager is not available in this build.");
      G_ExitCode = 1;
      return 1;
    }
    G_ExitCode = G_StartupApplications.RunFileManager(choice.startPath);
    return 1;
  }
  return 0;
}

// G_StartupApplications must be filled before this call, or the DB builder and file manager are
// answered as not available with exit code 1.
int ParseStartupMode() {
  return RunStartupModeChoice(ChooseStartupMode(Cli_ProgramArguments(), Cli_ProgramPath()));
}
