// SIGTERM, SIGINT and SIGHUP end the program. The handler only writes one byte into a pipe (all a
// signal handler may safely do); a small thread waits on the pipe, ends every modal dialog
// (Ui::RequestProgramEnd) and posts Event_ShutdownSignal to the event queue, which the main loop
// answers with the ordinary shutdown, asking nothing: unsaved documents go to crash recovery.
// Installed before the window opens, so a signal that comes early is kept until the loop runs.
#pragma once

inline constexpr int Event_ShutdownSignal = 0x10F01;

// Installs the handlers and starts the pipe's watcher (once). False when the pipe could not be
// made (the signals then keep their default action).
bool InstallShutdownSignals();
// Restores the default actions and stops the watcher (the end of the run).
void RemoveShutdownSignals();
// Signals seen so far (tests).
int ShutdownSignalsSeen();
