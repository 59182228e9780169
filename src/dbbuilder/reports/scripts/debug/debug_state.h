// The script debugger's state: the record of one debugged run, its step commands, the
// program-wide breakpoint store, the lock watchdog's extension, a run's local variables and the
// hooks between the script host and the debugger window.
//
// Nothing installs the host's step hook, so no running script pauses; the pause procedure is
// reached only by callers that fill a run themselves. Everything runs on the user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct JsHostContext;

namespace Dbb {

// Debug states of a run.
inline constexpr int64_t kDebugStateContinuing = 1;
inline constexpr int64_t kDebugStateSteppingInto = 2;
inline constexpr int64_t kDebugStateSteppingOver = 3;
inline constexpr int64_t kDebugStatePaused = 4;
inline constexpr int64_t kDebugStateAborted = 5;

// Step commands, the result of a pause.
inline constexpr int kDebugStepInto = 1;
inline constexpr int kDebugStepOver = 2;
inline constexpr int kDebugContinue = 0;
inline constexpr int kDebugAbort = -1;

inline constexpr int64_t kDebugMaxExtensions = 3;
inline constexpr int64_t kDebugExtensionMs = 60000;
inline constexpr int64_t kDebugLockWarningMs = 15000;

struct DBB_DebugRun {
  JsHostContext* context = nullptr;  // the source of the run's local variables
  sqlite3* database = nullptr;       // the script's steps are loaded through it
  int64_t state = 0;
  std::u16string currentNode;
  int64_t depth = 0;
  int64_t transactionActive = 0;   // the run holds the SQLite write lock
  int64_t lockDeadline = 0;        // on the JsHostTickNow clock
  int64_t lockWarning = 0;
  int64_t extensions = 0;
  int64_t extensionsExhausted = 0;
  int64_t watchdogExpired = 0;
  int64_t window = 0;
  std::u16string scriptName;  // also the breakpoint scope
  int64_t pauseCount = 0;
};

// The status line a window shows when a run enters a state; "" for any other value.
std::u16string DBB_DebugStateStatus(const DBB_DebugRun& run);
// The state a pause leaves behind for a step command (Abort for an unknown one).
int64_t DBB_DebugStateAfterCommand(int command);

// Breakpoints: the key is the trimmed, lower-cased script name, "::", the trimmed node id
// (case kept). The store lasts the program's lifetime and is never saved.
std::u16string DBB_Debug_BreakpointKey(std::u16string_view scriptName, std::u16string_view nodeId);
int DBB_Debug_IsBreakpoint(std::u16string_view scriptName, std::u16string_view nodeId);
void DBB_Debug_SetBreakpoint(std::u16string_view scriptName, std::u16string_view nodeId, int flag);
void DBB_Debug_ClearAllBreakpoints();  // tests

// 1 granted 60 s more (at most three times per run, only inside a transaction), else 0.
int DBB_Debug_ExtendLock(DBB_DebugRun* run);
// The run's "$" (not "$$") variables as a JSON object; "{}" without a run or context.
std::u16string DBB_Debug_ReadLocals(const DBB_DebugRun* run);

using DbbDebugPauseProc = int (*)(DBB_DebugRun* run);
void DBB_Debug_SetPauseHook(DbbDebugPauseProc hook);
DbbDebugPauseProc DBB_DebugPauseHook();

// The enable flags of step into, step over, continue, abort and extend.
std::array<int, 5> ScriptDebugger_ButtonStates(int64_t state, int64_t transactionActive, int64_t extensionsExhausted);

}  // namespace Dbb
