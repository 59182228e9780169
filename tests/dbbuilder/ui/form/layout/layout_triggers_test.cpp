// Script triggers of forms built from layouts: how a form trigger resolves (inline trees, stored
// scripts by name, bindings in stored order), widget triggers with the form's on-field-change,
// the nesting limit, Enter in the last field, buttons, and the question before a database's
// scripts run.
#include <string>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/forms/triggers/form_triggers.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/layout/form_scripts.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;
using LayoutFormTest::LayoutForm;

constexpr char16_t kScripts[] =
    u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT); INSERT INTO t VALUES (1, 'x', 'y'), (2, 'p', 'q');"
    u"INSERT INTO _dbb_scripts(script_id, script_name, trigger_binding, kind, body) VALUES "
    u"('s1', 'saver', '', 'js', 'save();'),"
    u"('s2', 'tree', '', 'action_tree', '[1]'),"
    u"('s3', 'late', 'Main:on-open', 'js', 'bound_third();'),"
    u"('s4', 'early', 'on_open', 'js', 'bound_second();')";

DbbActionTreeCompiler StubCompiler() {
  return [](const std::u16string& json, std::u16string* js, std::u16string* error) {
    if (!json.empty() && json.front() == u'[') {
      *js = u"tree:" + json;
      return int64_t(1);
    }
    *error = u"not a tree";
    return int64_t(0);
  };
}

TEST_F(LayoutForm, FormTriggersResolve) {
  session_ = OpenInWindow("resolve.sqlite", kScripts);
  sqlite3* db = G_DbbDatabase;
  const DbbActionTreeCompiler c = StubCompiler();
  struct Case {
    const char* root;
    std::u16string expected;
  } cases[] = {
      {R"({"on_open": "first();", "on-open": "second();"})", u"first();"},
      {R"({"on-open": "saver"})", u"save();"},
      {R"({"on-open": "tree"})", u"tree:[1]"},
      {R"({"on-open": "no such script"})", u"no such script"},
      {R"({"on-open": "  [2]"})", u"tree:[2]"},
      {R"({"on-open": [3, {"k": 4.0}]})", u"tree:[3,{\"k\":4}]"},
      // A number is ignored; the bindings answer, the earliest stored first.
      {R"({"on-open": 5})", u"bound_third();"},
      {R"({})", u"bound_third();"},
  };
  for (const Case& k : cases) {
    const DbbJson root = DbbJson::parse(k.root);
    EXPECT_EQ(DBB_ResolveFormTrigger(&root, db, u"Main", "on_open", "on-open", c), k.expected) << k.root;
  }
  const DbbJson none = DbbJson::parse("{}");
  EXPECT_EQ(DBB_ResolveFormTrigger(&none, db, u"Other", "on_open", "on-open", c), u"bound_second();");
  EXPECT_EQ(DBB_ResolveFormTrigger(&none, nullptr, u"Main", "on_open", "on-open", c), u"");
  const DbbJson named = DbbJson::parse(R"({"on-save": "saver"})");
  EXPECT_EQ(DBB_ResolveFormTrigger(&named, nullptr, u"Main", "on_save", "on-save", c), u"saver");
  // Blank texts compile to nothing silently; a failing tree logs once and is empty.
  EXPECT_EQ(DBB_Form_CompileTrigger(u" \t", c), u"");
  EXPECT_EQ(DBB_Form_CompileTrigger(u"alert(1)", c), u"");
  EXPECT_EQ(LogWith("Action tree compilation error: not a tree").size(), 1u);
  EXPECT_EQ(DBB_Form_CompileTrigger(u"[1]", {}), u"");  // no compiler: nothing, no log
}

