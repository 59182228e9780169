// The related-records panel of a default form over a real file: which referencing tables it
// offers (also after the schema changed), switching between them, its size, its rows following
// the record, adding and deleting there, and Shift+Tab back to the fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/related/related_panel.h"
#include "dbbuilder/ui/form/related/related_rows.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/input/ui_simulate.h"
#include "tests/dbbuilder/data/statement_trace.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;

// Opens a database in a window, switches it to a table's form and checks the related panel's
// gadgets, row counts and database contents after each action. OpenDefault leaves the session in
// session_ and hands back its form; the tests then load records by zero-based index, switch the
// child table, or add and delete through the panel functions. The count label is the usual
// witness, as it changes with both the record and the child table shown. The last test makes its
// form itself, because its statement trace has to run before the form exists.
class RelatedPanel : public LayoutFormTest::LayoutForm {
 protected:
  void TearDown() override {
    // Cleared before the base TearDown runs: a test may have installed a lambda that refers to its
    // own local variables, and those are gone by now.
    G_DbbMessageBox = {};
    LayoutFormTest::LayoutForm::TearDown();
  }
  // The table's default form in a window of the database made of the SQL.
  DbbForm* OpenDefault(const std::u16string& sql, const std::u16string& table) {
    session_ = OpenInWindow("panel.sqlite", sql);
    EXPECT_NE(session_, nullptr);
    // The table is chosen before the view mode, so that the form made by mode 1 is the one of this
    // table.
    SwitchDbbTable(table, session_);
    SetDbbViewMode(1, session_);
    EXPECT_NE(session_->form, nullptr);
    return session_->form;
  }
};

// Orders is created before Complaints, so a list in name order differs from one in creation order.
// Ann (1) has orders 1 and 2 and no complaint; Bob (2) has order 3 and complaint 1. The counts in
// the tests follow from this.
constexpr char16_t kCustomers[] =
    u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
    u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), total REAL);"
    u"CREATE TABLE Complaints(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id) ON DELETE RESTRICT,"
    u" text TEXT);"
    u"INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob');"
    u"INSERT INTO orders VALUES (1, 1, 10), (2, 1, 20), (3, 2, 30);"
    u"INSERT INTO Complaints VALUES (1, 2, 'late')";

TEST_F(RelatedPanel, ATableNobodyReferencesSaysSo) {
  DbbForm* form = OpenDefault(u"CREATE TABLE lone(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO lone VALUES (1, 'x')",
                              u"lone");
  // The title gadget exists even with nothing to list, since it carries the message; the grid and
  // the chooser do not.
  ASSERT_TRUE(Ui::IsGadget(form->related_title));
  EXPECT_EQ(Ui::GetGadgetText(form->related_title), u"No related records (no foreign keys reference this table)");
  EXPECT_EQ(form->related_grid, nullptr);
  EXPECT_FALSE(Ui::IsGadget(form->related_chooser));
  EXPECT_EQ(form->related_link_index, -1);
}

TEST_F(RelatedPanel, OneReferencingTableIsNamedAndItsRowsFollowTheRecord) {
  DbbForm* form = OpenDefault(u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
                              u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id));"
                              u"INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy');"
                              u"INSERT INTO orders VALUES (1, 1), (2, 1), (3, 2)",
                              u"customers");
  EXPECT_EQ(Ui::GetGadgetText(form->related_title), u"orders");
  EXPECT_FALSE(Ui::IsGadget(form->related_chooser));
  ASSERT_NE(form->related_grid, nullptr);
  EXPECT_EQ(form->related_grid->LeaveBackward, &DBB_RelatedGrid_LeaveBackward);
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"2 records");
  // Records count from 0, so 1 is Bob with one order and 2 is Cy with none.
  DBB_Form_LoadRecord(form, 1);
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"1 records");
  DBB_Form_LoadRecord(form, 2);
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"0 records");
  // With no rows there is no current row, which the grid shows as -1 and not as 0.
  EXPECT_EQ(form->related_grid->CurRow, -1);

  // Adding through the panel: a child of the current record, counted.
  ASSERT_GT(DBB_AddRelatedRecord(form, nullptr, 1), 0);
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"1 records");
  // Cy, id 3, is still the loaded record. Finding the new order under his id shows that the panel
  // filled in customer_id itself, as the call passed no values for it.
  DbStatement q(G_DbbDatabase, u"SELECT count(*) FROM orders WHERE customer_id = 3;");
  ASSERT_TRUE(q.Row());
  EXPECT_EQ(DbColumnInt(q.get(), 0), 1);

  // Shift+Tab out of the grid gives the fields the keyboard.
  form->focus_in_related = 1;
  // The flag was set by hand just before, so a 0 afterwards can only come from this handler.
  DBB_RelatedGrid_LeaveBackward(form->related_grid);
  EXPECT_EQ(form->focus_in_related, 0);
}

