// The foreign-key lookup dialog opened from a large lookup field's "..." button over a real file:
// what it lists, the search narrowing the list (typed text that looks like SQL is only text), a
// double click or "OK" choosing a key, and Cancel or the close box changing nothing.
#include <gtest/gtest.h>

#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/form/related/lookup_dialog.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;
using namespace DialogTest;

// 500 customers "Customer 1" ... "Customer 500" and an order of customer 7.
std::u16string ParentOf500() {
  // The recursive query adds rows while i < 500, so the last one is 499 + 1 and the table ends at
  // 500. Each id equals the number in the name, so a test can tell a key from a display text: key
  // 7 belongs to "Customer 7".
  return u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
         u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
         u" INSERT INTO customers SELECT i, 'Customer ' || i FROM n;"
         u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), note TEXT);"
         u"INSERT INTO orders VALUES (1, 7, 'first')";
}

// Opens the orders table in the form view without a stored layout and builds the steps that a
// DialogScript plays in the dialog. The script is made before the click that opens the dialog, and
// its results are read after that click returns.
class LookupDialog : public LayoutFormTest::LayoutForm {
 protected:
  // An EXPECT does not leave the function, so each one is followed by its own null check, and the
  // caller has to assert the result. The pointer goes into form_->fields and must not be kept once
  // the form is built again.
  DbbFormField* OpenOrders() {
    session_ = OpenInWindow("lookup.sqlite", ParentOf500());
    EXPECT_NE(session_, nullptr);
    if (!session_) return nullptr;
    SwitchDbbTable(u"orders", session_);
    SetDbbViewMode(1, session_);
    form_ = session_->form;
    EXPECT_NE(form_, nullptr);
    if (!form_) return nullptr;
    for (DbbFormField& f : form_->fields)
      if (f.column_name == u"customer_id") return &f;
    return nullptr;
  }
  // Looked up from the window handed to the step, because the dialog does not exist yet when the
  // script is written.
  static int List(int window) { return NthGadget(window, Ui::Gadget_VirtualList); }
  // Waits for the dialog's list to show that many rows (the search runs on a worker).
  static Step WaitForRows(int64_t rows) {
    // `rows` is captured by value, as the step runs after this function has returned.
    return [rows](int window) { return Ui::VirtualListRowCount(List(window)) == rows; };
  }
  static Step SearchFor(const std::u16string& text) {
    // The text is copied into the step, since the reference would be dead by the time it runs.
    return Do([text](int window) {
      Ui::SetGadgetText(NthGadget(window, Ui::Gadget_String), text);
      Click(window, u"Search");
    });
  }
  // Tells a staged key from an untouched record: choosing 123 makes this true, Cancel leaves it
  // false.
  bool Dirty() const { return DbbTableSource_IsRowDirty(form_->source, -1); }

  DbbForm* form_ = nullptr;
};

