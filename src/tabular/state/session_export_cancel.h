// Stopping a tab's running export when the tab goes away.
#pragma once

struct EditorSession;

// Asks the session's running export, if any, to stop: the writers then leave its target as it
// was and the worker reports the export canceled. Freeing a session calls it, and so does
// closing a tab, also the last one (whose record is only reset to an empty document).
void CancelSessionExport(EditorSession* session);
