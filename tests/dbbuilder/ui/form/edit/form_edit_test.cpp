// Editing on a live form offscreen: reading controls back by render type (and staging nothing for
// untouched ones), on-validate rules, the record commit with its transaction and on-save veto,
// revert and delete, the trigger nesting limit, find requests, Tab through fields and portals,
// and anchored fields on resize.
#include <unistd.h>

#include <string>
#include <vector>

#include "dbbuilder/data/expr/expr_parser.h"
#include "dbbuilder/data/expr/expr_tree.h"
#include "dbbuilder/data/expr/value_format.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/database/dbb_database.h"
#include "dbbuilder/ui/form/edit/form_commit.h"
#include "dbbuilder/ui/form/edit/form_find.h"
#include "dbbuilder/ui/form/edit/form_focus.h"
#include "dbbuilder/ui/form/edit/form_readback.h"
#include "dbbuilder/ui/form/edit/form_records.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/slots/dbb_ui_slots.h"
#include "dbbuilder/data/script_trust.h"
#include "dbbuilder/ui/launch/dbb_launch.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "dbbuilder/ui/window/dbb_toolbar_row.h"
#include "dbbuilder/ui/window/dbb_view_modes.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/input/ui_events.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_keys.h"
#include "platform/ui/input/ui_simulate.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"

