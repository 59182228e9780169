// Find in Files' and Replace in Files' worker events: their progress, results and cancels come
// back here from the core's dispatch. GUI thread.
#pragma once

// Takes the six kinds (start-up, from RegisterSearchTools). Find in Files: progress moves the
// files done, the result fills G_FindInFilesProgress and completes the run, a cancel of the
// current run stops it. Replace in Files: progress and cancel are shown, the result is applied
// and its operation ends.
void RegisterFilesWorkerEvents();
