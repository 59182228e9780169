// Stopping a tab's column-filter worker.
#pragma once

struct EditorSession;

// GUI thread. Asks the session's column-filter worker to stop (Esc, a reset); its result then
// comes back canceled or is dropped.
void StopCsvFilterRun(EditorSession* session);
// Stops every column-filter worker whose session has moved on to a newer request (a find, a
// reset): they would only compute rows nobody is shown.
void StopStaleCsvFilterRuns();
