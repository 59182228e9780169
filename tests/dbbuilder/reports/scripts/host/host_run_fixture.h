// A real database and a recording form for the record, found-set and field callbacks: the form
// and list operations a run calls are written to `calls`; the table source, SQL and files are
// real. Runs go through the script host and the real bridge.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/script/form_script_slots.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "dbbuilder/reports/scripts/host/script_host.h"
#include "dbbuilder/data/script_trust.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

namespace HostRunTest {

using namespace Dbb;
using namespace DbbTest;

constexpr int64_t kWindow = 91;

// Ten rows: id 1..10, name "n1".."n10", qty = id * 10, price = id + 0.5, done = id % 2.
inline const char kItemsSql[] =
    "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, price REAL, done BOOLEAN, note TEXT);"
    "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 10) "
    "INSERT INTO items SELECT i, 'n' || i, i * 10, i + 0.5, i % 2, '' FROM k;"
    "CREATE TABLE other (id INTEGER PRIMARY KEY, label TEXT);";

// The form or list view a run serves: its row, its window and what was done to it.
struct FakeView {
  int64_t row = 0;       // the form's current row, or the list's selected row
  int64_t window = kWindow;
  bool windowOpen = true;
  std::u16string layout = u"Items Form";
  DbbTableSource* ts = nullptr;
  std::vector<std::string> calls;
  std::u16string onSave;  // the on-save trigger the recorded commit runs (flag 1)
  int buildResult = 1;
};

class HostRunFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::make_unique<TestDb>(kItemsSql);
    view.ts = DbbTableSource_New(file->db, u"items");
    ASSERT_NE(view.ts, nullptr);
    auto V = [](void* f) { return static_cast<FakeView*>(f); };
    auto& s = G_DbbFormScript;
    s.formCurrentRow = [V](void* f) { return V(f)->row; };
    s.formTableSource = [V](void* f) { return V(f)->ts; };
    s.formWindow = [V](void* f) { return V(f)->window; };
    s.formLayoutName = [V](void* f) { return V(f)->layout; };
    s.formLoadRecord = [V](void* f, int64_t row) {
      V(f)->row = row;
      V(f)->calls.push_back("load " + std::to_string(row));
      return 1;
    };
    s.viewTableSource = [V](void* f) { return V(f)->ts; };
    s.viewWindow = [V](void* f) { return V(f)->window; };
    s.viewDraw = [V](void* f) { return V(f)->calls.push_back("draw"), 1; };
    s.viewSelectRow = [V](void* f, int64_t row) {
      V(f)->row = row;
      V(f)->calls.push_back("select " + std::to_string(row));
    };
    s.closeWindow = [this](int64_t) { view.windowOpen = false; };
    s.formShowFieldValue = [V](void* f, int64_t column, const std::u16string& value) {
      V(f)->calls.push_back("show " + std::to_string(column) + "=" + U8(value));
      return column;  // widget k is bound to column k
    };
    s.formRunWidgetTrigger = [V](void* f, int64_t widget, int kind, int64_t portalRow) {
      V(f)->calls.push_back("trigger " + std::to_string(widget) + " " + std::to_string(kind) + " " +
                            std::to_string(portalRow));
      return 1;
    };
    s.formCommitRecord = [V](void* f, std::u16string* error, int messages) {
      FakeView* v = V(f);
      v->calls.push_back("commit " + std::to_string(messages));
      if (!v->onSave.empty() && !DBB_RunScriptBody(f, v->onSave, 1)) {
        if (error) *error = u"Save cancelled by trigger";
        return 0;
      }
      return int(v->ts->DbbTableSource_Commit(v->row, error, 0, 0, 0, 0));
    };
    s.formRevertRecord = [V](void* f) { V(f)->calls.push_back("revert"); };
    s.formBuildFromLayout = [V](void* f, DbbTableSource*, sqlite3*, const std::u16string& json) {
      V(f)->calls.push_back("build " + U8(json));
      return V(f)->buildResult;
    };
    s.formSetLayoutName = [V](void* f, const std::u16string& name) { V(f)->layout = name; };
    s.viewParseLayout = [V](void* f, DbbTableSource*, sqlite3*, const std::u16string& json) {
      V(f)->calls.push_back("parse " + U8(json));
      return V(f)->buildResult;
    };
    s.formDeleteRecord = [V](void* f, int ask) { return V(f)->calls.push_back("delete " + std::to_string(ask)), 1; };
    s.formAddRelatedRecord = [V](void* f, int messages) {
      return V(f)->calls.push_back("add related " + std::to_string(messages)), 7;
    };
    G_DbbIsWindowVisible = [this](int64_t w) { return w == kWindow && view.windowOpen; };
    G_DbbMessageBox = [this](const std::u16string& title, const std::u16string& text, int) {
      boxes.push_back(U8(title) + ": " + U8(text));
    };
    G_DbbAskYesNo = [this](const std::u16string& title, const std::u16string& text) {
      boxes.push_back("ask " + U8(title) + ": " + U8(text));
      return answerYes;
    };
    DBB_SetScriptHostTimeLimit(5000);
    DbbScriptTrustAllow(file->db);  // the trust question, answered Yes for the file
    boxes.clear();
  }
  void TearDown() override {
    G_DbbFormScript = DbbFormScriptSlots{};
    G_DbbIsWindowVisible = nullptr;
    G_DbbMessageBox = nullptr;
    G_DbbAskYesNo = nullptr;
    G_DbbSaveFileRequester = nullptr;
    DbbScriptTrustForget(file->db);
    ResetGlobalVars();
    DbbTableSource_Free(view.ts);
    file.reset();
    unlink(DbbLogPath().c_str());
  }

  int Run(const std::string& body, bool list = false, int64_t row = 0) {
    const std::u16string script = U16(body);
    return list ? DBB_RunLayoutScriptBody(&view, script, row) : DBB_RunScriptBody(&view, script, 0);
  }
  // Runs a body that stores its finding with globals.set("out", ...); answers that text, or the
  // exception's "Name: message" when the body throws one it does not catch.
  std::string Out(const std::string& body, bool list = false, int64_t row = 0) {
    ResetGlobalVars();
    const std::string wrapped = "try {\n" + body + "\n} catch (e) { globals.set('out', String(e)); }";
    EXPECT_EQ(Run(wrapped, list, row), 1) << body << (boxes.empty() ? "" : " -> " + boxes.back());
    GlobalVar g;
    if (!GetGlobalVar(u"out", &g)) return "<unset>";
    return g.isNull ? "null" : U8(g.textValue);
  }
  std::string Calls() const {
    std::string all;
    for (const std::string& c : view.calls) all += (all.empty() ? "" : "; ") + c;
    return all;
  }

  std::unique_ptr<TestDb> file;
  FakeView view;
  std::vector<std::string> boxes;
  bool answerYes = true;
};

}  // namespace HostRunTest
