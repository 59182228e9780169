// Start-up: hands the background diff and the side-by-side view's model to the document core's
// hook tables (worker events, the status line's hunk count, the diff-view questions of the open
// road and the results rows). The view and the shell are wired by their own registrations.
#pragma once

void RegisterLineDiffHooks();