TEST_F(LookupDialog, ListsFiftyNarrowsBySearchAndADoubleClickStagesTheKey) {
  DbbFormField* field = OpenOrders();
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->lookup_large, 1);
  ASSERT_TRUE(Ui::IsGadget(field->lookup_button));
  EXPECT_EQ(Ui::GetGadgetText(field->gadget), u"7");

  std::u16string title, searchFocused, firstKey, firstName;
  std::vector<std::u16string> narrowed;
  // The expected row counts go 50, 11, 0, 1. Neighbouring counts differ, so a wait cannot be met
  // by the list of the search before it.
  DialogScript script({
      WaitForRows(50),
      Do([&](int window) {
        title = Ui::GetWindowTitle(window);
        searchFocused = Ui::GetActiveGadget() == NthGadget(window, Ui::Gadget_String) ? u"yes" : u"no";
        firstKey = Ui::VirtualListCellText(List(window), 0, 0);
        firstName = Ui::VirtualListCellText(List(window), 0, 1);
      }),
      SearchFor(u"Customer 49"),
      WaitForRows(11),  // 49 and 490 ... 499
      Do([&](int window) {
        for (int64_t r = 0; r < 11; ++r) narrowed.push_back(Ui::VirtualListCellText(List(window), r, 1));
      }),
      SearchFor(u"1'; DROP TABLE customers; --"),
      WaitForRows(0),
      SearchFor(u"Customer 123"),
      WaitForRows(1),
      Do([&](int window) { Ui::SimulateMouse(List(window), Ui::Mouse_DoubleClick, 20, 3); }),
  });
  Ui::SimulateMouse(field->lookup_button, Ui::Mouse_Click, 5, 5);
  EXPECT_TRUE(script.AllRun()) << script.StepsRun();
  EXPECT_EQ(script.Overrun(), 0);
  EXPECT_EQ(title, u"Select customers");
  EXPECT_EQ(searchFocused, u"yes");
  EXPECT_EQ(firstKey, u"1");  // ordered by the display text: "Customer 1", "Customer 10", ...
  EXPECT_EQ(firstName, u"Customer 1");
  ASSERT_EQ(narrowed.size(), 11u);
  EXPECT_EQ(narrowed.front(), u"Customer 49");
  EXPECT_EQ(narrowed.back(), u"Customer 499");

  EXPECT_EQ(Ui::GetGadgetText(field->gadget), u"123");
  EXPECT_EQ(field->editing, 1);
  EXPECT_TRUE(Dirty());
  // All 500 customers are still there, so the DROP TABLE typed into the search was never executed.
  DbStatement q(G_DbbDatabase, u"SELECT count(*) FROM customers;");
  ASSERT_TRUE(q.Row());
  EXPECT_EQ(DbColumnInt(q.get(), 0), 500);
}

TEST_F(LookupDialog, CancelTheCloseBoxAndOkWithoutASelectionStageNothing) {
  DbbFormField* field = OpenOrders();
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(Ui::IsGadget(field->lookup_button));
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The first case selects a row before Cancel, so there is a choice to discard; the last one
  // presses OK with nothing to answer.
  const Case cases[] = {
      {"cancel after choosing a row",
       {WaitForRows(50), Do([](int window) { Ui::SetGadgetState(List(window), 3); }),
        Do([](int window) { Click(window, u"Cancel"); })}},
      {"the close box", {WaitForRows(50), Do([](int window) { Ui::SimulateCloseRequest(window); })}},
      {"OK with no row selected", {WaitForRows(50), Do([](int window) { Click(window, u"OK"); })}},
  };
  // The cases share one form, so the value and the dirty state are checked after each, before the
  // next dialog opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script(c.steps);
    Ui::SimulateMouse(field->lookup_button, Ui::Mouse_Click, 5, 5);
    EXPECT_TRUE(script.AllRun());
    EXPECT_EQ(script.Overrun(), 0);
    EXPECT_EQ(Ui::GetGadgetText(field->gadget), u"7");
    EXPECT_FALSE(Dirty());
  }

  // "OK" with a row selected answers its key; choosing the key the field has stages nothing.
  DialogScript pickSeven({SearchFor(u"Customer 7"), WaitForRows(11), Do([](int window) {
                            // The 11 matches are 7 and 70 to 79; by display text "Customer 7"
                            // sorts before "Customer 70", which puts it at row 0.
                            Ui::SetGadgetState(List(window), 0);  // "Customer 7"
                            Click(window, u"OK");
                          })});
  Ui::SimulateMouse(field->lookup_button, Ui::Mouse_Click, 5, 5);
  EXPECT_TRUE(pickSeven.AllRun());
  EXPECT_EQ(Ui::GetGadgetText(field->gadget), u"7");
  EXPECT_FALSE(Dirty());
}

// No script is set up here, so both calls have to return without waiting for a user.
TEST_F(LookupDialog, WithoutADatabaseOrTableItAnswersTheCurrentValue) {
  EXPECT_EQ(DBB_LookupDialog(0, nullptr, u"customers", u"id", u"name", u"42"), u"42");
  // Opened only for its database: with a real connection, the empty table name is the one thing
  // left that can stop the lookup.
  OpenOrders();
  EXPECT_EQ(DBB_LookupDialog(0, G_DbbDatabase, u"", u"id", u"name", u"42"), u"42");
}

}  // namespace