namespace {

using namespace Dbb;
using DbbWindowTest::DbbWindowFixture;

// Fixture for these tests. OpenForm has to run first, because Field, Key, Type and In all go
// through session_. A staged edit lives in the form's source and a written one in the database, so
// the tests look in two places: DbbTableSource_* for what is pending, Stored for what has been
// saved.
class FormEdit : public DbbWindowFixture {
 protected:
  // The slots hold lambdas that capture locals of a test body by reference, and those locals are
  // gone by now. They are emptied before the base class tears down, so that nothing run from there
  // can call into a dead stack frame.
  void TearDown() override {
    G_DbbScriptSlots.formScriptRunner = {};
    G_DbbGlobalsTransaction = {};
    DbbWindowFixture::TearDown();
  }
  // View mode 1 is what gives the session its form, so the form pointer is read after that call.
  // The window is activated last, with the form in place, ready for the simulated keys.
  DbbForm* OpenForm(const std::u16string& sql) {
    session_ = OpenInWindow("edit.sqlite", sql);
    EXPECT_NE(session_, nullptr);
    DbbScriptTrustAllow(G_DbbDatabase);  // the scripts these tests install run
    SetDbbViewMode(1, session_);
    EXPECT_NE(session_->form, nullptr);
    Ui::ActivateWindow(int(session_->window));
    return session_->form;
  }
  // Looks only at the first field_count entries. The pointer goes into the form's own array, so it
  // must not be kept across a rebuild of the form. An unknown column records a failure and gives
  // null.
  DbbFormField* Field(const std::u16string& column) {
    DbbForm* f = session_->form;
    for (int64_t i = 0; i < f->field_count; ++i)
      if (f->fields[size_t(i)].column_name == column) return &f->fields[size_t(i)];
    ADD_FAILURE() << "no field " << Utf16ToUtf8(column);
    return nullptr;
  }
  // Flushes the toolkit first so that its pending work turns into events, then routes events
  // through the application's own handler until none is left. The timeout of 0 means it never
  // waits for work that is still running elsewhere.
  void Pump() {
    Ui::FlushToolkit();
    while (Ui::WaitWindowEvent(0)) RouteDbbWindowEvent(Ui::CurrentEvent());
  }
  // The text is what the key would type. Tab and Return are passed with their characters, so a
  // form that failed to catch them would let the control insert them.
  void Key(int gadget, int key, const std::u16string& text = u"") {
    Ui::SimulateKey(int(session_->window), gadget, key, text);
    Pump();
  }
  // Sends one key per UTF-16 unit, with the character's own code as the key code, and pumps once
  // at the end.
  void Type(int gadget, const std::u16string& text) {
    for (char16_t c : text) Ui::SimulateKey(int(session_->window), gadget, int(c), std::u16string(1, c));
    Pump();
  }
  std::u16string Stored(const std::u16string& sql) {
    DbStatement s(G_DbbDatabase, sql);
    return s.Row() ? DbColumnText(s.get(), 0) : u"<none>";
  }
  Ui::Place In(int x, int y, int w = 100, int h = 20) {
    return Ui::Place{int(session_->window), session_->form->body, x, y, w, h};
  }
  DbbSession* session_ = nullptr;
};

// Column indexes follow the declaration: id 0, a 1, b 2, up to h 8, then r 9 and stamp 10. The
// empty c, the NULL d and the stamp with its T and Z are values that a careless read-back would
// change: NULL into "", or the stamp into a date with a blank and no zone.
constexpr const char16_t* kTenFields =
    u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT, d TEXT, e TEXT, f TEXT, g TEXT, h TEXT, "
    u"r REAL, stamp TEXT);"
    u"INSERT INTO t VALUES (1, 'x', 'y', '', NULL, 'e', 'f', 'g', 'h', 2.5, '2024-05-01T14:03:22Z'),"
    u" (2, 'x2', 'y2', '', NULL, 'e', 'f', 'g', 'h', 1.25, NULL);";

// The fields here are built by hand around loose gadgets and never join form->fields.
// DbbFormReadBack needs just the field's own members, which lets one gadget be read under several
// render types.
TEST_F(FormEdit, ControlsReadBackAsTheRecordStoresThem) {
  OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'x');");
  DbbFormField f;
  // Dates: none is "", a date and time has a blank and no zone.
  f.render_type = u"date_picker";
  // The same gadget serves both pickers. Its mask shows a date alone, yet its state keeps the time
  // too, so changing render_type is enough to get "2024-05-01" or "2024-05-01 14:03:22" from it.
  f.gadget = Ui::DateGadget(Ui::Any, In(0, 0), u"%yyyy-%mm-%dd");
  // State 0 is the empty picker. It has to read back as "" and not as a date.
  Ui::SetGadgetState(f.gadget, 0);
  EXPECT_EQ(DbbFormReadBack(f), u"");
  int64_t date = 0;
  ASSERT_TRUE(ParseIsoDateTime(u"2024-05-01 14:03:22", &date));
  Ui::SetGadgetState(f.gadget, date);
  EXPECT_EQ(DbbFormReadBack(f), u"2024-05-01");
  f.render_type = u"datetime_picker";
  EXPECT_EQ(DbbFormReadBack(f), u"2024-05-01 14:03:22");
  ASSERT_TRUE(ParseIsoDateTime(u"1965-03-04", &date));  // before 1970: kept
  Ui::SetGadgetState(f.gadget, date);
  f.render_type = u"date_picker";
  EXPECT_EQ(DbbFormReadBack(f), u"1965-03-04");
  // A check set joins the stored values of the checked options in order; none checked is "".
  DbbFormField set;
  set.render_type = u"choice";
  set.display_mode = u"checkbox_set";
  set.gadget = Ui::ContainerGadget(Ui::Any, In(0, 40, 200, 80));
  for (int k = 0; k < 3; ++k) set.option_gadgets.push_back(Ui::CheckBoxGadget(Ui::Any, In(0, 40 + 22 * k), u"Opt"));
  // The keys are option positions written as text. The values differ from the shared caption
  // "Opt", so a read-back that took captions would show up at once.
  set.option_values = {{u"0", u"A"}, {u"1", u"B"}, {u"2", u"C"}};
  EXPECT_EQ(DbbFormReadBack(set), u"");
  // Options 0 and 2 are on, so "A" and "C" are joined and "B" is passed over.
  Ui::SetGadgetState(set.option_gadgets[0], 1);
  Ui::SetGadgetState(set.option_gadgets[2], 1);
  EXPECT_EQ(DbbFormReadBack(set), u"A,C");
  // A radio set without stored values gives the caption.
  DbbFormField radio = set;
  // The copy keeps the container gadget of the check set; only its options are replaced. With
  // option_values cleared there is no stored value to look up, and the caption of the chosen
  // button stands in.
  radio.display_mode = u"radio_set";
  radio.option_values.clear();
  radio.option_gadgets = {Ui::OptionGadget(Ui::Any, In(0, 120), u"Red"), Ui::OptionGadget(Ui::Any, In(0, 142), u"Blue")};
  Ui::SetGadgetState(radio.option_gadgets[1], 1);
  EXPECT_EQ(DbbFormReadBack(radio), u"Blue");
  // A dropdown without selection; a foreign-key combo with typed text matching nothing.
  DbbFormField combo;
  combo.render_type = u"choice";
  combo.gadget = Ui::ComboBoxGadget(Ui::Any, In(0, 170), Ui::Combo_Editable);
  Ui::AddGadgetItem(combo.gadget, -1, u"one");
  // State -1 takes the selection away, which must read as "" even though the list has an item.
  Ui::SetGadgetState(combo.gadget, -1);
  EXPECT_EQ(DbbFormReadBack(combo), u"");
  Ui::SetGadgetState(combo.gadget, 0);
  EXPECT_EQ(DbbFormReadBack(combo), u"one");
  // Same gadget, now as a foreign key: the selected position 0 is looked up in option_values, so
  // the key "17" comes back and not the shown text "one".
  combo.render_type = u"text";
  combo.is_foreign_key = 1;
  combo.option_values = {{u"0", u"17"}};
  EXPECT_EQ(DbbFormReadBack(combo), u"17");
  // With no item selected there is no key for the typed text. Giving back "typed" would put a
  // display text into a key column, so the result is "".
  Ui::SetGadgetState(combo.gadget, -1);
  Ui::SetGadgetText(combo.gadget, u"typed");
  EXPECT_EQ(DbbFormReadBack(combo), u"");
  // The serial preview is no value; a check box is 1/0.
  DbbFormField serial;
  serial.render_type = u"text";
  serial.gadget = Ui::StringGadget(Ui::Any, In(0, 200), u"");
  Ui::SetGadgetPlaceholder(serial.gadget, u"<INV7>");
  serial.placeholder_shown = 1;
  EXPECT_EQ(DbbFormReadBack(serial), u"");
  DbbFormField box;
  box.render_type = u"checkbox";
  box.gadget = Ui::CheckBoxGadget(Ui::Any, In(0, 230), u"");
  Ui::SetGadgetState(box.gadget, 1);
  EXPECT_EQ(DbbFormReadBack(box), u"1");
  // The radio set's container is missing from this list because it is the check set's gadget.
  // Naming it as well would free the same gadget twice.
  for (int g : {f.gadget, set.gadget, combo.gadget, serial.gadget, box.gadget}) Ui::FreeGadget(g);
  for (int g : set.option_gadgets) Ui::FreeGadget(g);
  for (int g : radio.option_gadgets) Ui::FreeGadget(g);
}

