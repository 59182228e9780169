// The program-wide state of script runs that the abort and shutdown paths share.
//
// The script lock guards the running flag and the current context; it is never held while a
// script runs. RegisterJsHostCallbacks creates it (once); it is null before the script host is up.
#pragma once

#include <mutex>

struct JsHostContext;

inline std::mutex* G_ScriptLock = nullptr;
inline int G_ScriptRunning = 0;                          // under G_ScriptLock
inline JsHostContext* G_CurrentScriptContext = nullptr;  // under G_ScriptLock

// Creates the script lock unless it exists.
void EnsureScriptLock();
