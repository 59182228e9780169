// The script debugger window on the offscreen platform: its size rule, opening and raising, a
// pause driven with simulated keys and clicks, the watchdog line on a fixed clock, breakpoint
// marks, the variable lists and the close box outside a pause.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"
#include "dbbuilder/reports/scripts/script_storage.h"
#include "dbbuilder/reports/ui/debugger/script_debugger_window.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "scripting/host/js_host.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

using namespace Dbb;
using DbbTest::U8;

namespace {

// Drives the script debugger window through simulated input and checks what it shows and returns.
// A pause waits for a command, so each test first queues a key, click or close request and then
// calls ScriptDebuggerPause, which takes it from the queue. The fixture saves a script named Demo
// and fills a run that stands at node s2; the pause reads both. Debugger state, breakpoints,
// global variables and the tick source are process-wide, so they are reset before and after each
// test. The clock stands still, which makes the watchdog's remaining seconds exact.
std::atomic<uint64_t> g_now{100000};
// Holds the status text last seen from inside a wait. By the time ScriptDebuggerPause returns, the
// line already shows the outcome, such as "Continuing execution...".
std::u16string g_statusDuringPause;
// The watchdog reads the clock inside the wait, so the clock also sees the status line there.
uint64_t FixedTick() {
  // Ticks may be asked for before the window exists or after it has closed, so the gadget is
  // checked before its text is read.
  const Dbb::ScriptDebuggerUI& d = Dbb::G_ScriptDebugger();
  if (d.statusLine >= 0 && Ui::IsGadget(int(d.statusLine))) g_statusDuringPause = Ui::GetGadgetText(int(d.statusLine));
  return g_now.load();
}

// Four objects and one bare number. The repeated id s2 gives two rows for one node, and the 7
// tests that an element which is not an object gets no row.
constexpr char16_t kBody[] =
    uR"([{"id":"s1","type":"set_variable","name":"$a","value":"1"},)"
    uR"({"id":"s2","type":"show_message","message":"hi"},)"
    uR"({"id":"s2","type":"show_message","message":"again"}, 7,)"
    uR"({"id":"s3","type":"comment"}])";

// Owns the database and the run that the pauses work on. The run is a plain member, so changes
// made by one pause, such as used extensions, carry over to the next pause in the same test but
// not to another test.
class ScriptDebuggerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScriptDebugger();
    DBB_Debug_ClearAllBreakpoints();
    ResetGlobalVars();
    // Installed before any window opens, so that every deadline in the tests is measured against
    // g_now and not against real time.
    JsHostSetTickSource(FixedTick);
    DbbScriptRecord record;
    record.script_name = u"Demo";
    record.body = kBody;
    std::u16string error;
    // The pause can list the steps only if the script is stored under the same name that the run
    // carries.
    ASSERT_EQ(DBB_SaveScript(file.db, &record, &error), 1) << U8(error);
    run.database = file.db;
    run.scriptName.assign(u"Demo", 4);
    run.currentNode.assign(u"s2", 2);
    run.depth = 1;
    run.pauseCount = 3;
  }
  void TearDown() override {
    ResetScriptDebugger();
    DBB_Debug_ClearAllBreakpoints();
    ResetGlobalVars();
    // Puts the default tick source back, since FixedTick would otherwise stay in use for later
    // tests in this process.
    JsHostSetTickSource(nullptr);
    g_statusDuringPause.clear();
  }
  static int Window() { return int(G_ScriptDebugger().window); }
  static std::u16string Text(int64_t gadget) { return Ui::GetGadgetText(int(gadget)); }
  static std::u16string Cell(int64_t list, int64_t row, int column) {
    return Ui::VirtualListCellText(int(list), row, column);
  }
  // Sends the key to the debugger window itself, with -1 in place of a gadget. The key waits in
  // the queue until the next pause or idle loop handles it.
  static void Press(int fullKey) {
    Ui::SimulateKey(Window(), -1, fullKey);
  }
  DbbTest::TestDb file{""};
  DBB_DebugRun run;
};

TEST_F(ScriptDebuggerWindowTest, SizeFollowsTheWorkArea) {
  // Each dimension has a ceiling and a floor. A work width of 700 gives 680, a margin of 20; 600
  // would give 580 but is raised to 640, even though that is wider than the work area. A height of
  // 400 likewise ends at 420.
  const struct {
    int workW, workH, w, h;
  } cases[] = {{1280, 720, 780, 520}, {700, 720, 680, 520}, {600, 720, 640, 520}, {1280, 400, 780, 420}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ScriptDebuggerWindowSize(c.workW, c.workH, &w, &h);
    EXPECT_EQ(w, c.w) << c.workW;
    EXPECT_EQ(h, c.h) << c.workH;
  }
}

