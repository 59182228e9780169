// The script host over the real bridge: runs of form and list-layout scripts against a recording
// form table and a real database, the boxes they show, the clock (through the bridge's tick
// source), the layout guard, the app/form/globals/debug callbacks and the trust question.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"
#include "dbbuilder/data/script_trust.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

constexpr int64_t kWindow = 77;

struct FakeForm {
  int64_t row = 0;
  int64_t window = kWindow;
  bool windowOpen = true;
  std::u16string layout = u"Main Layout";
  DbbTableSource* ts = nullptr;
  std::vector<std::string> calls;
};

struct Box {
  std::string kind, title, text;
};

std::atomic<uint64_t> g_now{1000};
std::atomic<uint64_t> g_step{0};
uint64_t FakeTick() { return g_now += g_step.load(); }
std::atomic<bool> g_esc{false};

class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::make_unique<TestDb>("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, age INTEGER);"
                                    "INSERT INTO people VALUES (5, 'Ann', 30);");
    form.ts = DbbTableSource_New(file->db, u"people");
    ASSERT_NE(form.ts, nullptr);
    G_DbbFormScript.formCurrentRow = [](void* f) { return static_cast<FakeForm*>(f)->row; };
    G_DbbFormScript.formTableSource = [](void* f) { return static_cast<FakeForm*>(f)->ts; };
    G_DbbFormScript.formWindow = [](void* f) { return static_cast<FakeForm*>(f)->window; };
    G_DbbFormScript.formLayoutName = [](void* f) { return static_cast<FakeForm*>(f)->layout; };
    G_DbbFormScript.viewTableSource = [](void* f) { return static_cast<FakeForm*>(f)->ts; };
    G_DbbFormScript.viewWindow = [](void* f) { return static_cast<FakeForm*>(f)->window; };
    G_DbbFormScript.closeWindow = [this](int64_t w) {
      form.calls.push_back("close " + std::to_string(w));
      form.windowOpen = false;
    };
    G_DbbIsWindowVisible = [this](int64_t w) { return w == kWindow && form.windowOpen; };
    G_DbbMessageBox = [this](const std::u16string& title, const std::u16string& text, int icon) {
      boxes.push_back({"box" + std::to_string(icon), U8(title), U8(text)});
    };
    G_DbbAskYesNo = [this](const std::u16string& title, const std::u16string& text) {
      boxes.push_back({"ask", U8(title), U8(text)});
      g_now += askDelayMs;
      return answerYes;
    };
    DBB_SetScriptHostTimeLimit(5000);
    DBB_SetDebugStepHook(nullptr);
    JsHostSetTickSource(FakeTick);
    g_step = 0;
  }
  void TearDown() override {
    JsHostSetTickSource(nullptr);
    JsHostSetEscFlag(nullptr, nullptr);
    g_esc = false;
    G_DbbFormScript = DbbFormScriptSlots{};
    G_DbbIsWindowVisible = nullptr;
    G_DbbMessageBox = nullptr;
    G_DbbAskYesNo = nullptr;
    DBB_SetDebugStepHook(nullptr);
    DbbScriptTrustForget(file->db);
    ResetGlobalVars();
    DbbTableSource_Free(form.ts);
    file.reset();
    unlink(DbbLogPath().c_str());
  }
  // The file's scripts are allowed first (the question is its own test), then the boxes cleared.
  int Run(const std::string& body, bool layout = false) {
    if (!trusted) {
      trusted = true;
      DbbScriptTrustAllow(file->db);
      boxes.clear();
    }
    const std::u16string script = U16(body);
    return layout ? DBB_RunLayoutScriptBody(&form, script, 0) : DBB_RunScriptBody(&form, script, 0);
  }
  // Runs a body that stores what it learns in $$out; answers that as globals.get gives it.
  std::string Out(const std::string& body) {
    ResetGlobalVars();
    EXPECT_EQ(Run(body), 1) << body << (boxes.empty() ? "" : " -> " + boxes.back().text);
    GlobalVar g;
    if (!GetGlobalVar(u"out", &g)) return "<unset>";
    return g.isNull ? "null" : U8(g.type) + ":" + U8(g.textValue);
  }

  std::unique_ptr<TestDb> file;
  FakeForm form;
  std::vector<Box> boxes;
  bool answerYes = true;
  bool trusted = false;
  uint64_t askDelayMs = 0;
};

