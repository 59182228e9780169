// Showing and hiding the SQL bar, the search results panel and pairs of controls, each followed
// by a new layout of the main window. GUI thread only.
#pragma once

struct EditorSession;

inline int G_SqlBarVisible = 0;
inline int G_ResultsPanelVisible = 0;
inline int G_StatusRefreshRequested = 0;

// Command 135 and the SQL field's own keys. Hiding drops the row map an in-place SQL filter left
// on the active session and restores its hidden columns.
void SetSqlBarVisible(int show);
void SetResultsPanelVisible(EditorSession* session, int visible);
// Shows or hides both controls; a number below 0 or of no live control is skipped.
void ShowGadgetPair(int first, int second, int show);
// Raises the status bar's refresh request.
void RequestStatusRefresh();
