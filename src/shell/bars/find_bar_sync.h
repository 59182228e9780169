// Loading a session's find state into the find bar: the find and replace texts, the option boxes,
// the Regex box (cleared and disabled when regular expressions are not available in this run),
// the scope and the find field's clear button. The find bar's module makes the controls and
// publishes their numbers here; a control that does not exist is skipped. GUI thread only.
#pragma once

struct EditorSession;

struct FindBarGadgets {
  int findField = 3;
  int clearButton = 118;
  int replaceField = -1;
  int matchCase = -1;
  int wholeWord = -1;
  int regex = -1;
  int scope = -1;
};
inline FindBarGadgets G_FindBarGadgets;

// Nothing for a null session.
void FindBar_SyncFromSession(EditorSession* session);
