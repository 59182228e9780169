// Fake host tables for the bridge tests: every slot logs its call ("name(arg,arg)") into the
// FakeHost its host handle points at, and answers what the test put there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scripting/host/js_host.h"

struct FakeHost {
  std::vector<std::string> calls;
  // Text answers: nullopt answers null.
  std::optional<std::string> text;
  int status = 0;
  int64_t number = 0;
  int filterActive = 0;
  int64_t selection[4] = {0, 0, 0, 0};
  int32_t selectionIsRect = 0;
  std::thread::id lastThread;
  // Progress calls: (milliseconds since the previous one).
  std::vector<uint64_t> progress;
  int stopAfterProgressCalls = 0;  // confirm() answers 1 once this many progress calls came
  // db.runScript: the script the host evaluates in the same context, by name.
  JsHostContext* context = nullptr;
  std::vector<std::pair<std::string, std::string>> scripts;
  int runScriptFailure = -4;
  std::string lastNestedResult;
  std::string lastCall() const { return calls.empty() ? std::string() : calls.back(); }
};

// An editor table with every slot filled (fs.readFile and the reserved slots stay null).
QVCallbackTable FakeEditorTable();
// A DB Builder table with every slot but progress filled.
DBBCallbackTable FakeDbbTable();

// Evaluates and answers the text; *code gets JsHostEval's result.
std::string Eval(JsHostContext* context, const std::string& source, int* code = nullptr);

// One script against the fake host.
struct ApiCase {
  const char* script;
  std::optional<std::string> answer;  // the host's text answer (nullopt: null)
  int status;                         // the host's status answer
  const char* result;                 // the script's completion (or error) text
  const char* call;                   // the host call it made ("" when none)
};
// Each case on a fresh call log: the host answers as the case says, the script must complete
// with the case's result and make its call last.
void RunApiCases(JsHostContext* context, FakeHost& host, const ApiCase* cases, size_t count);

// A test with an editor context over a fresh fake host and a full editor table.
class EditorContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table = FakeEditorTable();
    context = JsHostCreateEditorContext(&host, &table);
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override { JsHostDestroyContext(context); }
  void RunCases(const ApiCase* cases, size_t count) { RunApiCases(context, host, cases, count); }
  FakeHost host;
  QVCallbackTable table{};
  JsHostContext* context = nullptr;
};