// The test first proves that visiting fields is no edit, then that typing is one, and follows that
// edit from the control to the source and on to the file.
TEST_F(FormEdit, TabbingThroughUntouchedFieldsStagesNothingAndTypedTextIsSaved) {
  DbbForm* form = OpenForm(kTenFields);
  const int first = Field(u"id")->gadget;
  Ui::SetActiveGadget(first);
  Pump();
  // Ten Tabs lead from id, index 0, to stamp, index 10. Each field that is left gets the chance to
  // stage its text, and none may, since nothing was typed.
  for (int i = 0; i < 10; ++i) Key(Ui::GetActiveGadget(), Ui::VK_Tab, u"\t");
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, 0), 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(form->dirty_label));
  const uint64_t commits = DbCommitCount();
  // A commit with nothing pending still answers 1, so callers can treat it as a success.
  EXPECT_EQ(DBB_Form_CommitRecord(form, nullptr, 1), 1);
  EXPECT_EQ(DbCommitCount(), commits);  // nothing staged: no transaction at all
  EXPECT_EQ(Stored(u"SELECT stamp FROM t WHERE id = 1;"), u"2024-05-01T14:03:22Z");
  // Typing stages on leaving; Ctrl+Enter writes it and the record shows again from the file.
  const int a = Field(u"a")->gadget;
  Ui::SetActiveGadget(a);
  Pump();
  // End puts the caret behind the loaded "x", so the typed "yz" gives "xyz".
  Key(a, Ui::VK_End);
  Type(a, u"yz");
  // The label already shows while the text is just in the control. The row itself turns dirty two
  // steps later, when Tab leaves the field.
  EXPECT_TRUE(Ui::IsGadgetVisible(form->dirty_label));
  Key(a, Ui::VK_Tab, u"\t");
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, 0), 1);
  // The key goes to the field that Tab moved to and not to a. The commit works on the record, so
  // it does not matter which field has the focus.
  Key(Ui::GetActiveGadget(), Ui::VK_Return | Ui::KeyCtrl, u"\r");
  EXPECT_EQ(Stored(u"SELECT a FROM t WHERE id = 1;"), u"xyz");
  EXPECT_EQ(Stored(u"SELECT stamp FROM t WHERE id = 1;"), u"2024-05-01T14:03:22Z");  // not rewritten
  // One edited field costs exactly one transaction on top of the count taken before.
  EXPECT_EQ(DbCommitCount(), commits + 1);
  EXPECT_EQ(form->dirty, 0);
  EXPECT_FALSE(Ui::IsGadgetVisible(form->dirty_label));
  EXPECT_EQ(Ui::GetGadgetText(a), u"xyz");
}

