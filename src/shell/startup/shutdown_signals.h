// SIGTERM, SIGINT and SIGHUP become the main window's close request. The handler only writes one
// byte into a pipe (all a signal handler may safely do); a small thread waits on the pipe and
// posts Event_ShutdownSignal to the event queue, which the main loop treats as the close box of
// window 1: unmodified documents end the program with exit code 0 through the ordinary shutdown.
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
