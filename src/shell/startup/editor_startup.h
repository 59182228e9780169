// The editor's start-up and shutdown around the main event loop.
//
//   PrepareEditorSettings   (before the pre-window modes) the settings file, the values copied from
//                           it, the editor font size and the log timestamp patterns
//   RunEditor               the signals, the main window with its bars, the first session and the
//                           crash-recovery question, the post-window modes, the files named on the
//                           command line, the two start-up reports, the timers and the loop; then
//                           the shutdown below; answers the exit code
//
// Shutdown, in order: every worker stopped and joined; an open preferences window closed with its
// draft reverted; the settings written when they changed or the file is missing; the favourites
// bar, the log timestamp patterns, the script host and the analytical engine released; the timers
// removed; the diff view reset and the recovery folder cleared; every session freed; the window's
// icons and brush released; the main-thread calls ended and the window runtime shut down.
// A mode or report that ends the run earlier skips all of it.
//
// What start-up calls in modules that may not be in the build goes through EditorWindowSlots; an
// empty slot skips its step. GUI thread only.
#pragma once

#include <functional>

struct CliOptions;

struct EditorWindowSlots {
  // The SQL bar on the main window.
  std::function<void()> createSqlBar;
  // The user scripts as commands 144 to 194, their hotkeys as shortcuts of the main window.
  std::function<void()> registerScriptHotkeys;
  // The find bar: binding it to the window, hiding it.
  std::function<void()> findBarBind;
  std::function<void()> findBarHide;
};
inline EditorWindowSlots G_EditorWindowSlots;

// What start-up runs of the self-check modes (main wires these; the shell cannot see them).
struct EditorStartupChecks {
  std::function<int(CliOptions&)> runPostWindowModes;  // 1 when a mode ran and the run ends
  std::function<void(CliOptions&, int createdHidden, int visibleNow)> reportStartupVisibility;
};

void PrepareEditorSettings(CliOptions& options);
int RunEditor(CliOptions& options, const EditorStartupChecks& checks);

// The steps after the loop up to the end of the window runtime (exposed for tests).
void ShutdownEditor();
// The end of the program from any point of the run (G_EndProgramSlot: an inline snapshot check
// that found a difference): the exit code, the runtime's end procedures, the exit. Nothing is
// saved or freed, as with every early end.
[[noreturn]] void EndProgramWithCode(int exitCode);

// "readonly=<0|1> reason=<text>" for the active session ("readonly=0 reason=" without one).
std::string ReadOnlyReportLine();
// The --test-report-readonly report: the line with CR LF into the file named by "--cli-log=" or
// "--cli-log <path>" (else the options' log path), printed with LF; 1 when it was asked for.
int RunReadOnlyReport(CliOptions& options);
// 1 when the session can be seen: a display, or an explicit QT_QPA_PLATFORM.
int EditorDisplayUsable();
// What a window mode prints when it cannot open its window (the editor and DB Builder).
inline constexpr char kOpenWindowFailed[] = "FATAL: OpenWindow() failed. Check OS windowing resources and window flags.";
