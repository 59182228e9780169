// The script debugger's state; see debug_state.h.
#include "dbbuilder/reports/scripts/debug/debug_state.h"

#include <unordered_map>

#include "core/text/ascii_text.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

namespace Dbb {

namespace {

// Created on first use and shared by the breakpoint functions below. Keys must come from
// DBB_Debug_BreakpointKey, or lookups miss them.
std::unordered_map<std::u16string, int>& Breakpoints() {
  static std::unordered_map<std::u16string, int> store;
  return store;
}

DbbDebugPauseProc g_pauseHook = nullptr;

std::u16string_view TrimSpaces(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// Digits and the minus sign are ASCII, so each char can be widened to one UTF-16 unit.
std::u16string Decimal(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string DBB_DebugStateStatus(const DBB_DebugRun& run) {
  switch (run.state) {
    case kDebugStateContinuing: return u"Continuing execution...";
    case kDebugStateSteppingInto: return u"Stepping into...";
    case kDebugStateSteppingOver: return u"Stepping over...";
    case kDebugStatePaused:
      return u"Paused at node [" + run.currentNode + u"] (Depth: " + Decimal(run.depth) + u", Pauses: " +
             Decimal(run.pauseCount) + u")";
    case kDebugStateAborted: return u"Execution aborted.";
    default: return u"";
  }
}

// A command never leaves the run paused. kDebugAbort has no case of its own and takes the default
// together with unknown values.
int64_t DBB_DebugStateAfterCommand(int command) {
  switch (command) {
    case kDebugStepInto: return kDebugStateSteppingInto;
    case kDebugStepOver: return kDebugStateSteppingOver;
    case kDebugContinue: return kDebugStateContinuing;
    default: return kDebugStateAborted;
  }
}

// For example " Main " and " N1 " give "main::N1": script names match in any case, node ids only
// exactly.
std::u16string DBB_Debug_BreakpointKey(std::u16string_view scriptName, std::u16string_view nodeId) {
  return AsciiLowerCopy(TrimSpaces(scriptName)) + u"::" + std::u16string(TrimSpaces(nodeId));
}

int DBB_Debug_IsBreakpoint(std::u16string_view scriptName, std::u16string_view nodeId) {
  const auto& store = Breakpoints();
  // A lookup with find, since operator[] would add an entry for each node that is merely asked
  // about.
  const auto it = store.find(DBB_Debug_BreakpointKey(scriptName, nodeId));
  return it == store.end() ? 0 : it->second;
}

// A zero flag stores 0 instead of erasing the entry; DBB_Debug_IsBreakpoint answers 0 either way.
void DBB_Debug_SetBreakpoint(std::u16string_view scriptName, std::u16string_view nodeId, int flag) {
  Breakpoints()[DBB_Debug_BreakpointKey(scriptName, nodeId)] = flag ? 1 : 0;
}

void DBB_Debug_ClearAllBreakpoints() { Breakpoints().clear(); }

int DBB_Debug_ExtendLock(DBB_DebugRun* run) {
  if (!run || !run->transactionActive) return 0;
  if (run->extensions < kDebugMaxExtensions) {
    ++run->extensions;
    // The time is added to the old deadline, not to the current moment, so three grants move it by
    // 180000 ms in total. The warning is reset because the deadline it belonged to has moved.
    run->lockDeadline += kDebugExtensionMs;
    run->lockWarning = 0;
    // Set together with the third grant, which still returns 1, so the extend button goes off at
    // once and not only after a refused fourth call.
    if (run->extensions >= kDebugMaxExtensions) run->extensionsExhausted = 1;
    return 1;
  }
  run->extensionsExhausted = 1;
  return 0;
}

std::u16string DBB_Debug_ReadLocals(const DBB_DebugRun* run) {
  if (!run || !run->context) return u"{}";
  return DBB_ReadScriptGlobals(run->context);
}

void DBB_Debug_SetPauseHook(DbbDebugPauseProc hook) { g_pauseHook = hook; }

DbbDebugPauseProc DBB_DebugPauseHook() { return g_pauseHook; }

std::array<int, 5> ScriptDebugger_ButtonStates(int64_t state, int64_t transactionActive, int64_t extensionsExhausted) {
  const int paused = state == kDebugStatePaused;
  // Relies on the three running states being consecutive numbers (1 to 3), with paused (4) and
  // aborted (5) above them.
  const int running = state >= kDebugStateContinuing && state <= kDebugStateSteppingOver;
  const int extend = transactionActive && !extensionsExhausted;
  // Paused enables the three step commands and abort; running enables abort alone. The extend flag
  // depends only on the transaction and the extensions left, not on the state.
  return {paused, paused, paused, paused || running, extend};
}

}  // namespace Dbb
