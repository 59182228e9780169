// The two ways DB Builder starts. As the application mode: OpenDbbWindow shows the first window,
// opens the database in it (with its boxes and questions) and runs DB Builder's own event loop
// until the last DB Builder window closes. Next to the editor: Mode_OpenInDBBuilder shows the
// window, brings it to the front once the editor's loop has finished its own handling (a one-
// shot timer and a posted event), and leaves the events to the editor's loop, which hands the
// DB Builder windows' events to RouteDbbWindowEvent's handlers.
// GUI thread only.
#pragma once

#include <string>

#include "platform/ui/input/ui_events.h"

namespace Dbb {

inline constexpr int kDbbActivateTimer = 5050;      // one shot of 50 ms on the DB Builder window
inline constexpr int kDbbActivateEvent = 0x1005A;   // brings the current DB Builder window up
// A custom event that asks DB Builder mode to close every window (with the save prompt): the
// start-up code sets it to the shutdown signals' event. 0: none.
inline int G_DbbCloseAllEvent = 0;

// The window runtime's GUI context on a display someone can see; false when there is none.
bool EnsureDbbWindowRuntime();
// Runs DB Builder mode with the database (may be empty); the mode's flag stays set. With demo
// the path is ignored and a working copy of the demo is opened, as Open Demo Database does (the
// shipped file is never opened for writing). 0 once the last window closed, 1 when no window
// could be opened.
int OpenDbbWindow(const std::u16string& path, int demo = 0);
// Opens the window next to the editor; 1 when it is shown and the database (if any) opened.
int Mode_OpenInDBBuilder(const std::u16string& path);

// One event of DB Builder mode's loop: events of windows without a session are ignored.
void RouteDbbWindowEvent(const Ui::UiEvent& event);
// Activates the current DB Builder window (the timer and the posted event).
void ActivateCurrentDbbWindow();

}  // namespace Dbb