TEST_F(LayoutForm, OnOpenRunsAfterTheFirstRecordAndWidgetTriggersWithOnFieldChange) {
  InstallScripts();
  DbbForm* form = OpenLayout(kScripts, u"t",
                             u"{\"on_field_change\": \"changed();\", \"widgets\": ["
                             u"{\"binding\": \"a\", \"on_modify\": [\"m\"], \"on_enter\": \"plain js\"},"
                             u"{\"binding\": \"b\", \"y\": 40}]}");
  ASSERT_EQ(form->field_count, 2);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].script, u"bound_second();");  // no member: the stored binding "on_open"
  EXPECT_EQ(form->fields[0].on_modify_js, u"tree:[\"m\"]");
  EXPECT_EQ(form->fields[0].on_enter_js, u"");  // plain JavaScript never becomes a widget trigger
  runs_.clear();
  EXPECT_EQ(DBB_Form_RunWidgetTrigger(form, 0, 3), 1);
  ASSERT_EQ(runs_.size(), 2u);
  EXPECT_EQ(runs_[1].script, u"changed();");
  runs_.clear();
  answer_ = 0;  // on-field-change answering false vetoes the typing
  EXPECT_EQ(DBB_Form_RunWidgetTrigger(form, 1, 3), 0);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].script, u"changed();");
}

TEST_F(LayoutForm, TenNestedTriggersRunAndTheEleventhIsRefused) {
  DbbForm* form = OpenLayout(kScripts, u"t", u"{\"widgets\": [{\"binding\": \"a\", \"on_exit\": [1]}]}");
  InstallScripts();
  DBB_Form_Clear(form);
  ASSERT_EQ(DBB_Form_BuildFromLayout(form, form->source, G_DbbDatabase,
                                     u"{\"widgets\": [{\"binding\": \"a\", \"on_exit\": [1]}]}"),
            1);
  int runs = 0, refused = 0;
  G_DbbScriptSlots.formScriptRunner = [&](DbbForm* f, const std::u16string&, const std::u16string&) {
    ++runs;
    if (!DBB_Form_RunWidgetTrigger(f, 0, 2)) ++refused;
    return int64_t(1);
  };
  EXPECT_EQ(DBB_Form_RunWidgetTrigger(form, 0, 2), 1);
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(form->trigger_depth, 0);
}

constexpr char16_t kTwoFields[] = u"{\"widgets\": [{\"binding\": \"a\"}, {\"binding\": \"b\", \"y\": 40}]}";

TEST_F(LayoutForm, EnterInTheLastFieldOfTheLastRecordCommitsAndFocusesTheFirst) {
  DbbForm* form = ShowWithFocus(kScripts, u"t", kTwoFields, 1, 1);
  ASSERT_EQ(form->focus_column, form->fields[1].column_index);
  Ui::SetGadgetText(form->fields[1].gadget, u"typed");
  DBB_Form_AdvanceOnEnter(form);
  Pump();
  EXPECT_EQ(form->current_row, 1);
  EXPECT_EQ(form->focus_column, form->fields[0].column_index);
  EXPECT_EQ(form->fields[0].editing, 1);
  DbStatement q(G_DbbDatabase, u"SELECT b FROM t WHERE id = 2;");
  ASSERT_TRUE(q.Row());
  EXPECT_EQ(DbColumnText(q.get(), 0), u"typed");
}

// The table's count ends on a worker, and its event may reach the window after the user went on
// (a loaded machine): the record being typed in stays as it is, its typing and the field's
// editing state kept; only what the count changes (the counter) is shown.
TEST_F(LayoutForm, ALateCountKeepsTheRecordBeingTyped) {
  DbbForm* form = ShowWithFocus(kScripts, u"t", kTwoFields, 1, 0);
  const int a = form->fields[0].gadget;
  Ui::SimulateKey(int(session_->window), a, Ui::VK_End);
  for (char16_t c : std::u16string(u"half")) Ui::SimulateKey(int(session_->window), a, int(c), std::u16string(1, c));
  ASSERT_EQ(Ui::GetGadgetText(a), u"phalf");
  ASSERT_EQ(form->fields[0].editing, 1);
  Ui::PostEvent(int(kDbbCountEvent), int(session_->window), 0, 0, 110);
  Pump();
  EXPECT_EQ(Ui::GetGadgetText(a), u"phalf");
  EXPECT_EQ(form->fields[0].editing, 1);
  EXPECT_EQ(form->current_row, 1);
  EXPECT_EQ(Ui::GetGadgetText(form->record_label), u"Record 2 of 2");
  // Committed, the typing is what the row holds.
  ASSERT_EQ(DBB_Form_CommitRecord(form, nullptr, 0), 1);
  DbStatement q(G_DbbDatabase, u"SELECT a FROM t WHERE id = 2;");
  ASSERT_TRUE(q.Row());
  EXPECT_EQ(DbColumnText(q.get(), 0), u"phalf");
}