// The table pairs each way of closing with what must remain: whether the window is gone, and what
// column a holds in the database.
TEST_F(FormEdit, TextTypedIntoAFieldIsPendingWorkThatEveryCloseKeepsOrAsksAbout) {
  // " TYPED" is typed into a field and never left; the window is then closed.
  struct Case {
    const char* road;
    bool signal;     // the shutdown signal's close-all event, else the window's close box
    // 0 means that no answer is prepared, because the shutdown path must not ask.
    int answer;      // to "Save changes to current record before closing?"
    bool closes;
    const char16_t* stored;
  };
  // Cancel and No both leave "x" in the file, but only Cancel leaves the window and the typed text
  // behind. The signal saves as Yes does, without a question.
  const Case cases[] = {
      {"close box, Cancel", false, Ui::Answer_Cancel, false, u"x"},
      {"close box, No", false, Ui::Answer_No, true, u"x"},
      {"close box, Yes", false, Ui::Answer_Yes, true, u"x TYPED"},
      {"shutdown signal", true, 0, true, u"x TYPED"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a file of its own, since a case that saves would change the starting value
    // "x" for the next one.
    session_ = OpenInWindow("typed" + std::to_string(n++) + ".sqlite", kTenFields);
    SetDbbViewMode(1, session_);
    Ui::ActivateWindow(int(session_->window));
    DbbForm* form = session_->form;
    const int a = Field(u"a")->gadget;
    Ui::SetActiveGadget(a);
    Pump();
    EXPECT_FALSE(Ui::IsGadgetVisible(form->dirty_label)) << c.road << ": the focus alone is no edit";
    Key(a, Ui::VK_End);
    Type(a, u" TYPED");
    EXPECT_TRUE(Ui::IsGadgetVisible(form->dirty_label)) << c.road;
    EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, -1), 0) << c.road << ": nothing staged yet";
    // Forgets earlier requesters, so that Messages() holds just what the close itself asks.
    calls_.clear();
    if (c.answer) Answer(c.answer);
    if (c.signal) {
      // The posted event has to carry the same number as G_DbbCloseAllEvent for the router to take
      // it as close-all. The slot goes back to 0 once the event is handled.
      G_DbbCloseAllEvent = 0x10F01;
      Ui::PostEvent(0x10F01, int(session_->window), 0, 0);
      Pump();
      G_DbbCloseAllEvent = 0;
    } else {
      Ui::SimulateCloseRequest(int(session_->window));
      Pump();
    }
    const std::vector<Ui::RequesterCall> asked = Messages();
    if (c.signal) {
      EXPECT_TRUE(asked.empty()) << c.road << ": nobody may be there to answer";
    } else {
      ASSERT_EQ(asked.size(), 1u) << c.road;
      EXPECT_EQ(asked[0].text, u"Save changes to current record before closing?");
    }
    EXPECT_EQ(DbbSessionCount(), c.closes ? 0 : 1) << c.road;
    // This still reads through G_DbbDatabase after the window has closed: closing the last window
    // leaves the database open, and it is closed separately at the end of the loop.
    EXPECT_EQ(Stored(u"SELECT a FROM t WHERE id = 1;"), c.stored) << c.road;
    if (!c.closes) {
      EXPECT_EQ(Ui::GetGadgetText(a), u"x TYPED") << c.road;
      EXPECT_TRUE(Ui::IsGadgetVisible(form->dirty_label)) << c.road;
    }
    // After Cancel the window is still there, so it is closed here before the database. The next
    // case counts sessions and expects to start from none.
    CloseAllDbbWindows(0);
    ASSERT_TRUE(CloseDbbSessionDatabase());
  }
}

TEST_F(FormEdit, CloseDatabaseWritesTheTextTypedIntoAField) {
  DbbForm* form = OpenForm(kTenFields);
  const int b = Field(u"b")->gadget;
  Ui::SetActiveGadget(b);
  Pump();
  Key(b, Ui::VK_End);
  Type(b, u"!");
  ASSERT_TRUE(Ui::IsGadgetVisible(form->dirty_label));
  sqlite3* db = G_DbbDatabase;
  // The file name is asked for while the connection is open; after the close there is no handle
  // left to ask.
  const std::u16string file = DbFileName(db, u"main");
  ASSERT_TRUE(CloseDbbSessionDatabase());
  // A new connection reads the file, so the value found is one that was really written and not one
  // held by the form or its source.
  sqlite3* check = nullptr;
  ASSERT_EQ(DbOpen(file, true, &check), 0);
  EXPECT_EQ(DbQueryInt(check, u"SELECT count(*) FROM t WHERE id = 1 AND b = 'y!';", -1), 1);
  DbClose(check);
}

TEST_F(FormEdit, AStagedEditAsksOnCloseAndTextTheFieldRefusesKeepsTheWindow) {
  DbbForm* form = OpenForm(kTenFields);
  // A staged edit the form did not make (a script's SetField stages into the source).
  std::u16string error;
  // Column 2 is b. No control has the focus or typed text here, so the question on close can come
  // only from the staged cell.
  ASSERT_TRUE(DbbTableSource_SetCell(form->source, 0, 2, u"from a script", &error));
  Answer(Ui::Answer_Cancel);
  // 0 means that the window stayed open.
  EXPECT_EQ(CloseDbbWindow(1, session_), 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"Save changes to current record before closing?");
  EXPECT_EQ(Stored(u"SELECT b FROM t WHERE id = 1;"), u"y");
  // The edit is taken back in the source, behind the form's back. Loading row 0 again brings the
  // form in line, so the second half starts with nothing pending.
  DbbTableSource_RevertRow(form->source, 0);
  DBB_Form_LoadRecord(form, 0);
  // Text a REAL column will not take: Yes cannot save it, and the window keeps it.
  const int r = Field(u"r")->gadget;
  Ui::SetActiveGadget(r);
  Pump();
  Key(r, Ui::VK_End);
  // The control now holds "2.5abc", which is no number, so the save that Yes asks for fails.
  Type(r, u"abc");
  calls_.clear();
  Answer(Ui::Answer_Yes);
  EXPECT_EQ(CloseDbbWindow(1, session_), 0);
  // Two messages: the question about saving, then the error that explains why the window is still
  // open.
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].title, u"DB Builder - Validation Error");
  EXPECT_EQ(Ui::GetGadgetText(r), u"2.5abc");
  EXPECT_EQ(Stored(u"SELECT r FROM t WHERE id = 1;"), u"2.5");
}

