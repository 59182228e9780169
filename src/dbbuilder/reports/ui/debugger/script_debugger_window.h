// The script debugger window: one per program. It lists a script's steps with their breakpoint
// marks and the current step, the run's locals and the global variables, and the lock watchdog;
// ScriptDebuggerPause holds a run in a modal wait until the user picks a step command or the
// watchdog runs out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dbbuilder/reports/scripts/action_step.h"
#include "dbbuilder/reports/scripts/debug/debug_state.h"

namespace Dbb {

inline constexpr int kDebuggerCommandStepInto = 2101;
inline constexpr int kDebuggerCommandStepOver = 2102;
inline constexpr int kDebuggerCommandContinue = 2103;
inline constexpr int kDebuggerCommandAbort = 2104;

struct ScriptDebuggerUI {
  int64_t window = -1;
  int64_t parent = 0;
  int64_t open = 0;
  std::u16string scriptName;  // the last non-empty name given to OpenScriptDebugger
  std::u16string scriptBody;  // the body last loaded for the step list
  std::vector<ActionStep> steps;
  int64_t stepInto = -1, stepOver = -1, continueButton = -1, abort = -1;
  int64_t watchdogPanel = -1, modeLabel = -1, countdownLabel = -1, extend = -1;
  int64_t stepList = -1;
  int64_t variablesPanel = -1, localsList = -1, globalsList = -1;
  int64_t statusLine = -1;
  DBB_DebugRun* currentRun = nullptr;
  // The rows the lists show (their providers read them).
  std::vector<std::array<std::u16string, 4>> stepRows;
  std::vector<std::array<std::u16string, 2>> localRows;
  std::vector<std::array<std::u16string, 3>> globalRows;
};

ScriptDebuggerUI& G_ScriptDebugger();
// Closes the window when open and empties the record (tests, shutdown).
void ResetScriptDebugger();
bool ScriptDebuggerIsOpen();

// The first size for a work area in logical pixels.
void ScriptDebuggerWindowSize(int workWidth, int workHeight, int* width, int* height);

int64_t OpenScriptDebugger(int64_t parentWindow, const std::u16string& scriptName);
// The menu command: opens (or raises) the window and, when it opened it, handles its events until
// its close box closes it (double-clicks toggle breakpoints), with the owner disabled.
void RunScriptDebuggerFromMenu(int64_t parentWindow, const std::u16string& scriptName);
// The window's events outside a pause, until its close box closes it.
void ScriptDebuggerIdleLoop();
int ScriptDebuggerPause(DBB_DebugRun* run);

void ScriptDebugger_Layout();
void ScriptDebugger_RefreshSteps(DBB_DebugRun* run);
void ScriptDebugger_RefreshVariables(DBB_DebugRun* run);
void ScriptDebugger_RefreshWatchdog(DBB_DebugRun* run);
void ScriptDebugger_UpdateButtons(DBB_DebugRun* run);
void ScriptDebugger_LoadSteps(DBB_DebugRun* run);
void ScriptDebugger_ToggleBreakpoint(DBB_DebugRun* run);

// A local's value text: strings quoted as they are, numbers in fixed point with at most ten
// decimals, booleans 1/0, null "null", arrays and objects compact JSON.
std::u16string ScriptDebuggerValueText(const std::string& json);

// Start-up: the pause hook.
void InstallScriptDebugger();

}  // namespace Dbb