TEST_F(ScriptDebuggerWindowTest, OpensOnceAndKeepsItsTitle) {
  const int64_t window = OpenScriptDebugger(0, u"First");
  ASSERT_GT(window, 0);
  EXPECT_EQ(U8(Ui::GetWindowTitle(int(window))), "Script Debugger - First");
  // A second call returns the same window and ignores the new name, so callers may open without
  // first asking whether it is open.
  EXPECT_EQ(OpenScriptDebugger(0, u"Second"), window);
  EXPECT_EQ(U8(Ui::GetWindowTitle(int(window))), "Script Debugger - First");
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  EXPECT_EQ(U8(Text(d.statusLine)), "Debugger Ready");
  EXPECT_EQ(U8(Text(d.modeLabel)), "Autocommit Mode (No write lock held)");
  // Outside a pause there is no run to act on, so all command buttons start disabled.
  for (int64_t button : {d.stepInto, d.stepOver, d.continueButton, d.abort, d.extend})
    EXPECT_FALSE(Ui::IsGadgetEnabled(int(button)));
  EXPECT_GE(Ui::WindowWidth(int(window)), 620);
}

TEST_F(ScriptDebuggerWindowTest, APauseShowsTheRunAndReturnsTheChosenCommand) {
  ASSERT_GT(OpenScriptDebugger(0, u""), 0);
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  // Must come before the call below: with nothing queued, the pause would go on waiting for a
  // command.
  Press(Ui::VK_F1 + 7);  // F8
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugStepInto);
  EXPECT_EQ(run.state, kDebugStateSteppingInto);
  EXPECT_EQ(U8(Text(d.statusLine)), "Stepping into...");
  // The window was opened with an empty name; the title now comes from the run's script name.
  EXPECT_EQ(U8(Ui::GetWindowTitle(Window())), "Script Debugger - Demo");
  // The non-object element is skipped; both steps with the id carry the arrow, the later is selected.
  ASSERT_EQ(d.steps.size(), 4u);
  EXPECT_EQ(U8(Cell(d.stepList, 0, 2)), " ");
  EXPECT_EQ(U8(Cell(d.stepList, 1, 2)), "-->");
  EXPECT_EQ(U8(Cell(d.stepList, 2, 2)), "-->");
  // Column 1 numbers the rows from 1, and the skipped element leaves no gap: the step after the 7
  // is number 4, not 5.
  EXPECT_EQ(U8(Cell(d.stepList, 3, 1)), "4");
  EXPECT_EQ(Ui::GetGadgetState(int(d.stepList)), 2);
  EXPECT_EQ(U8(Text(d.modeLabel)), "Autocommit Mode (Safe to pause indefinitely)");

  // Shift changes the meaning of both keys: F8 steps into and Shift+F8 steps over, while F5
  // continues and Shift+F5 aborts.
  Press(Ui::KeyShift | (Ui::VK_F1 + 7));
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugStepOver);
  Press(Ui::VK_F1 + 4);
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugContinue);
  EXPECT_EQ(U8(Text(d.statusLine)), "Continuing execution...");
  // After Continue the script is running again, so stepping is off but Abort stays available.
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(d.abort)));
  EXPECT_FALSE(Ui::IsGadgetEnabled(int(d.stepInto)));
  Press(Ui::KeyShift | (Ui::VK_F1 + 4));
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugAbort);
  EXPECT_EQ(U8(Text(d.statusLine)), "Execution aborted.");
  // A close request during a pause aborts and leaves the window open.
  Ui::SimulateCloseRequest(Window());
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugAbort);
  EXPECT_TRUE(ScriptDebuggerIsOpen());
  // Without a run the answer is Continue, and it comes at once: no input is queued here to end a
  // wait.
  EXPECT_EQ(ScriptDebuggerPause(nullptr), kDebugContinue);
}