TEST_F(ScriptHostTest, TheLayoutGuardComparesWithTheBridge) {
  const JsHostTableLayout program = DBB_ProgramCallbackTableLayout();
  EXPECT_EQ(program.size, 248u);
  EXPECT_EQ(program.firstOffset, 0u);
  EXPECT_EQ(program.midOffset, 112u);
  EXPECT_EQ(program.lastOffset, 232u);
  EXPECT_EQ(DBB_CheckCallbackTableABI(), 1);
  JsHostTableLayout bridge = program;
  bridge.size = 240;
  testing::internal::CaptureStderr();
  EXPECT_EQ(DBB_CheckCallbackTableLayout(bridge), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("ABI GUARD FAILURE: DBBCallbackTable size mismatch: bridge=240 program=248", 0), 0u) << err;
  EXPECT_EQ(Run("return 1;"), 1);  // scripts still run
}

TEST_F(ScriptHostTest, RunnerResults) {
  struct Case {
    std::string body;
    int form, layout;
  };
  const Case cases[] = {
      {"   ", 1, 1},           {"\n\n", 1, 1},   {"return false;", 0, 1}, {"return 'FALSE ';", 0, 1},
      {"return 0;", 1, 1},     {"var a = 1;", 1, 1}, {"return 'falsey';", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.body), c.form) << c.body;
    EXPECT_EQ(Run(c.body, true), c.layout) << c.body;
  }
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(DBB_RunScriptBody(nullptr, u"return false;", 0), 1);
  EXPECT_EQ(DBB_RunLayoutScriptBody(nullptr, u"return false;", 0), 1);
}

