// The main event loop: the program's only dispatch point on the GUI thread once the window is
// up. Each pass waits at most 8 ms for one window event, routes it by kind (timers, worker
// events, menu and shortcut events, control events, the main window's clicks, activation, size
// and close requests, the preferences and DB Builder windows), then does the little work that
// must follow every event. It returns once G_QuitRequested is set.
//
// While a background operation runs the loop narrows what it accepts: menu commands other than
// Esc (77), the palette (30) and Exit (22) are ignored; Exit and the main window's close request
// (also a SIGTERM, SIGINT or SIGHUP, shutdown_signals.h) cancel the operation instead of
// quitting; the editor's Tab events are ignored.
//
// What the loop hands to modules that may not be in the build goes through MainLoopSlots; an
// empty slot skips its step. GUI thread only.
#pragma once

#include <functional>

#include "platform/ui/input/ui_events.h"

struct EditorSession;

inline int G_QuitRequested = 0;

inline constexpr int Event_EditorTabShortcut = 0x1006E;
inline constexpr int Event_EditorShiftTabShortcut = 0x1006F;
inline constexpr int Event_AiSqlDone = 0x10078;
inline constexpr int Event_AiSqlFailed = 0x10079;
inline constexpr int Event_AiSqlCanceled = 0x1007A;
inline constexpr int Event_ActivateDbbWindow = 0x1005A;
inline constexpr int kTimerCaret = 1;          // every 500 ms
inline constexpr int kTimerFrame = 2;          // every 16 ms
inline constexpr int kTimerDbbActivate = 5050; // one shot on a DB Builder window

struct MainLoopSlots {
  // Every frame: a grid whose row count follows a growing index refreshes its scroll bar.
  std::function<void()> followGrowingGrids;
  // DB Builder windows: whether a window holds a DB Builder session, and its events.
  std::function<int(int window)> isDbbWindow;
  std::function<void(int window, int menuId)> handleDbbMenuEvent;
  std::function<void(int window)> refreshDbbWindowOnActivate;
  std::function<void(int window)> resizeDbbWindow;
  std::function<void(int window, const Ui::UiEvent& event)> handleDbbWindowDrop;
  std::function<void(int window)> closeDbbWindow;
  std::function<void()> activateCurrentDbbWindow;
  // A found-set count a DB Builder window asked for has finished (event 0x10064 to its window).
  std::function<void(int window)> handleDbbCountEvent;
  // A timer of a DB Builder window (its quick find's pause).
  std::function<void(int window, int timer)> handleDbbTimer;
  // Before the editor ends: every DB Builder window closed with its save prompt and the DB
  // Builder database closed; 0 when the user kept a window open, which stops the exit.
  std::function<int()> closeAllDbbWindows;
  // A click on the tray icon or its balloon (Ui::TrayEventType).
  std::function<void(int type)> handleTrayEvent;
};
inline MainLoopSlots G_MainLoopSlots;

// One pass: waits up to timeoutMs for an event and routes it. Answers the event's kind (0 none).
int MainLoopPass(int timeoutMs);
// Routes one event and does the work after it, the way a pass does, without waiting (a window
// with a loop of its own hands on the events that are not its own).
void RouteMainLoopEvent(const Ui::UiEvent& event);
void MainEventLoop();
// Whether the window's shortcut of `menuId` takes its key: not when the loop would hand the id to
// ExecuteCommand and the command cannot run now, so that the key reaches the editor canvas
// (Alt+Shift+Up grows a column caret where sorting is off; Ctrl+Z in a read-only tab says why).
// The ids the loop routes itself (Esc, the palette, the macro hotkey, log navigation, Edit Cell,
// Tab) and the edit keys a focused input field takes keep their keys.
int MenuShortcutTakesKey(int menuId);
// The main window's close request (its close box).
void HandleMainWindowCloseRequest();
// A terminate request (a shutdown signal): the loop ends without a question; a running background
// operation is cancelled, and every unsaved document is written to crash recovery and left there
// for the next start (G_KeepRecoveryAtExit).
void HandleTerminateRequest();
inline int G_KeepRecoveryAtExit = 0;
// The DB Builder windows' part of the editor's exit: 1 when the exit may go on.
int CloseDbbWindowsBeforeExit();
