// Running JavaScript on an editor session: one script at a time, inside one undo group, with a
// time limit; the outcome goes to the status bar, the console and the results panel.
//
// Texts are UTF-8. Result and error texts are cut to 16383 bytes at a character boundary. Every
// run returns to idle (running flag 0, no current context) and destroys its context, also after
// an exception, a time-out or an abort. Each run gets a fresh context: one made ahead by
// PrepareNextScriptRun (never used before) or its own. GUI thread only; the script lock (script_run_state.h)
// guards the running flag and the current context and is never held while a script runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/text/command_ids.h"

struct EditorSession;

inline constexpr int64_t kScriptTimeLimitMs = 30000;
inline constexpr size_t kScriptResultBytes = 16384;  // the evaluation buffer, NUL included

// 1 when the script completed (its completion value in *result), 0 otherwise (*error says why).
// A limit of 0 or less means none.
int BeginScriptRun(EditorSession* session, const std::string& script, int64_t timeLimitMs, std::string* result,
                   std::string* error);
// A named run on the session (null: the active one) that reports in the status bar and the
// results panel; 1 or 0 as above.
int RunScriptOnSession(EditorSession* session, const std::string& script, const std::string& name,
                       int64_t timeLimitMs);
// The named run of a ".js" file (named by its file name); a missing, empty or unreadable file
// is said in the status bar and answers 0.
int RunScriptFile(EditorSession* session, const std::string& path, int64_t timeLimitMs);
// Idle work between runs: makes the next run's script context (a realm with its built-ins and the
// API objects, a few milliseconds) so that the run starts at once. RunScriptOnSession calls it
// once its outcome is shown; BeginScriptRun takes the context made, else makes its own.
void PrepareNextScriptRun();
// Ids 144 to 194 run that entry of the user-script list on the active session; others nothing.
void RunScriptMenuItem(int id);
// 1 while a run is in progress (0 before the script host is up).
int IsScriptRunning();
// Asks the running script, if any, to stop at its next interrupt poll (any thread).
void RequestScriptAbort();
// Program exit: stops a running script and frees the script lock.
void ShutdownScriptHost();

// The cut of an evaluation's text: at most maxBytes, never inside a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t maxBytes);

// What a run shows in the results panel: a header row and one row per non-empty output line.
struct ScriptOutputRow {
  int64_t lineNumber = 0;  // 1-based, counting empty lines too
  std::string text;
};
struct ScriptOutput {
  std::string name;
  int64_t elapsedMs = 0;
  bool error = false;
  std::vector<ScriptOutputRow> rows;
};
ScriptOutput BuildScriptOutput(const std::string& name, const std::string& text, bool error, int64_t elapsedMs);
// Hands the output to the results panel (nothing when the panel is not part of the program).
void ShowScriptOutput(const std::string& name, const std::string& text, bool error, int64_t elapsedMs);

// What the runs need of the window above them; start-up fills it. Empty: nothing is shown.
struct ScriptOutputSlots {
  std::function<void(const ScriptOutput& output)> showResults;
};
inline ScriptOutputSlots G_ScriptOutputSlots;

// The program-wide user-script list behind the Scripts menu, script hotkeys and the palette
// (full paths); RunScriptMenuItem fills it when it is empty.
inline std::vector<std::string> G_UserScripts;
