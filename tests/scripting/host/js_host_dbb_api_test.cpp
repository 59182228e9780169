// The DB Builder script API over a fake DBBCallbackTable: typed values, status codes, stale
// contexts, nested scripts and the debugger's step hook.
#include <gtest/gtest.h>

#include <optional>

#include "scripting/host/js_host.h"
#include "tests/scripting/host/fake_hosts.h"

namespace {

// Runs scripts on the db, record, globals, form, app and dbb_debug objects over a fake host, to
// check how arguments reach the callbacks and how their answers turn into values or exceptions.
// SetUp makes the context and then stores it in host.context, which the fake runScript needs to
// evaluate nested scripts in that same context. Tables of cases go through RunApiCases; tests of
// nesting, time limits and debugger stops set the host's fields and call Eval themselves. A test
// keeps one context throughout, so its scripts see each other's globals.
class JsHostDbbApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = FakeDbbTable();
    context = JsHostCreateDbbContext(&host, &table);
    ASSERT_NE(context, nullptr);
    host.context = context;
  }
  void TearDown() override { JsHostDestroyContext(context); }
  void RunCases(const ApiCase* cases, size_t count) { RunApiCases(context, host, cases, count); }
  FakeHost host;
  DBBCallbackTable table{};
  JsHostContext* context = nullptr;
};

// Values cross the bridge as text with a type name. A whole number goes as integer, so 3.0 arrives
// as 3; 1e20 is whole too, but exceeds the int64 maximum of about 9.2e18 and goes as real. Null is
// sent as an empty string of type null, and true as 1.
TEST_F(JsHostDbbApiTest, TypedValuesOfGlobalsAndRecordSet) {
  // An empty expected call means the script's argument was refused before the host was asked. The
  // name is checked ahead of the value: with null and undefined, the error is about the name. A
  // value left out and an explicit undefined give different messages. For record.set, status 5 is
  // a success just like 1, while 0, -1 and -2 have their own errors.
  const ApiCase cases[] = {
      {"globals.set('n', 3.0)", std::nullopt, 1, "undefined", "globalsSet(n,3,integer)"},
      {"globals.set('n', -42)", std::nullopt, 1, "undefined", "globalsSet(n,-42,integer)"},
      {"globals.set('n', 0.1)", std::nullopt, 1, "undefined", "globalsSet(n,0.1,real)"},
      {"globals.set('n', 1 / 3)", std::nullopt, 1, "undefined", "globalsSet(n,0.33333333333333,real)"},
      {"globals.set('n', 1e20)", std::nullopt, 1, "undefined", "globalsSet(n,1e+20,real)"},
      {"globals.set('b', true)", std::nullopt, 1, "undefined", "globalsSet(b,1,bool)"},
      {"globals.set('z', null)", std::nullopt, 1, "undefined", "globalsSet(z,,null)"},
      {"globals.set('s', 'text')", std::nullopt, 1, "undefined", "globalsSet(s,text,text)"},
      {"globals.set(7, 'v')", std::nullopt, 1, "undefined", "globalsSet(7,v,text)"},
      {"globals.set('a', [1])", std::nullopt, 1, "TypeError: globals.set: plain objects and arrays cannot be stored in globals", ""},
      {"globals.set('a')", std::nullopt, 1, "TypeError: globals.set(name, value): name and value are required", ""},
      {"globals.set(null, undefined)", std::nullopt, 1, "TypeError: globals.set: variable name cannot be null or undefined", ""},
      {"globals.set('u', undefined)", std::nullopt, 1, "TypeError: globals.set: undefined cannot be stored in globals", ""},
      {"globals.set('f', () => 1)", std::nullopt, 1, "TypeError: globals.set: functions and symbols cannot be stored in globals", ""},
      {"globals.set('f', Symbol())", std::nullopt, 1, "TypeError: globals.set: functions and symbols cannot be stored in globals", ""},
      {"globals.set('x', NaN)", std::nullopt, 1, "TypeError: globals.set: NaN and Infinity cannot be stored in globals", ""},
      {"globals.set('x', 5n)", std::nullopt, 1, "TypeError: globals.set: unsupported value type", ""},
      {"globals.set('s', 'v')", std::nullopt, 0, "InternalError: globals.set failed to store variable", "globalsSet(s,v,text)"},
      {"record.set('f', [1])", std::nullopt, 1, "TypeError: record.set: unsupported value type", ""},
      {"record.set('f')", std::nullopt, 1, "TypeError: record.set(fieldName, value): field name and value are required", ""},
      {"record.set('f', -Infinity)", std::nullopt, 1, "TypeError: record.set: NaN and Infinity cannot be stored in fields", ""},
      {"record.set('f', 12)", std::nullopt, 5, "undefined", "recordSet(f,12,integer)"},
      {"record.set('f', 12)", std::nullopt, 0, "TypeError: Validation failed for field value", "recordSet(f,12,integer)"},
      {"record.set('f', 12)", std::nullopt, -1, "ReferenceError: Field not found on record", "recordSet(f,12,integer)"},
      {"record.set('f', 12)", std::nullopt, -2,
       "InternalError: Stale record context: the form or record is no longer active", "recordSet(f,12,integer)"},
  };
  // The count by sizeof is right because cases is a true array in this scope; it would be wrong
  // for a pointer.
  RunCases(cases, sizeof cases / sizeof cases[0]);
}