TEST_F(ScriptHostTest, FailuresShowTheErrorBoxOnlyWhileTheWindowExists) {
  EXPECT_EQ(Run("throw new Error(\"x\");"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, "box2");
  EXPECT_EQ(boxes[0].title, "Script Error");
  EXPECT_EQ(boxes[0].text, "Error: x");
  boxes.clear();
  form.windowOpen = false;
  EXPECT_EQ(Run("throw new Error(\"x\");"), 0);
  EXPECT_TRUE(boxes.empty());

  std::u16string result;
  EXPECT_EQ(DBB_EvalScript(nullptr, "1", &result), 0);
  EXPECT_EQ(U8(result), "Context is null");
  EXPECT_EQ(U8(DBB_ReadScriptGlobals(nullptr)), "{}");
}

TEST_F(ScriptHostTest, EndlessLoopsTimeOutAndEscStops) {
  g_step = 50;  // every look at the clock is 50 ms later
  EXPECT_EQ(Run("while (true) {}"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Script execution timed out after 5000 ms (possible infinite loop in action tree)");
  boxes.clear();
  JsHostSetEscFlag([] { return g_esc.load(); }, [] { g_esc = false; });
  // Esc is only seen while the script runs: press it from inside through a box callback.
  boxes.clear();
  G_DbbMessageBox = [this](const std::u16string&, const std::u16string& text, int) {
    boxes.push_back({"box", "", U8(text)});
  };
  G_DbbAskYesNo = [](const std::u16string&, const std::u16string&) { return g_esc = true, true; };
  EXPECT_EQ(Run("app.confirm('go'); while (true) {}"), 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Script execution was stopped.");
}

TEST_F(ScriptHostTest, BoxesAndTheClock) {
  EXPECT_EQ(Out("app.showMessage('hello'); globals.set('out', app.confirm('sure?'));"), "bool:1");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].kind, "box0");
  EXPECT_EQ(boxes[0].title, "Message");
  EXPECT_EQ(boxes[0].text, "hello");
  EXPECT_EQ(boxes[1].kind, "ask");
  EXPECT_EQ(boxes[1].title, "Confirm");
  answerYes = false;
  EXPECT_EQ(Out("globals.set('out', app.confirm('sure?', 'T'));"), "bool:0");
  EXPECT_EQ(boxes.back().title, "T");
  // A user who takes 6 s over the box does not stop the script.
  answerYes = true;
  askDelayMs = 6000;
  EXPECT_EQ(Out("var a = app.confirm('slow'); for (var i = 0; i < 1000; i++) {} globals.set('out', a);"), "bool:1");
  // Without a window: no box, and No.
  form.windowOpen = false;
  boxes.clear();
  EXPECT_EQ(Out("app.showMessage('x'); globals.set('out', app.confirm('x'));"), "bool:0");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptHostTest, FormCallbacks) {
  EXPECT_EQ(Out("globals.set('out', form.getName());"), "text:Main Layout");
  form.layout.clear();
  EXPECT_EQ(Out("globals.set('out', form.getName());"), "text:people");
  EXPECT_EQ(Out("globals.set('out', form.setFocus('name'));"), "bool:0");
  EXPECT_EQ(Out("try { form.setFocus('nope'); } catch (e) { globals.set('out', e.message); }"),
            "text:Field not found on form");
  G_DbbFormScript.formFocusColumn = [](void*, int64_t column) { return column == 1 ? 1 : -1; };
  EXPECT_EQ(Out("globals.set('out', form.setFocus(' [Name] '));"), "bool:1");
  EXPECT_EQ(Out("globals.set('out', dbb_debug.step('n1'));"), "integer:0");
  DBB_SetDebugStepHook([](DbbScriptHost* host, const char* id) { return host && std::string(id) == "n1" ? 4 : 0; });
  EXPECT_EQ(Out("globals.set('out', dbb_debug.step('n1'));"), "integer:4");

  // After form.close the form is stale, the globals still work, and the window was closed.
  EXPECT_EQ(Out("form.close(); globals.set('x', 3); try { form.getName(); } catch (e) {"
                " globals.set('out', e.message + '/' + globals.get('x')); }"),
            "text:Stale form context: form is no longer active/3");
  EXPECT_EQ(form.calls, (std::vector<std::string>{"close 77"}));
}

TEST_F(ScriptHostTest, GlobalsRoundTripThroughScripts) {
  EXPECT_EQ(Out("globals.set('$$Total', 7); globals.set('out', globals.get('total') + 1);"), "integer:8");
  EXPECT_EQ(Out("globals.set('r', 2.5); globals.set('out', globals.get('r') * 2);"), "integer:5");
  EXPECT_EQ(Out("globals.set('b', true); globals.set('out', globals.get('b') === true);"), "bool:1");
  EXPECT_EQ(Out("globals.set('n', null); globals.set('out', String(globals.get('n')) + globals.has('n') +"
                " globals.has('never'));"),
            "text:nulltruefalse");
  const std::string tricky = "a\\nb\\tc\\\"d\\u0001e\\\\f\\u2028g";
  EXPECT_EQ(Out("var s = \"" + tricky + "\"; globals.set('s', s); globals.set('out', globals.get('s') === s);"),
            "bool:1");
  EXPECT_EQ(Out("globals.set('big', 1e300); globals.set('out', globals.get('big') === 1e300);"), "bool:1");
  EXPECT_EQ(Out("globals.set('out', globals.get('missing') === null);"), "bool:1");
}

// The host asks the question the forms and lists ask, once per open database; a database in
// memory is the user's own; with no way to ask, a file's scripts do not run.
TEST_F(ScriptHostTest, AFileIsTrustedOnlyAfterTheUserSaysYes) {
  trusted = true;  // the question is what this test looks at
  answerYes = false;
  EXPECT_EQ(Run("globals.set('ran', 1); return false;"), 1);
  EXPECT_EQ(GlobalVarExists(u"ran"), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "DB Builder");
  EXPECT_EQ(boxes[0].text, "This database contains scripts. Allow them to run while it is open?");
  EXPECT_EQ(Run("globals.set('ran', 1);", true), 1);
  EXPECT_EQ(boxes.size(), 1u);  // asked once
  EXPECT_EQ(GlobalVarExists(u"ran"), 0);

  DbbScriptTrustForget(file->db);
  boxes.clear();
  answerYes = true;
  EXPECT_EQ(Run("globals.set('ran', 1); return false;"), 0);
  EXPECT_EQ(GlobalVarExists(u"ran"), 1);
  EXPECT_EQ(Run("return 1;"), 1);
  EXPECT_EQ(boxes.size(), 1u);

  // Headless, nobody can be asked: the file's scripts stay off.
  DbbScriptTrustForget(file->db);
  ResetGlobalVars();
  G_DbbAskYesNo = nullptr;
  EXPECT_EQ(Run("globals.set('ran', 1); return false;"), 1);
  EXPECT_EQ(GlobalVarExists(u"ran"), 0);

  // A database in memory came from nowhere else.
  sqlite3* memory = nullptr;
  ASSERT_EQ(DbOpen(u":memory:", false, &memory), 0);
  EXPECT_TRUE(DbbScriptsAllowed(memory));
  DbbScriptTrustForget(memory);
  DbClose(memory);
}

// A script's message shows all of its text: a NUL inside (the bridge's texts end at one) shows
// as the symbol for NUL instead of cutting the message there.
TEST_F(ScriptHostTest, AMessageWithANulShowsAllOfItsText) {
  Run("app.showMessage('before\\u0000after', 'T\\u0000itle'); app.confirm('sure\\u0000?');");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "T\u2400itle");
  EXPECT_EQ(boxes[0].text, "before\u2400after");
  EXPECT_EQ(boxes[1].text, "sure\u2400?");
}

}  // namespace
