// Compiled trees run in a DB Builder context of the script bridge, against a host table that
// records every call with its arguments: the statements must do exactly what the steps say, and
// texts from the tree must arrive as data, never as code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripting/host/js_host.h"
#include "tests/dbbuilder/reports/scripts/script_test_text.h"

using namespace ScriptTest;

namespace {

struct Recorder {
  std::vector<std::string> calls;
};

Recorder& Rec(void* host) { return *static_cast<Recorder*>(host); }
std::string Text(const char* s) { return s ? s : "<null>"; }

DBBCallbackTable RecordingTable() {
  DBBCallbackTable t{};
  t.goToRecord = [](void* h, const char* target, int64_t n) {
    Rec(h).calls.push_back("goToRecord(" + Text(target) + "," + std::to_string(n) + ")");
    return 1;
  };
  t.newRecord = [](void* h, int flag) { return Rec(h).calls.push_back("newRecord(" + std::to_string(flag) + ")"), 1; };
  t.deleteRecord = [](void* h, int flag) { return Rec(h).calls.push_back("deleteRecord(" + std::to_string(flag) + ")"), 1; };
  t.setField = [](void* h, const char* field, const char* value) {
    return Rec(h).calls.push_back("setField(" + Text(field) + "," + Text(value) + ")"), 1;
  };
  t.find = [](void* h, const char* criteria, const char* options) {
    return Rec(h).calls.push_back("find(" + Text(criteria) + "," + Text(options) + ")"), 1;
  };
  t.sort = [](void* h, const char* field, int32_t direction) {
    return Rec(h).calls.push_back("sort(" + Text(field) + "," + std::to_string(direction) + ")"), 1;
  };
  t.showMessage = [](void* h, const char* title, const char* message) {
    return Rec(h).calls.push_back("showMessage(" + Text(title) + "," + Text(message) + ")"), 1;
  };
  t.runScript = [](void* h, const char* name) { return Rec(h).calls.push_back("runScript(" + Text(name) + ")"), 1; };
  t.debugStep = [](void* h, const char* location) { return Rec(h).calls.push_back("debugStep(" + Text(location) + ")"), 1; };
  return t;
}

class CompiledRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = RecordingTable();
    context = JsHostCreateDbbContext(&recorder, &table);
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override { JsHostDestroyContext(context); }

  // Compiles the tree, wraps the statements in a function as a script runner does and runs them;
  // answers the completion text (or the exception's).
  std::string Run(const std::string& tree, int debug = 0, int* code = nullptr) {
    const Compiled c = Compile(tree, debug);
    EXPECT_EQ(c.result, 1) << c.error;
    const std::string source = "(function () {\n" + c.out + "})();";
    char out[4096] = {};
    const int rc = JsHostEval(context, source.c_str(), out, sizeof out);
    if (code) *code = rc;
    return out;
  }

  Recorder recorder;
  DBBCallbackTable table{};
  JsHostContext* context = nullptr;
};

TEST_F(CompiledRunTest, BranchesLoopsAndCode) {
  const std::string tree = R"~([
    {"type":"set_field","field":"status","value":"new"},
    {"type":"set_variable","name":"n","value":0},
    {"type":"if","condition":"$n == 0"},
      {"type":"set_field","field":"branch","value":"zero"},
    {"type":"elseif","condition":"$n == 1"},
      {"type":"set_field","field":"branch","value":"one"},
    {"type":"else"},
      {"type":"set_field","field":"branch","value":"other"},
    {"type":"endif"},
    {"type":"loop"},
      {"type":"set_variable","name":"n","expr":"$n + 1"},
      {"type":"run_javascript","code":"db.setField('pass', String($n))"},
      {"type":"if","condition":"$n >= 3"},
        {"type":"exit_loop"},
      {"type":"endif"},
    {"type":"end_loop"},
    {"type":"sort","field":"name","direction":"desc"},
    {"type":"find","predicate":"age > ?","params":[18]},
    {"type":"go_to_record","record_id":42},
    {"type":"delete_record"},
    {"type":"show_message","message":"done"},
    {"type":"exit_script","result":"$n * 10"},
    {"type":"show_message","message":"never"}])~";
  int code = -9;
  EXPECT_EQ(Run(tree, 0, &code), "30");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                "setField(status,new)", "setField(branch,zero)", "setField(pass,1)",
                                "setField(pass,2)", "setField(pass,3)", "sort(name,2)", "find(age > ?,[18])",
                                "goToRecord(by_id,42)", "deleteRecord(1)", "showMessage(Message,done)"}));
}

TEST_F(CompiledRunTest, DebugStepsNameEveryNode) {
  Run(R"~([{"id":"a","type":"if","condition":false},{"id":"b","type":"show_all"},{"type":"else"},
          {"id":"d","type":"new_record"},{"id":"e","type":"endif"}])~",
      1);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"debugStep(a)", "debugStep(2)", "debugStep(d)", "newRecord(0)", "debugStep(e)"}));
}

TEST_F(CompiledRunTest, TextsArriveAsDataNeverAsCode) {
  // A quote, a line feed, U+2028, U+2029, a backslash and other control characters reach the host
  // exactly as the tree holds them.
  Run(R"~([{"type":"set_field","field":"f\"); db.showAll(); //","value":"q\"l\nu\u2028p\u2029b\\s\u0001e"},
          {"type":"show_message","message":"</script>\r\n","title":"\t"}])~");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"setField(f\"); db.showAll(); //,q\"l\nu\xE2\x80\xA8p\xE2\x80\xA9"
                                                      "b\\s\x01" "e)",
                                                      "showMessage(\t,</script>\r\n)"}));
  // A NUL stays inside its literal: the script goes on after it, and the script sees the whole
  // value (the host table itself takes NUL-terminated text, so the host gets what precedes it).
  recorder.calls.clear();
  EXPECT_EQ(Run(R"~([{"type":"set_variable","name":"v","value":"a\u0000b"},
                    {"type":"set_field","field":"nul","value":"x\u0000y"},
                    {"type":"run_javascript","code":"db.setField('length', String($v.length))"},
                    {"type":"exit_script","result":"$v.charCodeAt(1)"}])~"),
            "0");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"setField(nul,x)", "setField(length,3)"}));
  // A name that would splice code is refused before anything runs.
  const Compiled injected = Compile(R"~([{"type":"set_variable","name":"a = 1; app.showMessage(\"x\"); //"}])~");
  EXPECT_EQ(injected.result, 0);
  EXPECT_EQ(injected.out, "");
}

TEST_F(CompiledRunTest, UnsupportedNodesThrowWhenReached) {
  int code = -9;
  EXPECT_EQ(Run(R"~([{"type":"show_message","message":"before"},{"type":"teleport"},{"type":"show_all"}])~", 0, &code),
            "Error: unsupported action: {\"type\": \"teleport\"}");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"showMessage(Message,before)"}));
}

}  // namespace