TEST_F(FormEdit, OnValidateRulesMarkTheFieldAndTheCommitReportsOnlyTheFirstFailure) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, qty REAL);"
                           u"INSERT INTO t VALUES (1, 'x', 5);");
  DbbFormField* a = Field(u"a");
  DbbFormField* qty = Field(u"qty");
  qty->label = u"Qty";
  // A rule's result decides: the text "TRUE" passes, another text fails and is itself the message,
  // and the number 0 fails with a standard message built from the label. A rule that cannot be
  // evaluated lets the value through.
  struct Case {
    const char16_t* rule;
    int valid;
    const char16_t* error;
  } cases[] = {
      {u"\"Must be positive\"", 0, u"Must be positive"},
      {u"\"TRUE\"", 1, u""},
      {u"0.0", 0, u"Validation failed for field 'Qty'."},
      {u"no_such_name + 1", 1, u""},  // cannot be evaluated: logged, passes
  };
  for (const Case& c : cases) {
    // The field holds a raw pointer to its compiled rule, so the old one is freed before it is
    // replaced.
    if (qty->on_validate) ExprFree(qty->on_validate);
    qty->on_validate = ExprCompile(c.rule);
    // "6" differs from the stored 5, so the staged cell shows that the value was taken over even
    // when the rule refuses it.
    Ui::SetGadgetText(qty->gadget, u"6");
    DBB_Form_CollectAndValidate(form, qty->column_index);
    EXPECT_EQ(qty->valid, c.valid) << Utf16ToUtf8(c.rule);
    EXPECT_EQ(qty->validation_error, c.error) << Utf16ToUtf8(c.rule);
    EXPECT_EQ(DbbTableSource_CellValue(form->source, 0, qty->column_index), u"6");  // staged anyway
  }
  // The commit: "0" on both fields, only the first in field order is reported and focused.
  ExprFree(qty->on_validate);
  // The text "0" counts as false and gives the standard message; it is not shown as a message of
  // its own.
  qty->on_validate = ExprCompile(u"\"0\"");
  a->on_validate = ExprCompile(u"\"0\"");
  a->label = u"A";
  std::u16string error;
  EXPECT_EQ(DBB_Form_CommitRecord(form, &error, 0), 0);
  Pump();
  EXPECT_EQ(error, u"Validation failed for field 'A'.");
  EXPECT_EQ(Ui::GetActiveGadget(), a->gadget);
  EXPECT_EQ(form->focus_column, a->column_index);
  // The REAL column turned the inserted 5 into a floating-point number, hence "5.0". The staged 6
  // has not reached the file.
  EXPECT_EQ(Stored(u"SELECT qty FROM t;"), u"5.0");
  EXPECT_EQ(form->dirty, 1);
  // In find mode nothing is staged.
  DBB_Form_RevertRecord(form);
  DBB_Form_EnterFindMode(form, 0);
  EXPECT_EQ(form->dirty, 0) << "a find request is no edit of the record";
  Ui::SetGadgetText(qty->gadget, u"9");
  DBB_Form_CollectAndValidate(form, qty->column_index);
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, 0), 0);
}

