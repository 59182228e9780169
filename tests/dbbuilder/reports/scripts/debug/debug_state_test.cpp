// The debugger's state: breakpoint keys, the lock extension, a run's locals read through a real
// script context, the status texts and the button table.
#include <gtest/gtest.h>

#include "core/text/text_utf.h"
#include "dbbuilder/reports/scripts/debug/debug_state.h"
#include "dbbuilder/reports/scripts/host/script_host.h"

using namespace Dbb;

namespace {

// Breakpoints and the pause hook belong to the process and not to a run, so they are cleared
// around each test to keep one test from stopping in another.
class DebugStateTest : public ::testing::Test {
 protected:
  void SetUp() override { DBB_Debug_ClearAllBreakpoints(); }
  void TearDown() override {
    DBB_Debug_ClearAllBreakpoints();
    DBB_Debug_SetPauseHook(nullptr);
  }
};

TEST_F(DebugStateTest, BreakpointKeysTrimAndLowerTheScriptNameOnly) {
  // The key is the trimmed, lowered script name, "::" and the trimmed node id. The id keeps its
  // case, which is why S1 does not match s1 below.
  EXPECT_EQ(DBB_Debug_BreakpointKey(u" My Script ", u" s1 "), u"my script::s1");
  DBB_Debug_SetBreakpoint(u" My Script ", u"s1", 1);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"my script", u"s1"), 1);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"MY SCRIPT", u" s1"), 1);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"my script", u"S1"), 0);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"my script", u"never"), 0);
  DBB_Debug_SetBreakpoint(u"my script", u"s1", 0);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u" My Script ", u"s1"), 0);
  // Empty names make keys like any other.
  DBB_Debug_SetBreakpoint(u"", u"n", 1);
  EXPECT_EQ(DBB_Debug_BreakpointKey(u"  ", u"n"), u"::n");
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u" ", u"n"), 1);
}

TEST_F(DebugStateTest, ThreeExtensionsPerTransaction) {
  EXPECT_EQ(DBB_Debug_ExtendLock(nullptr), 0);
  // A default run has no active transaction, so there is no lock to extend and the counter must
  // not move.
  DBB_DebugRun outside;
  EXPECT_EQ(DBB_Debug_ExtendLock(&outside), 0);
  EXPECT_EQ(outside.extensions, 0);

  DBB_DebugRun run;
  run.transactionActive = 1;
  run.lockDeadline = 5000;
  run.lockWarning = 1;
  const int expected[] = {1, 1, 1, 0};
  // The flag is set by the third extension, which still succeeds, and not by the refused fourth.
  const int64_t exhaustedAfter[] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DBB_Debug_ExtendLock(&run), expected[i]) << i;
    EXPECT_EQ(run.extensionsExhausted, exhaustedAfter[i]) << i;
    EXPECT_EQ(run.lockWarning, 0);
  }
  EXPECT_EQ(run.extensions, 3);
  // Three extensions move the deadline from 5000 to 185000; the refused fourth adds nothing.
  EXPECT_EQ(run.lockDeadline, 5000 + 180000);
}

TEST_F(DebugStateTest, LocalsComeFromTheRunsContext) {
  EXPECT_EQ(DBB_Debug_ReadLocals(nullptr), u"{}");
  DBB_DebugRun run;
  EXPECT_EQ(DBB_Debug_ReadLocals(&run), u"{}");

  DbbScriptHost host;
  DBBCallbackTable table{};
  DBB_FillCallbackTable(&table);
  run.context = DBB_CreateScriptContext(&host, &table);
  ASSERT_NE(run.context, nullptr);
  std::u16string result;
  ASSERT_EQ(DBB_EvalScript(run.context, "var $a = 5; var $$g = 1; var plain = 2; var $t = 'say \"hi\"';", &result),
            1);
  // Of the four variables just $a and $t are listed: a double $ marks a global, and plain has no $
  // at all. The quotes in $t are escaped because the result is JSON.
  EXPECT_EQ(Utf16ToUtf8(DBB_Debug_ReadLocals(&run)), R"({"$a":5,"$t":"say \"hi\""})");
  // The context was created with pointers to the local host and table, so it has to go before they
  // leave scope.
  DBB_DestroyScriptContext(run.context);
}

TEST_F(DebugStateTest, StatusTextsAndButtons) {
  DBB_DebugRun run;
  run.currentNode.assign(u"s2", 2);
  run.depth = 1;
  run.pauseCount = 3;
  // The first three buttons work only while paused, and the fourth, at index 3, also while the run
  // is moving.
  const struct {
    int64_t state;
    const char16_t* status;
    std::array<int, 5> buttons;  // with a transaction whose extensions are left
  } cases[] = {
      {kDebugStatePaused, u"Paused at node [s2] (Depth: 1, Pauses: 3)", {1, 1, 1, 1, 1}},
      {kDebugStateContinuing, u"Continuing execution...", {0, 0, 0, 1, 1}},
      {kDebugStateSteppingInto, u"Stepping into...", {0, 0, 0, 1, 1}},
      {kDebugStateSteppingOver, u"Stepping over...", {0, 0, 0, 1, 1}},
      {kDebugStateAborted, u"Execution aborted.", {0, 0, 0, 0, 1}},
      {0, u"", {0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    run.state = c.state;
    EXPECT_EQ(DBB_DebugStateStatus(run), c.status) << c.state;
    EXPECT_EQ(ScriptDebugger_ButtonStates(c.state, 1, 0), c.buttons) << c.state;
  }
  // The fifth button ignores the state: it needs an active transaction that still has extensions
  // left.
  EXPECT_EQ(ScriptDebugger_ButtonStates(kDebugStatePaused, 0, 0)[4], 0);
  EXPECT_EQ(ScriptDebugger_ButtonStates(kDebugStatePaused, 1, 1)[4], 0);
  // Each command maps to the state shown until the next pause or the end.
  EXPECT_EQ(DBB_DebugStateAfterCommand(kDebugStepInto), kDebugStateSteppingInto);
  EXPECT_EQ(DBB_DebugStateAfterCommand(kDebugStepOver), kDebugStateSteppingOver);
  EXPECT_EQ(DBB_DebugStateAfterCommand(kDebugContinue), kDebugStateContinuing);
  EXPECT_EQ(DBB_DebugStateAfterCommand(kDebugAbort), kDebugStateAborted);
}

}  // namespace
