// Closing one tab or all tabs: the save question, the last tab kept as an empty document, and the
// choice of the tab that becomes active next. Refused while a background operation runs, because
// workers hold the session's data. GUI thread only.
#pragma once

struct TabContext;

// Closes the tab record's active session (the only one is reset to an empty untitled document
// instead); 1 when closed or reset, 0 when nothing was done (no session, busy, save cancelled).
int CloseEditorTab(TabContext* tab);
// Closes every tab, the last one reset; 1 when done, 0 when refused or a save question was
// cancelled (the tabs closed so far stay closed).
int CloseAllTabs(TabContext* tab);