TEST_F(FormEdit, AnOnSaveVetoWritesNothingAndRollsTheGlobalsBack) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'x');");
  std::vector<std::string> calls;
  G_DbbGlobalsTransaction.begin = [&] { calls.push_back("begin"); return 1; };
  G_DbbGlobalsTransaction.rollback = [&] { calls.push_back("rollback"); return 1; };
  G_DbbGlobalsTransaction.commit = [&] { calls.push_back("commit"); return 1; };
  int answer = 0;
  std::vector<std::u16string> scripts;
  // The script text is never run; the runner just notes it and returns answer, where 0 is the
  // veto. As answer is captured by reference, setting it to 1 later changes the outcome without a
  // new runner.
  G_DbbScriptSlots.formScriptRunner = [&](DbbForm*, const std::u16string& script, const std::u16string&) {
    scripts.push_back(script);
    return int64_t(answer);
  };
  form->on_save = u"return false;";
  std::u16string message;
  ASSERT_TRUE(DbbTableSource_SetCell(form->source, 0, Field(u"a")->column_index, u"new", &message));
  std::u16string error;
  EXPECT_EQ(DBB_Form_CommitRecord(form, &error, 1), 0);
  EXPECT_EQ(error, u"Save cancelled by trigger");
  // The globals' transaction is opened before the trigger runs, so anything the script changed in
  // them can be undone together with the refused save.
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "rollback"}));
  EXPECT_EQ(scripts.size(), 1u);
  EXPECT_EQ(Stored(u"SELECT a FROM t;"), u"x");
  // The edit stays staged after the veto. That is why the second commit has something to write
  // without a new SetCell.
  EXPECT_EQ(form->dirty, 1);
  // Allowed, it writes, and a second connection (another window) reads the new value.
  answer = 1;
  calls.clear();
  EXPECT_EQ(DBB_Form_CommitRecord(form, &error, 1), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "commit"}));
  sqlite3* other = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(dir_ + "/edit.sqlite"), true, &other), 0);
  {
    // The inner block ends the statement before its connection is closed.
    DbStatement s(other, u"SELECT a FROM t;");
    ASSERT_TRUE(s.Row());
    EXPECT_EQ(DbColumnText(s.get(), 0), u"new");
  }
  DbClose(other);
}

TEST_F(FormEdit, TriggersNestTenDeepAndABlankScriptRunsNothing) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'x');");
  int runs = 0, refused = 0;
  // The runner starts the same trigger again from inside itself, so each run nests one level
  // deeper until RunTrigger refuses.
  G_DbbScriptSlots.formScriptRunner = [&](DbbForm* f, const std::u16string& script, const std::u16string&) {
    ++runs;
    if (!DBB_Form_RunTrigger(f, u"on-save", script, 0)) ++refused;
    return int64_t(1);
  };
  // The outer call runs the script as level 1 and each run starts the next, up to level 10. The
  // eleventh call answers 0 without running. The ten calls around it still get 1, so just one
  // refusal is counted and the depth unwinds to 0.
  EXPECT_EQ(DBB_Form_RunTrigger(form, u"on-save", u"again()", 0), 1);
  EXPECT_EQ(runs, 10);
  EXPECT_EQ(refused, 1);  // the eleventh
  EXPECT_EQ(form->trigger_depth, 0);
  runs = 0;
  // Blanks and a tab count as no script. The answer is 1, as for a trigger that allowed the
  // action, and so is the answer for a null form.
  EXPECT_EQ(DBB_Form_RunTrigger(form, u"on-save", u"  \t ", 0), 1);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(DBB_Form_RunTrigger(nullptr, u"on-save", u"x", 0), 1);
}

TEST_F(FormEdit, DeleteAsksRunsItsTriggerAndKeepsARefusedRecordWithItsEdits) {
  DbbForm* form = OpenForm(u"PRAGMA foreign_keys = ON;"
                           u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'x'), (2, 'y');"
                           u"CREATE TABLE tz(id INTEGER PRIMARY KEY, t_id INTEGER REFERENCES t(id));"
                           u"INSERT INTO tz VALUES (1, 1);");
  // SQLite keeps this setting per connection and not in the file, so it is set on the connection
  // the form deletes through.
  DbExec(G_DbbDatabase, u"PRAGMA foreign_keys = ON;");
  std::vector<std::u16string> asked, boxes;
  bool yes = true;
  // These two hooks take the place of the requesters and note title and text, so the order and
  // number of questions can be checked.
  G_DbbAskYesNo = [&](const std::u16string& title, const std::u16string& text) {
    asked.push_back(title + u": " + text);
    return yes;
  };
  G_DbbMessageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    boxes.push_back(title + u": " + text);
  };
  // Refused by the child row: the record and its edit stay, and the user is told.
  std::u16string message;
  // An edit is staged before the delete, to show that a refused delete does not throw it away.
  ASSERT_TRUE(DbbTableSource_SetCell(form->source, 0, Field(u"a")->column_index, u"edited", &message));
  DBB_DeleteRecord(form, 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], u"Delete Record: Are you sure you want to delete this record?");
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests for a prefix. What follows is the database's own wording, which is
  // left open.
  EXPECT_EQ(boxes[0].rfind(u"Delete Record: Could not delete the record: ", 0), 0u);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM t;"), u"2");
  EXPECT_EQ(DbbTableSource_CellValue(form->source, 0, Field(u"a")->column_index), u"edited");
  // An on-delete veto asks nothing; confirm 0 deletes without asking.
  DBB_Form_RevertRecord(form);
  // Row 1 is the record with id 2. No row of tz refers to it, so the database would allow this
  // delete and only the trigger stands in the way.
  DBB_Form_LoadRecord(form, 1);
  // 0 is the veto. The trigger runs before the question, so the user is not asked about a delete
  // that will not happen.
  G_DbbScriptSlots.formScriptRunner = [](DbbForm*, const std::u16string&, const std::u16string&) { return int64_t(0); };
  form->on_delete = u"return false;";
  asked.clear();
  DBB_DeleteRecord(form, 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Stored(u"SELECT count(*) FROM t;"), u"2");
  // An empty script runs nothing, so the vetoing runner still in the slot is not consulted.
  form->on_delete.clear();
  DBB_DeleteRecord(form, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Stored(u"SELECT count(*) FROM t WHERE id = 2;"), u"0");
  // Row 1 was deleted and was the last one, so the form steps back to row 0, the record with id 1.
  EXPECT_EQ(form->current_row, 0);  // the new last record
  EXPECT_EQ(Ui::GetGadgetText(Field(u"a")->gadget), u"x");
  // The last record of the table: row 0 of an empty table.
  DbExec(G_DbbDatabase, u"DELETE FROM tz;");
  DBB_DeleteRecord(form, 1);
  EXPECT_EQ(Stored(u"SELECT count(*) FROM t;"), u"0");
  EXPECT_EQ(form->current_row, 0);
  EXPECT_EQ(DbbTableSource_RowCount(form->source), 0);
}