TEST_F(ScriptDebuggerWindowTest, TheLockWatchdogOnAFixedClock) {
  run.transactionActive = 1;
  // Whole seconds are cut off, not rounded: 14999 ms left shows as 14s.
  run.lockDeadline = int64_t(g_now.load()) + 14999;
  ASSERT_GT(OpenScriptDebugger(0, u""), 0);
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  Press(Ui::VK_F1 + 4);
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugContinue);
  // Read from the copy taken by FixedTick, as the live status line has moved on by now.
  EXPECT_EQ(U8(g_statusDuringPause), "Paused at node [s2] (Depth: 1, Pauses: 3)");
  EXPECT_EQ(U8(Text(d.modeLabel)), "[TRANSACTION ACTIVE: SQLITE WRITE LOCK HELD]");
  EXPECT_EQ(U8(Text(d.countdownLabel)), "Lock Watchdog: 14s remaining (Ext: 0/3)  [WARNING: EXTEND LOCK!]");
  EXPECT_TRUE(Ui::IsGadgetEnabled(int(d.extend)));

  // Each round queues a click on Extend and then F5, so one pause handles the extension first and
  // then ends. Three rounds add 60000 ms each: 14999 + 180000 = 194999, shown as 194s and without
  // the warning.
  for (int i = 0; i < 3; ++i) {
    Ui::SimulateMouse(int(d.extend), Ui::Mouse_Click, 5, 5);
    Press(Ui::VK_F1 + 4);
    EXPECT_EQ(ScriptDebuggerPause(&run), kDebugContinue);
  }
  EXPECT_EQ(run.extensions, 3);
  EXPECT_EQ(U8(Text(d.countdownLabel)), "Lock Watchdog: 194s remaining (Ext: 3/3)");
  // The third extension is the last one allowed, so the button goes off although the lock is still
  // held.
  EXPECT_FALSE(Ui::IsGadgetEnabled(int(d.extend)));

  // A deadline equal to the current tick already counts as expired. No key is queued, so it is the
  // watchdog alone that ends this pause with Abort.
  run.lockDeadline = int64_t(g_now.load());
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugAbort);
  EXPECT_EQ(run.watchdogExpired, 1);
  EXPECT_EQ(run.state, kDebugStateAborted);
  EXPECT_EQ(U8(Text(d.statusLine)), "Execution aborted.");
  // With 500 ms left the label reads 0s, yet the lock has not expired, so the pause still waits
  // for the key.
  run.lockDeadline = int64_t(g_now.load()) + 500;
  run.lockWarning = 0;
  Press(Ui::VK_F1 + 4);
  ScriptDebuggerPause(&run);
  EXPECT_EQ(U8(Text(d.countdownLabel)), "Lock Watchdog: 0s remaining (Ext: 3/3)  [WARNING: EXTEND LOCK!]");
}

TEST_F(ScriptDebuggerWindowTest, DoubleClicksToggleTheSelectedStepsBreakpoint) {
  ASSERT_GT(OpenScriptDebugger(0, u""), 0);
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  // The first pause fills the step list; without it there would be no row to select and toggle.
  Press(Ui::VK_F1 + 4);
  ScriptDebuggerPause(&run);
  // The pause selects the current node's later row; a double-click toggles the selected row.
  Ui::SetGadgetState(int(d.stepList), 0);
  ScriptDebugger_ToggleBreakpoint(&run);
  EXPECT_EQ(U8(Cell(d.stepList, 0, 0)), "[\u25CF]");
  // The lookup ignores letter case and surrounding spaces in the script name: " demo " finds the
  // breakpoint set for Demo.
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u" demo ", u"s1"), 1);
  // Selects row 0 again so that the second toggle hits the same step whatever the first one left
  // selected.
  Ui::SetGadgetState(int(d.stepList), 0);
  ScriptDebugger_ToggleBreakpoint(&run);
  EXPECT_EQ(U8(Cell(d.stepList, 0, 0)), " ");
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"demo", u"s1"), 0);
  // A double-click during a pause acts on the row the pause selected (the later s2); both rows
  // of s2 share one key.
  Ui::SimulateMouse(int(d.stepList), Ui::Mouse_DoubleClick, 40, 40);
  Press(Ui::VK_F1 + 4);
  EXPECT_EQ(ScriptDebuggerPause(&run), kDebugContinue);
  EXPECT_EQ(DBB_Debug_IsBreakpoint(u"Demo", u"s2"), 1);
  EXPECT_EQ(U8(Cell(d.stepList, 1, 0)), "[\u25CF]");
  EXPECT_EQ(U8(Cell(d.stepList, 2, 0)), "[\u25CF]");
}