TEST_F(LayoutForm, TheFirstRecordsCommandAddsAFindRequestInFindMode) {
  DbbForm* form = OpenLayout(kScripts, u"t", u"{\"widgets\": [{\"binding\": \"a\"}, {\"binding\": \"b\", \"y\": 40}]}");
  EXPECT_EQ(DBB_Form_NewFindRequest(form), 0);  // outside find mode nothing changes
  EXPECT_EQ(DBB_Form_FindRequestCount(form), 0);
  ASSERT_EQ(DBB_Form_EnterFindMode(form, 0), 1);
  Ui::SetGadgetText(form->fields[0].gadget, u"x");
  HandleDbbWindowEvent(1001, session_);
  EXPECT_EQ(DBB_Form_FindRequestCount(form), 2);
  EXPECT_EQ(form->find_request_index, 1);
  EXPECT_EQ(form->find_requests[0].at(u"a"), u"x");  // the first request kept its criterion
  EXPECT_EQ(Ui::GetGadgetText(form->fields[0].gadget), u"");
  EXPECT_EQ(DbbTableSource_RowCount(form->source), 2);  // no record was added
}

TEST_F(LayoutForm, ADatabaseIsAskedOnceBeforeItsScriptsRun) {
  InstallScripts();
  std::vector<std::u16string> asked, boxes;
  bool yes = false;
  G_DbbAskYesNo = [&](const std::u16string& title, const std::u16string& text) {
    asked.push_back(title + u": " + text);
    return yes;
  };
  G_DbbMessageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    boxes.push_back(title + u": " + text);
  };
  const std::u16string layout =
      u"{\"on_open\": \"opened();\", \"widgets\": [{\"binding\": \"a\"}, {\"type\": \"button\", \"y\": 40,"
      u" \"action_tree\": [\"click\"]}]}";
  DbbForm* form = OpenLayout(kScripts, u"t", layout, true);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], u"DB Builder: This database contains scripts. Allow them to run while it is open?");
  EXPECT_TRUE(runs_.empty());  // No: on-open did not run
  EXPECT_EQ(DBB_Form_RunTrigger(form, u"on-save", u"save();", 0), 1);  // counts as 1 without running
  ASSERT_EQ(form->statics.size(), 1u);
  DBB_Form_RunStaticAction(form->statics[0].gadget);
  DBB_Form_RunStaticAction(form->statics[0].gadget);
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"DB Builder: Scripts of this database are disabled."}));
  EXPECT_TRUE(runs_.empty());
  // A second form of the same database is not asked again.
  SetDbbViewMode(0, session_);
  SetDbbViewMode(1, session_);
  EXPECT_EQ(asked.size(), 1u);
  // Reopened, the database is asked again; Yes runs its scripts.
  const std::u16string path = DbFileName(G_DbbDatabase, u"main");
  ASSERT_TRUE(CloseDbbSessionDatabase());
  yes = true;
  ASSERT_TRUE(DbbOpenDatabase(path, session_));
  SwitchDbbTable(u"t", session_);
  SetDbbViewMode(0, session_);
  SetDbbViewMode(1, session_);
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_FALSE(runs_.empty());
  EXPECT_EQ(runs_.back().script, u"opened();");
  DBB_Form_RunStaticAction(session_->form->statics[0].gadget);
  EXPECT_EQ(runs_.back().script, u"tree:[\"click\"]");
}

}  // namespace
