// The column filter's worker events: its progress and its result come back here from the core's
// dispatch; a run is stopped by its flag. GUI thread.
#pragma once

struct EditorSession;

// Takes the filter's worker events (start-up; a run starting registers them again, for runs
// without the start-up wiring). Progress shows "CSV filter: <n>%" and stops runs whose session
// moved on; a result for the session's current request is staged (ApplyCsvFilterWorkerResult)
// and ends the run, a result of an older request ends its run as canceled.
void RegisterCsvFilterEvents();