TEST_F(FormEdit, FindRequestsOrTheirCriteriaAndEmptyCriteriaKeepTheRecord) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, ok BOOLEAN);"
                           u"INSERT INTO t VALUES (1, 'apple', 'red', 1), (2, 'pear', 'green', 0),"
                           u" (3, 'plum', 'blue', 1), (4, 'fig', 'red', 0);");
  // Row 2 is "plum". The find that follows has to come back to it and not to the first row.
  DBB_Form_LoadRecord(form, 2);
  DBB_Form_EnterFindMode(form, 0);
  EXPECT_EQ(DBB_Form_IsFindMode(form), 1);
  EXPECT_EQ(Ui::GetGadgetText(Field(u"a")->gadget), u"");
  EXPECT_EQ(Ui::GetGadgetColor(Field(u"a")->gadget, Ui::Color_Front), Ui::Rgb(128, 128, 128));
  EXPECT_EQ(Ui::GetGadgetState(Field(u"ok")->gadget), 0);
  // Requests are added by hand to get a counter text. The index counts from 0 and the text from 1,
  // so index 1 of 3 reads "2 of 3".
  form->find_requests.resize(3);
  form->find_request_index = 1;
  UpdateDbbCounter(session_);
  EXPECT_EQ(Ui::GetGadgetText(int(session_->counter_label)), u"Find Request 2 of 3");
  // Back to one request, with the index moved inside the shortened list before the find uses it.
  form->find_requests.resize(1);
  form->find_request_index = 0;
  EXPECT_EQ(DBB_Form_PerformFind(form), 0);  // nothing typed
  EXPECT_EQ(DBB_Form_IsFindMode(form), 0);
  EXPECT_EQ(form->current_row, 2);
  EXPECT_EQ(Ui::GetGadgetText(Field(u"a")->gadget), u"plum");
  EXPECT_EQ(Ui::GetGadgetColor(Field(u"a")->gadget, Ui::Color_Front), Ui::Rgb(225, 225, 225));
  // Two requests, one criterion each on two fields: records matching either.
  DBB_Form_EnterFindMode(form, 0);
  Ui::SetGadgetText(Field(u"a")->gadget, u"pear");
  // Stores "pear" in request 0. It has to happen before the controls are cleared for the second
  // request, or the first criterion would be lost.
  DBB_Form_CaptureFindRequest(form);
  form->find_requests.push_back({});
  form->find_request_index = 1;
  DBB_Form_ClearWidgets(form);
  Ui::SetGadgetText(Field(u"b")->gadget, u"blue");
  const int b = Field(u"b")->gadget;
  Ui::SetActiveGadget(b);
  Pump();
  // In find mode a plain Return performs the find. Request 0 matches pear and request 1 matches
  // plum, which has b = 'blue', so two records are expected.
  Key(b, Ui::VK_Return, u"\r");
  EXPECT_EQ(DBB_Form_IsFindMode(form), 0);
  // The found set's count runs on a worker; its arrival loads the first found record.
  for (int i = 0; i < 1000 && (DbbTableSource_IsCounting(form->source) || DbbTableSource_RowCount(form->source) != 2);
       ++i) {
    // Up to 1000 turns of 2 ms. The row count is waited for as well as the end of counting,
    // because the source learns the number from an event that has to be pumped first.
    Pump();
    usleep(2000);
  }
  Pump();
  EXPECT_EQ(DbbTableSource_RowCount(form->source), 2);
  EXPECT_EQ(Ui::GetGadgetText(Field(u"a")->gadget), u"pear");
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, -1), 0);
}

