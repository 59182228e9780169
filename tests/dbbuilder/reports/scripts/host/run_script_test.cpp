// db.runScript over stored scripts of a real database: lookups, kinds, compile faults, nesting,
// the exit step and exceptions passing to the caller.
#include <gtest/gtest.h>

#include "dbbuilder/reports/scripts/script_storage.h"
#include "tests/dbbuilder/reports/scripts/host/host_run_fixture.h"

using namespace HostRunTest;

namespace {

// Stored scripts go into the same database that the test's script bodies run against, so
// db.runScript finds them by name. Save skips compiling: a tree that cannot compile is stored all
// the same and fails only when it is called.
class RunScriptTest : public HostRunFixture {
 protected:
  void Save(const std::string& name, const std::string& body, const std::string& kind = "action_tree") {
    DbbScriptRecord r;
    r.script_name = U16(name);
    r.kind = U16(kind);
    r.body = U16(body);
    std::u16string error;
    ASSERT_EQ(DBB_SaveScript(file->db, &r, &error), 1) << U8(error);
  }
};

TEST_F(RunScriptTest, TheBridgesErrorsForEachAnswer) {
  Save("Mark", R"([{"type":"set_field","field":"name","value":"marked"}])");
  Save("Plain", "globals.set('out', 'ran');", "js");
  Save("Broken", R"([{"type":"end_if"}])");
  struct Case {
    std::string call, out;
  };
  // The stored name is 'Mark', so the first case shows that case matters in the lookup. 'Broken'
  // holds an end_if with no if before it. String() turns the return value into text, so the number
  // 1 compares as "1".
  const Case cases[] = {
      {"db.runScript('mark')", "ReferenceError: Script not found: 'mark'"},
      {"db.runScript('')", "ReferenceError: Script not found: ''"},
      {"db.runScript('Plain')", "TypeError: Unsupported script kind for 'Plain' (only 'action_tree' supported)"},
      {"db.runScript('Broken')", "SyntaxError: Script compilation error in 'Broken'"},
      {"db.runScript('Mark')", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Out("globals.set('out', String(" + c.call + "));"), c.out) << c.call;
  EXPECT_EQ(U8(view.ts->DbbTableSource_CellValue(0, 1)), "marked");
}

TEST_F(RunScriptTest, TheExitStepReturnsToTheCaller) {
  // The exit step ends the called script only: 'inner' stays 'a' because the third step never
  // runs, while the caller keeps its local variable and goes on.
  Save("Early", R"([{"type":"run_javascript","code":"globals.set('inner', 'a');"},{"type":"exit_script"},)"
                R"({"type":"run_javascript","code":"globals.set('inner', 'b');"}])");
  EXPECT_EQ(Out("var local = 'caller'; db.runScript('Early'); globals.set('out', local + ' went on');"),
            "caller went on");
  GlobalVar g;
  ASSERT_TRUE(GetGlobalVar(u"inner", &g));
  EXPECT_EQ(U8(g.textValue), "a");
}

TEST_F(RunScriptTest, ACalledScriptsExceptionReachesTheCaller) {
  Save("Boom", R"([{"type":"run_javascript","code":"throw new RangeError('boom inside');"}])");
  EXPECT_EQ(Out("db.runScript('Boom'); globals.set('out', 'not reached');"), "RangeError: boom inside");
  // Uncaught, it fails the run with the called script's text.
  EXPECT_EQ(Run("db.runScript('Boom');"), 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "Script Error: RangeError: boom inside");
}

TEST_F(RunScriptTest, RecursionStopsAtTheDepthLimit) {
  // The count goes up before the nested call, so it tells how many bodies of 'Again' ran. A final
  // 9 means the next call was refused before its first step.
  Save("Again", R"([{"type":"run_javascript","code":"globals.set('depth', (globals.get('depth') || 0) + 1);"},)"
                R"({"type":"run_script","script":"Again"}])");
  EXPECT_EQ(Out("db.runScript('Again');"), "RangeError: Maximum script recursion depth exceeded (10) in 'Again'");
  GlobalVar g;
  ASSERT_TRUE(GetGlobalVar(u"depth", &g));
  EXPECT_EQ(g.intValue, 9);
}

TEST_F(RunScriptTest, GetLastErrorAfterARefusedSetField) {
  // The refused value does not end the script. The step after it copies the error text into $why,
  // and the last step hands that to the test through 'out'.
  Save("Refused", R"([{"type":"set_field","field":"qty","value":"abc"},{"type":"last_error","target":"why"},)"
                  R"({"type":"run_javascript","code":"globals.set('out', $why);"}])");
  EXPECT_EQ(Out("db.runScript('Refused');"), "Invalid integer value 'abc' for column 'qty'.");
  EXPECT_EQ(view.ts->DbbTableSource_IsRowDirty(0), 0);  // nothing staged
}

}  // namespace
