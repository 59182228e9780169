// The script lock (see script_run_state.h).
#include "scripting/script_run_state.h"

void EnsureScriptLock() {
  // Start-up and the headless run call this on the main thread, before any script runs.
  if (!G_ScriptLock) G_ScriptLock = new std::mutex();
}
