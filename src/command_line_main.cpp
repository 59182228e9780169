// quorvex: the command line's public commands (--sql, --join, --convert, --filter, --log-report,
// --correlate-logs, --script and --recipe, --version, --help) run here, in a program linked
// without the window toolkit, so that a headless command does not pay for loading it (a short
// script would spend most of its run on it). Every other run (the editor, DB Builder,
// the file manager, the other commands, the self-check, benchmark and fuzz modes) becomes the full
// program beside it, quorvex-app (main.cpp), with the same arguments and process.
//
// The steps are the full program's for a public command: the slots the commands need, the mode
// (a database or --mode may choose another application), the script host's callbacks and the
// plugins (a plugin may add an output format), the settings, then the command.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line_slots.h"
#include "cli/console/cli_console.h"
#include "cli/cli_options.h"
#include "cli/cli_plugins.h"
#include "cli/cli_process.h"
#include "cli/cli_public.h"
#include "cli/cli_startup_mode.h"
#include "core/buffer/scan_parts.h"
#include "core/document/settings_record.h"
#include "core/files/settings_writer.h"
#include "core/text/ascii_text.h"
#include "platform/os/folders.h"
#include "scripting/callback_table.h"
#include "scripting/host/js_host.h"
#include "shell/settings/settings_file.h"

namespace {

// The commands whose needs this program fills, by the options alone; the others run in the full
// program, and so does every run without a command (the editor's start pays for nothing more).
bool CommandRunsHere(const CliOptions& o) {
  if (!o.CommandGiven || o.TestPublicCli || o.Uninstall || o.ExportRun || o.TestSnapshotStress ||
      o.TestCsvExportCancelStress)
    return false;
  if (o.VersionRequested || o.HelpRequested) return true;
  const std::string word = AsciiLowerBytes(o.CommandName);
  return word == "sql" || word == "join" || word == "convert" || word == "filter" || word == "log-report" ||
         word == "correlate-logs" || word == "script";
}

// Unless a database or --mode chooses another application (asked once the slots are filled).
bool EditorModeChosen() {
  const StartupModeChoice mode = ChooseStartupMode(Cli_ProgramArguments(), Cli_ProgramPath());
  return mode.mode == StartupMode_Editor && !mode.modeSelect;
}

int RunFullProgram(char** argv) {
  const std::string program = Platform_Folders::ExecutableDir() + "/quorvex-app";
  execv(program.c_str(), argv);
  CliPrintError("quorvex: could not start " + program + ": " + std::strerror(errno));
  return 127;
}

// A script's process ends as soon as its output is out: what the run printed went out through
// write() or stdio (flushed here), the files it wrote are written and closed, and settings it
// queued are written first. Ending the engine (a last collection, its threads joined) and the
// program's statics would only give back memory the system takes back at once, and took about a
// quarter of a short script's run.
[[noreturn]] void EndScriptProcess(int code) {
  FlushSettingsWrites();
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  Cli_BeginProgram(argc, argv);
  ParseCommandLine(&G_CliOptions);
  if (!CommandRunsHere(G_CliOptions)) return RunFullProgram(argv);
  FillCommandLineSlots();
  if (!EditorModeChosen()) return RunFullProgram(argv);
  const bool scriptRun = AsciiLowerBytes(G_CliOptions.CommandName) == "script";
  if (scriptRun) {
    JsHostInitEngineProcessEarly();  // while no other thread runs
    // No window here for the scan's helpers to make way for (core/buffer/scan_parts.h): the
    // script waits for the index they build.
    LargeFile_Buffer::G_ScanHelpersYield = false;
  }
  RegisterJsHostCallbacks();
  LoadPluginsForCommandLine(G_CliOptions);
  LoadConfigState();
  ConfigNormalize();
  // The timestamp patterns are compiled where a line's timestamp is first read, not here: most
  // runs read none, and compiling them took a tenth of a millisecond of every start.
  G_ExitCode = RunPublicCli(G_CliOptions);
  if (scriptRun) EndScriptProcess(G_ExitCode);
  return G_ExitCode;
}
