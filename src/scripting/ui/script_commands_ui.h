// The window side of script runs: the Run Script... requester and the Scripts folder opened on
// the desktop.
#pragma once

struct EditorSession;

// "Run JavaScript" in the Scripts folder; the chosen file runs on the session (30 s limit).
void RunScriptFileDialog(EditorSession* session);
// Installs the shipped scripts, then opens the Scripts folder in the desktop's file manager.
void OpenScriptsFolder();