TEST_F(RelatedPanel, SeveralReferencingTablesAreOfferedInNameOrder) {
  DbbForm* form = OpenDefault(kCustomers, u"customers");
  ASSERT_EQ(form->related_links.size(), 2u);
  EXPECT_EQ(form->related_links[0].table, u"Complaints");
  EXPECT_EQ(form->related_links[1].table, u"orders");
  EXPECT_EQ(form->related_links[1].column, u"customer_id");
  EXPECT_EQ(form->related_links[1].parent_column, u"id");
  ASSERT_TRUE(Ui::IsGadget(form->related_chooser));
  EXPECT_EQ(Ui::CountGadgetItems(form->related_chooser), 2);
  EXPECT_EQ(Ui::GetGadgetItemText(form->related_chooser, 1), u"orders");
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"0 records");  // Ann has no complaints
  // Remembered to show that switching tables puts the new grid on the same canvas gadget.
  const int canvas = form->related_canvas;
  EXPECT_EQ(DBB_Form_SelectRelatedTable(form, 1), 0);
  EXPECT_EQ(form->related_canvas, canvas);
  EXPECT_EQ(DbbTableSource_TableName(form->related_source), u"orders");
  EXPECT_EQ(form->related_grid->Canvas, canvas);
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"2 records");
  // The pointer is kept to tell a grid left alone from one rebuilt with the same contents.
  DbbGridContext* grid = form->related_grid;
  EXPECT_EQ(DBB_Form_SelectRelatedTable(form, 1), 0);  // already shown: nothing changes
  EXPECT_EQ(form->related_grid, grid);
  // Two links have the indexes 0 and 1, so 2 is out of range. A refused call returns 1, as does
  // one with a null form; 0 means the table is shown.
  EXPECT_EQ(DBB_Form_SelectRelatedTable(form, 2), 1);
  EXPECT_EQ(DBB_Form_SelectRelatedTable(nullptr, 0), 1);

  // A small panel is built as 200 by 80.
  Ui::ResizeGadget(form->related_panel, -1, -1, 150, 60);
  DBB_Form_BuildRelatedPanel(form);
  // Both sizes asked for, 150 and 60, lie under the minimum. The canvas takes the full width of
  // 200 and 52 of the 80 in height, which leaves 28 for the rest of the panel.
  EXPECT_EQ(Ui::GadgetWidth(form->related_canvas), 200);
  EXPECT_EQ(Ui::GadgetHeight(form->related_canvas), 52);
}

TEST_F(RelatedPanel, AForeignKeyAddedLaterIsListedWithoutARestart) {
  DbbForm* form = OpenDefault(u"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
                              u"CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id));"
                              u"CREATE TABLE visits(id INTEGER PRIMARY KEY);"
                              u"INSERT INTO customers VALUES (1, 'Ann')",
                              u"customers");
  ASSERT_EQ(form->related_links.size(), 1u);
  // Another connection (another window) changes the schema.
  sqlite3* other = nullptr;
  // Opens the same file a second time, so the change does not pass through the form's own
  // connection and the panel has to find it by reading the schema again.
  ASSERT_EQ(DbOpen(DbFileName(G_DbbDatabase, u"main"), false, &other), 0);
  ASSERT_EQ(DbExec(other, u"ALTER TABLE visits ADD COLUMN customer_id INTEGER REFERENCES customers(id);"), 0);
  DbClose(other);
  DBB_Form_BuildRelatedPanel(form);
  ASSERT_EQ(form->related_links.size(), 2u);
  EXPECT_EQ(form->related_links[1].table, u"visits");
}

