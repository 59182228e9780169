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
// empty slot skips its step, and without a main window the editor says it is not available.
// GUI thread only.
#pragma once

#include <functional>

struct CliOptions;

struct EditorWindowSlots {
  // The settings file: load over the defaults, save, whether the file is missing, copy into the
  // program-wide values, the "font_size" member.
  std::function<int()> loadConfigState;
  std::function<int()> saveConfigState;
  std::function<int()> settingsFileMissing;
  std::function<void(int fromPreferences)> applyConfigToGlobals;
  std::function<int()> configFontSize;
  std::function<void()> syncSettingsFromUi;
  // The main window and what lives on it.
  std::function<int(int width, int height)> openMainWindow;  // non-zero when opened
  std::function<int()> mainWindowCreatedHidden;
  std::function<void()> buildMainMenu;
  std::function<void()> createSqlBar;
  std::function<void()> createNlSqlAssistantPanel;
  std::function<void()> createFavoritesBar;
  std::function<void()> freeFavoritesBar;
  std::function<void()> destroyAppIcons;
  std::function<void()> freeMainWindowGdiObject;
  // The macro hotkey (parsed from its text, "Ctrl+Shift+M" when that fails, then installed) and
  // the one-time notice about shortcuts that other programs hold.
  std::function<void()> installMacroHotkey;
  std::function<void()> warnGlobalHotkeyConflicts;
  // The user scripts as commands 144 to 194, their hotkeys as shortcuts of the main window.
  std::function<void()> registerScriptHotkeys;
  // The plugins of the user's plugins folder (nothing when there is none).
  std::function<void()> loadPlugins;
  // The find bar: the regex probe, binding it to the window, hiding it.
  std::function<void()> probeRegexEngine;
  std::function<void()> findBarBind;
  std::function<void()> findBarHide;
  // Other subsystems' start-up and end.
  std::function<void()> endSplitterDrag;
  std::function<void()> closeLargeFileWorkerFile;
  std::function<void()> deleteAttachmentPreviewFiles;
};
inline EditorWindowSlots G_EditorWindowSlots;

// What start-up runs of the self-check modes (main wires these; the shell cannot see them).
struct EditorStartupChecks {
  std::function<int(CliOptions&)> runPostWindowModes;  // 1 when a mode ran and the run ends
  std::function<void(CliOptions&, int createdHidden, int visibleNow)> reportStartupVisibility;
};

// 1 once the main window's module is in the build (its opener is installed).
int EditorWindowAvailable();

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