// Status codes are not treated alike. The db calls for moving and editing hand theirs to the
// script, so deleteRecord returns -5, whereas db.export throws on 0 and the record and form calls
// turn failures into exceptions. form.close gives true even for 0.
TEST_F(JsHostDbbApiTest, MembersAndTheirAnswers) {
  // Left-out arguments get defaults, such as first and 0 for goToRecord. Flags go by truthiness,
  // so 'yes' is sent as 1, and the sort direction -1.7 is cut to -1. For db.find a string passes
  // unchanged, an array becomes JSON, and a BigInt, which JSON cannot hold, becomes [].
  // globals.get parses its answer: stringifying the text itself would have added quotes and
  // escapes. Two marker strings from the host become exceptions in record.get.
  const ApiCase cases[] = {
      {"db.goToRecord()", std::nullopt, 4, "4", "goToRecord(first,0)"},
      {"db.goToRecord('by_id', 17)", std::nullopt, 1, "1", "goToRecord(by_id,17)"},
      {"db.newRecord()", std::nullopt, 1, "1", "newRecord(0)"},
      {"db.newChildRecord('yes')", std::nullopt, 1, "1", "newChildRecord(1)"},
      {"db.deleteRecord(true)", std::nullopt, -5, "-5", "deleteRecord(1)"},
      {"db.setField('a')", std::nullopt, 1, "TypeError: setField requires 2 arguments: fieldName, value", ""},
      {"db.setField('a', 5)", std::nullopt, 1, "1", "setField(a,5)"},
      {"db.clearField()", std::nullopt, 1, "TypeError: clearField requires fieldName", ""},
      {"db.find()", std::nullopt, 1, "1", "find(,[])"},
      {"db.find('x', 'raw')", std::nullopt, 1, "1", "find(x,raw)"},
      {"db.find('x', [{ a: 1 }])", std::nullopt, 1, "1", R"(find(x,[{"a":1}]))"},
      {"db.find('x', 10n)", std::nullopt, 1, "1", "find(x,[])"},
      {"db.sort('name', -1.7)", std::nullopt, 1, "1", "sort(name,-1)"},
      {"db.goToLayout()", std::nullopt, 1, "1", "goToLayout()"},
      {"db.export()", std::nullopt, 0, "InternalError: Export failed", "export(csv,)"},
      {"db.export('json', '/tmp/x.json')", std::nullopt, 2, "2", "export(json,/tmp/x.json)"},
      {"app.showMessage('m')", std::nullopt, 0, "undefined", "showMessage(Message,m)"},
      {"app.confirm('m', 'T')", std::nullopt, 1, "true", "confirm(T,m)"},
      {"globals.get()", std::nullopt, 0, "TypeError: globals.get(name): name is required", ""},
      {"globals.get('g')", std::nullopt, 0, "null", "globalsGet(g)"},
      {"JSON.stringify(globals.get('g'))", R"({"v":[1]})", 0, R"({"v":[1]})", "globalsGet(g)"},
      {"globals.has(undefined)", std::nullopt, 0, "TypeError: globals.has(name): name is required", ""},
      {"globals.has('g')", std::nullopt, 1, "true", "globalsHas(g)"},
      {"record.get(null)", std::nullopt, 0, "TypeError: record.get(fieldName): field name is required", ""},
      {"record.get('missing')", "__FIELD_NOT_FOUND__", 0, "ReferenceError: Field not found on record", "recordGet(missing)"},
      {"record.get('f')", "__STALE_CONTEXT__", 0, "InternalError: Stale record context: the form or record is no longer active",
       "recordGet(f)"},
      {"record.get('f')", "12.5", 0, "12.5", "recordGet(f)"},
      {"record.get('f')", std::nullopt, 0, "null", "recordGet(f)"},
      {"record.isDirty()", std::nullopt, 1, "true", "recordIsDirty()"},
      {"record.isDirty()", std::nullopt, -2, "InternalError: Stale record context: the form or record is no longer active",
       "recordIsDirty()"},
      {"record.commit()", std::nullopt, -3, "InternalError: Cannot commit record: a record commit is already in progress",
       "recordCommit()"},
      {"record.commit()", std::nullopt, 0, "InternalError: Record commit failed", "recordCommit()"},
      {"record.revert()", std::nullopt, 1, "true", "recordRevert()"},
      {"record.revert()", std::nullopt, -1, "InternalError: Record revert failed", "recordRevert()"},
      {"form.getName()", std::nullopt, 0, "InternalError: Stale form context: form is no longer active", "formGetName()"},
      {"form.getName()", "__STALE_CONTEXT__", 0, "InternalError: Stale form context: form is no longer active", "formGetName()"},
      {"form.getName()", "Invoices", 0, "Invoices", "formGetName()"},
      {"form.refresh()", std::nullopt, -2, "InternalError: Stale form context: form is no longer active", "formRefresh()"},
      {"form.setFocus()", std::nullopt, 1, "TypeError: form.setFocus(fieldName): field name is required", ""},
      {"form.setFocus('f')", std::nullopt, -1, "ReferenceError: Field not found on form", "formSetFocus(f)"},
      {"form.setFocus('f')", std::nullopt, 1, "true", "formSetFocus(f)"},
      {"form.close()", std::nullopt, 0, "true", "formClose()"},
      {"db.getLastError()", "Invalid integer value", 0, "Invalid integer value", "lastError()"},
      {"typeof db.getLastError()", std::nullopt, 0, "string", "lastError()"},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
  // ApiCase has no field for number, so the record id is tested outside the table. As an id, -2
  // means a stale context.
  host.number = -2;
  EXPECT_EQ(Eval(context, "record.getId()"), "InternalError: Stale record context: the form or record is no longer active");
  // This is 2 to the power 53 plus 2, which a double holds exactly. Plus 1 would not do: as a
  // double it rounds back to 2 to the power 53, and the comparison would be false.
  host.number = 9007199254740994LL;
  EXPECT_EQ(Eval(context, "record.getId() > 2 ** 53"), "true");
}

TEST_F(JsHostDbbApiTest, EmptySlotsThrowUnbound) {
  // With a zeroed table all slots are null, and the calls listed below must throw instead of
  // calling through them.
  DBBCallbackTable empty = {};
  JsHostContext* bare = JsHostCreateDbbContext(&host, &empty);
  ASSERT_NE(bare, nullptr);
  for (const char* script : {"db.showAll()", "db.runScript('x')", "db.getLastError()", "globals.set('a', 1)", "record.get('f')", "form.close()",
                             "app.confirm()"})
    EXPECT_EQ(Eval(bare, script), "InternalError: Unbound host") << script;
  // The debugger hook is the exception: without a host slot it answers 0, so a script with step
  // calls still runs.
  EXPECT_EQ(Eval(bare, "dbb_debug.step('here')"), "0");
  // TearDown destroys just the fixture's own context, so a test that makes another one must
  // release it.
  JsHostDestroyContext(bare);
}

TEST_F(JsHostDbbApiTest, RunScriptResultsAndErrors) {
  // The value of a nested script does not reach the caller. 'ok' evaluates to 2, yet db.runScript
  // gives 1, the host's success code. The status of 0 in the cases plays no part, since this slot
  // does not read it.
  host.scripts = {{"ok", "1 + 1"}, {"bad", "throw new Error('inner')"}};
  const ApiCase cases[] = {
      {"db.runScript('ok')", std::nullopt, 0, "1", "runScript(ok)"},
      {"db.runScript('nope')", std::nullopt, 0, "ReferenceError: Script not found: 'nope'", "runScript(nope)"},
  };
  RunCases(cases, sizeof cases / sizeof cases[0]);
  // Host answers without a pending exception: the fixed errors.
  DBBCallbackTable t = table;
  // Answers a code without evaluating anything, so no exception is waiting in the context and the
  // bridge has to make its own: -3 for c, -2 for k and -4 for other names.
  t.runScript = [](void*, const char* name) { return std::string(name) == "c" ? -3 : std::string(name) == "k" ? -2 : -4; };
  JsHostContext* fixed = JsHostCreateDbbContext(&host, &t);
  EXPECT_EQ(Eval(fixed, "db.runScript('c')"), "SyntaxError: Script compilation error in 'c'");
  EXPECT_EQ(Eval(fixed, "db.runScript('k')"), "TypeError: Unsupported script kind for 'k' (only 'action_tree' supported)");
  EXPECT_EQ(Eval(fixed, "db.runScript('x')"), "InternalError: Script execution error in 'x'");
  // Released before t, the local table it was created with, goes out of scope.
  JsHostDestroyContext(fixed);
}

TEST_F(JsHostDbbApiTest, NestedExceptionReachesTheOuterScriptUnchanged) {
  // The error is also kept as a global, which the outer script can see because both run in one
  // context. The === below is therefore true only if the very same object arrives, not a copy with
  // equal text.
  host.scripts = {{"inner", "globalThis.thrown = new RangeError('deep'); throw thrown;"}};
  EXPECT_EQ(Eval(context, "try { db.runScript('inner'); 'no' } catch (e) { (e === thrown) + ' ' + e }"),
            "true RangeError: deep");
  // The nested evaluation reports the error text to the host and still leaves the exception for
  // the outer script.
  EXPECT_EQ(host.lastNestedResult, "RangeError: deep");
  int code = 0;
  // Without a catch the nested error becomes the outer script's own result, with code 1.
  EXPECT_EQ(Eval(context, "db.runScript('inner')", &code), "RangeError: deep");
  EXPECT_EQ(code, 1);
}

TEST_F(JsHostDbbApiTest, SelfRecursiveRunScriptStopsAtTheDepthLimit) {
  // The count goes up before the next call, so it shows how many nested bodies began. The ninth
  // sets it to 9 and its own runScript is refused; a tenth body never starts. The RangeError then
  // passes up through all the levels with its text unchanged.
  host.scripts = {{"self", "var depth = (globalThis.depth || 0) + 1; globalThis.depth = depth; db.runScript('self')"}};
  EXPECT_EQ(Eval(context, "db.runScript('self')"), "RangeError: Maximum script recursion depth exceeded (10) in 'self'");
  EXPECT_EQ(Eval(context, "depth"), "9");  // the outermost script plus nine nested ones
}

TEST_F(JsHostDbbApiTest, AStoppedNestedScriptStopsTheOuterOne) {
  host.scripts = {{"spin", "for (;;) {}"}};
  // The limit is set on the context that both scripts share, so the endless nested loop uses up
  // the time of the outer script as well.
  JsHostSetTimeLimit(context, 50);
  int code = 0;
  // The value of after tells how far the script came: 0 means the call was cut off, 1 that the
  // catch ran, and 2 that the script went on after it.
  EXPECT_EQ(Eval(context, "var after = 0; try { db.runScript('spin'); } catch (e) { after = 1; } after = 2;", &code),
            "InternalError: interrupted");
  EXPECT_EQ(code, 1);
  // Lifts the limit before the context is used again. A stop by time does not finish the context:
  // the next script runs and reads 0, so neither the catch nor the last statement was reached.
  JsHostSetTimeLimit(context, 0);
  EXPECT_EQ(Eval(context, "after"), "0");
}

TEST_F(JsHostDbbApiTest, DebuggerStopEndsTheScriptEvenWhenCaught) {
  // A positive answer from the debugger is handed to the script as the value of step; -1 below
  // asks for a stop.
  host.status = 3;
  EXPECT_EQ(Eval(context, "dbb_debug.step('line 1')"), "3");
  host.status = -1;
  int code = 0;
  // The loop after the catch has no exit of its own. If the script could swallow the stop, it
  // would spin here for ever, so getting a result at all shows that the stop outlasts the catch.
  EXPECT_EQ(Eval(context, "var caught = ''; try { dbb_debug.step('line 2'); } catch (e) { caught = String(e); }"
                          "for (;;) {}",
                &code),
            "InternalError: interrupted");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(JsHostAbortRequested(context), 1);
  // Unlike the time limit, a debugger stop stays on the context: even a script as small as 1 is
  // refused from now on.
  EXPECT_EQ(Eval(context, "1", &code), "InternalError: interrupted");  // aborted for good
  EXPECT_EQ(code, 1);
}

}  // namespace