TEST_F(RelatedPanel, DeletingAPanelRowWithTheWindowHiddenAsksNothing) {
  DbbForm* form = OpenDefault(kCustomers, u"customers");
  // SQLite keeps this setting per connection, so it is switched on for the one the panel deletes
  // through. Nothing references orders, so the delete itself is still allowed.
  ASSERT_EQ(DbExec(G_DbbDatabase, u"PRAGMA foreign_keys = ON;"), 0);
  std::vector<std::u16string> boxes;
  G_DbbMessageBox = [&](const std::u16string& title, const std::u16string& text, int) {
    boxes.push_back(title + u": " + text);
  };
  int asked = 0;
  // Answers yes, so a question would not stop the delete; only the counter can reveal that one was
  // asked.
  G_DbbAskYesNo = [&](const std::u16string&, const std::u16string&) {
    ++asked;
    return true;
  };
  DBB_Form_SelectRelatedTable(form, 1);  // orders
  Ui::HideWindow(int(form->window));
  // Row 1 is Ann's second order, id 2. The delete leaves her one order in the label, and orders 1
  // and 3 in the table.
  form->related_grid->CurRow = 1;
  // Here 1 reports a row deleted, the reverse of DBB_Form_SelectRelatedTable, where 0 is success.
  EXPECT_EQ(DBB_DeleteRelatedRecord(form, nullptr, 1), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"1 records");
  DbStatement q(G_DbbDatabase, u"SELECT group_concat(id) FROM orders;");
  ASSERT_TRUE(q.Row());
  EXPECT_EQ(DbColumnText(q.get(), 0), u"1,3");
}

// The panel reads the current record's rows and nothing more: on a big child table a count of
// the whole table (its rows as the panel opens, its total on every record) froze the window.
TEST_F(RelatedPanel, OnlyTheCurrentRecordsRowsAreRead) {
  session_ = OpenInWindow("panel.sqlite", kCustomers);
  ASSERT_NE(session_, nullptr);
  SwitchDbbTable(u"customers", session_);
  std::vector<std::string> statements;
  {
    // Started before the view mode is set, so the statements that fill the panel on opening are
    // recorded too.
    Trace trace(G_DbbDatabase);
    SetDbbViewMode(1, session_);
    DbbForm* form = session_->form;
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->related_grid, nullptr);
    EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"0 records");  // Ann's complaints
    Ui::SimulateMouse(form->next_button, Ui::Mouse_Click, 5, 5);
    Pump();
    EXPECT_EQ(form->current_row, 1);
    EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"1 records");  // Bob's
    DBB_Form_SelectRelatedTable(form, 1);
    EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"1 records");  // his orders
    // The first row shown is order 3, Bob's, although it is the third row of the table: the source
    // holds the filtered rows, not the whole table.
    EXPECT_EQ(DbbTableSource_RowIdAt(form->related_source, 0), 3);
    Ui::SimulateMouse(form->prev_button, Ui::Mouse_Click, 5, 5);
    Pump();
    EXPECT_EQ(Ui::GetGadgetText(form->related_count_label), u"2 records");  // Ann's orders
    // Copied out because the trace ends with this block.
    statements = trace.statements;
  }
  for (const char* child : {"\"orders\"", "\"Complaints\""})
    for (const std::string& s : statements)
      if (s.find(std::string("FROM ") + child) != std::string::npos) {
        // A count over the whole child table has no WHERE and fails here. The statement is printed
        // with the failure, to show which one it was.
        EXPECT_NE(s.find("WHERE"), std::string::npos) << s;
      }
}

}  // namespace