TEST_F(ScriptDebuggerWindowTest, VariableListsShowLocalsAndGlobals) {
  DbbScriptHost host;
  DBBCallbackTable table{};
  DBB_FillCallbackTable(&table);
  run.context = DBB_CreateScriptContext(&host, &table);
  ASSERT_NE(run.context, nullptr);
  std::u16string result;
  // These variables cover a string with inner quotes, an integer, a fraction and a boolean, each
  // of which has its own display form below.
  ASSERT_EQ(DBB_EvalScript(run.context, R"(var $q = 'say "hi"'; var $n = 5; var $r = 0.25; var $b = true;)", &result),
            1);
  ASSERT_EQ(SetGlobalVar(u"total", u"12", u"integer", 0), 1);
  ASSERT_EQ(SetGlobalVarNull(u"empty", u"text", 0), 1);
  ASSERT_GT(OpenScriptDebugger(0, u""), 0);
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  Press(Ui::VK_F1 + 4);
  ScriptDebuggerPause(&run);
  // The rows are read only after the context is gone, so they must hold their own text. The run's
  // context pointer is stale from here on and must not be used for another pause.
  DBB_DestroyScriptContext(run.context);
  std::map<std::string, std::string> locals;
  for (const auto& row : d.localRows) locals[U8(row[0])] = U8(row[1]);
  // Strings are wrapped in quotes but inner quotes are not escaped, so this is display text and
  // not valid JSON.
  EXPECT_EQ(locals["$q"], "\"say \"hi\"\"");
  EXPECT_EQ(locals["$n"], "5");
  EXPECT_EQ(locals["$r"], "0.25");
  EXPECT_EQ(locals["$b"], "1");
  std::map<std::string, std::string> globals;
  // The key joins name and type, so one lookup checks both columns along with the value.
  for (const auto& row : d.globalRows) globals[U8(row[0]) + " " + U8(row[1])] = U8(row[2]);
  EXPECT_EQ(globals["$$total integer"], "12");
  EXPECT_EQ(globals["$$empty text"], "<NULL>");
  EXPECT_EQ(U8(ScriptDebuggerValueText("[1, {\"a\": null}]")), "[1,{\"a\":null}]");
  EXPECT_EQ(U8(ScriptDebuggerValueText("null")), "null");
  // Fractions are rounded for display, which hides a stray digit in the 13th decimal place.
  EXPECT_EQ(U8(ScriptDebuggerValueText("1.5000000000001")), "1.5");
}

TEST_F(ScriptDebuggerWindowTest, TheCloseBoxClosesItOutsideAPause) {
  const int owner = Ui::OpenWindow(Ui::Any, 0, 0, 300, 200, u"Owner", 0);
  ASSERT_GE(owner, 0);
  ASSERT_GT(OpenScriptDebugger(owner, u"Demo"), 0);
  const ScriptDebuggerUI& d = G_ScriptDebugger();
  EXPECT_EQ(d.parent, owner);
  Ui::SimulateCloseRequest(Window());
  // Outside a pause it is the idle loop that handles the queued close request; it returns once the
  // window is closed.
  ScriptDebuggerIdleLoop();
  EXPECT_FALSE(ScriptDebuggerIsOpen());
  EXPECT_TRUE(Ui::IsWindowEnabled(owner));
  // The next opening builds the window again, keeping the remembered name.
  ASSERT_GT(OpenScriptDebugger(owner, u""), 0);
  EXPECT_EQ(U8(Ui::GetWindowTitle(Window())), "Script Debugger - Demo");
  // The reference d still works after the reopening because it names the shared state, which now
  // holds the new gadget numbers.
  EXPECT_TRUE(Ui::IsGadget(int(d.stepList)));
  Ui::CloseWindow(owner);
}

// A shutdown signal (any other window's custom event) while the debugger window is open is kept
// and posted again when it closes: the first SIGTERM is acted on, not lost.
TEST_F(ScriptDebuggerWindowTest, AnotherWindowsEventWaitsForTheWindowToClose) {
  constexpr int kSignal = Ui::Ev_FirstCustom + 4243;
  const int owner = Ui::OpenWindow(Ui::Any, 0, 0, 300, 200, u"Owner", 0);
  ASSERT_GE(owner, 0);
  ASSERT_GT(OpenScriptDebugger(owner, u"Demo"), 0);
  // Posted ahead of the close request, so the idle loop meets the foreign event while its window
  // is still open and has to hold it back.
  Ui::PostEvent(kSignal, owner, 0, 0);
  Ui::SimulateCloseRequest(Window());
  ScriptDebuggerIdleLoop();
  EXPECT_FALSE(ScriptDebuggerIsOpen());
  // Drains the queue to its end, since other events may come before or after the one that was
  // posted again.
  bool seen = false;
  while (Ui::WaitWindowEvent(0) != Ui::Ev_None) seen = seen || Ui::CurrentEvent().kind == kSignal;
  EXPECT_TRUE(seen);
  Ui::CloseWindow(owner);
}

}  // namespace
