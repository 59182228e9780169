// Which commands can run now, decided in one place from the active session and a few program-wide
// facts, and written into the command table, the main menu, the toolbar and the find bar; and the
// check marks of the menus that show a mode (encodings, wrap, filters, split, Markdown view).
//
// The enabled flags are only as fresh as the last UpdateCommandStates: every operation that
// changes a session's mode, the active tab, the selected result or a background operation calls
// it afterwards. The inputs are computed on each call, never cached. The edit guard that refuses
// text changes (CheckCommandAvailable) lives in core/document/command_available.h.
// GUI thread only.
#pragma once

struct EditorSession;

struct CommandStateInputs {
  int busy = 0;          // a background operation runs
  int blocked = 0;       // busy, and not only the line filter computing
  int readOnlyView = 0;  // read-only, line filter, Live Tail or side-by-side diff
  int canSave = 0;
  int canUndo = 0;
  int canRedo = 0;
  int severalTabs = 0;
  int hasResult = 0;     // a row of the search results is selected
  int hasHunks = 0;
};

CommandStateInputs ComputeCommandStateInputs(EditorSession* session);
int IsCommandEnabled(EditorSession* session, int id, const CommandStateInputs& in);
// Every registered id's enabled flag, the main menu's items 1..88, 90..101 and 134, then the
// Markdown view commands.
void RefreshCommandStates(EditorSession* session, const CommandStateInputs& in);
// Nothing for a null session; else the inputs, RefreshCommandStates, the toolbar buttons and the
// find bar, results list and palette controls.
void UpdateCommandStates(EditorSession* session);

void UpdateEncodingMenuChecks(EditorSession* session);
void UpdateModeMenuChecks(EditorSession* session);
void UpdateMarkdownModeCommands(EditorSession* session);

// Fills the core's hooks that reach these (the session module and the open and save roads).
void RegisterCommandStateHooks();
