// Start-up: the background diff takes its worker events (progress, done, cancel) from the core's
// dispatch and gives the status line its text, and the side-by-side view's model goes to the
// document core's hook tables (the diff-view questions of the open road and the results rows). The view and the shell are wired by their own registrations.
#pragma once

void RegisterLineDiffHooks();