TEST_F(FormEdit, TabRunsThroughTheFieldsAndTheEditablePortals) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT); INSERT INTO t VALUES (1, 'x', 'y');");
  const int first = Field(u"id")->gadget, last = Field(u"b")->gadget;
  // Without portals or a related grid, Shift+Tab from the first field wraps to the last.
  Ui::SetActiveGadget(first);
  Pump();
  // The source has no portals yet, so going back from the first field can only wrap to b.
  Key(first, Ui::VK_Tab | Ui::KeyShift);
  EXPECT_EQ(Ui::GetActiveGadget(), last);
  for (int k = 0; k < 3; ++k) {
    DbbFormPortal p;
    // Portals are added by hand. Canvas_Keyboard lets the canvas take the focus; without it Tab
    // could not stop there.
    p.list_gadget = Ui::CanvasGadget(Ui::Any, In(300, 40 * k, 100, 30), Ui::Canvas_Keyboard);
    p.container = p.list_gadget;
    p.allow_edit = k == 1 ? 0 : 1;  // the middle one is read-only: no stop
    form->portals.push_back(p);
  }
  // The count is kept beside the vector and has to be set to match it.
  form->portal_count = 3;
  Key(last, Ui::VK_Tab, u"\t");
  EXPECT_EQ(Ui::GetActiveGadget(), form->portals[0].list_gadget);
  EXPECT_EQ(form->focus_in_related, 1);
  // Direction 0 goes forward. From portal 0 the read-only portal 1 is skipped and portal 2 gets
  // the focus; one more step wraps to the first field.
  DBB_Form_MoveFocus(form, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), form->portals[2].list_gadget);
  DBB_Form_MoveFocus(form, 0);
  EXPECT_EQ(Ui::GetActiveGadget(), first);
  EXPECT_EQ(form->focus_in_related, 0);
  Key(first, Ui::VK_Tab | Ui::KeyShift);
  EXPECT_EQ(Ui::GetActiveGadget(), form->portals[2].list_gadget);
  // The menu taking the focus keeps the portal current; a field click ends that.
  Ui::SetActiveGadget(-1);
  EXPECT_EQ(DBB_Form_ActivePortal(form), 2);
  Ui::SetActiveGadget(first);
  // Set by hand, as a click into a field would leave it. With the flag off, -1 says that no portal
  // is current.
  form->focus_in_related = 0;
  EXPECT_EQ(DBB_Form_ActivePortal(form), -1);
  // A lookup choice equal to the current value stages nothing.
  EXPECT_EQ(DbbFormApplyLookupChoice(form, Field(u"a"), u"x"), 0);
  EXPECT_EQ(DbbTableSource_IsRowDirty(form->source, 0), 0);
  EXPECT_EQ(DbbFormApplyLookupChoice(form, Field(u"a"), u"chosen"), 1);
  EXPECT_EQ(DbbTableSource_CellValue(form->source, 0, Field(u"a")->column_index), u"chosen");
}

TEST_F(FormEdit, AnchoredFieldsFollowTheWidthOnResize) {
  DbbForm* form = OpenForm(u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT);"
                           u"INSERT INTO t VALUES (1, 'x', 'y', 'z');");
  form->from_layout = 1;
  // The width the layout was designed for. Resizing measures growth against it, so a window of 800
  // gives 200 to share out.
  form->canvas_width = 600;
  form->related_top = 400;
  auto design = [](DbbFormField* f, int64_t left, int64_t right) {
    f->x = 180;
    f->width = 100;
    f->anchor_left = left;
    f->anchor_right = right;
  };
  DbbFormField* a = Field(u"a");
  DbbFormField* b = Field(u"b");
  DbbFormField* c = Field(u"c");
  // Both sides anchored: the field stays at 180 and takes the growth as width, 100 + 200 = 300.
  // With the right side alone it keeps its width and moves to 180 + 200 = 380. With the left side
  // alone nothing changes.
  design(a, 1, 1);
  design(b, 0, 1);
  design(c, 1, 0);
  DBB_Form_Resize(form, 800, 600);
  EXPECT_EQ(Ui::GadgetWidth(a->gadget), 300);
  EXPECT_EQ(Ui::GadgetX(a->gadget), 180);
  EXPECT_EQ(Ui::GadgetX(b->gadget), 380);
  EXPECT_EQ(Ui::GadgetWidth(b->gadget), 100);
  // The label moves with its field and keeps its distance of 164 to the left of it.
  EXPECT_EQ(Ui::GadgetX(b->label_gadget), 380 - 164);
  EXPECT_EQ(Ui::GadgetX(c->gadget), 180);
  EXPECT_EQ(Ui::GadgetWidth(c->gadget), 100);
  EXPECT_EQ(Ui::GadgetHeight(form->body), 355);
  // 300 is 300 less than the design width, which would give 100 - 300 = -200. The width stops at
  // 20 instead.
  DBB_Form_Resize(form, 300, 600);
  EXPECT_EQ(Ui::GadgetWidth(a->gadget), 20);  // never narrower
}

}  // namespace
