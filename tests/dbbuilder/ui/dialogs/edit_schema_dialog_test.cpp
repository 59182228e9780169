// The Edit Schema dialog and its confirmations, driven through their gadgets over a real
// database: what the grid shows, the operations an Apply makes (compared with sqlite_master and
// every row before and after), the boxes and statuses of each refusal.
#include <sqlite3.h>

#include "core/text/number_text.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/schema/dbb_edit_schema_dialog.h"
#include "dbbuilder/ui/schema/dbb_edit_schema_model.h"
#include "dbbuilder/ui/schema/dbb_schema_confirm.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "platform/ui/input/ui_events.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

using namespace Dbb;
using namespace DialogTest;

// Runs the Edit Schema dialog on a small two-row table and checks what it leaves behind. Most
// tests build a script first, because its constructor installs the idle hook, then make a call
// that blocks in the modal loop while the steps press gadgets. What a step sees is copied into
// locals, or checked on the spot, since the gadgets belong to the open dialog. Once the call
// returns, the tests compare its result, the recorded message boxes and a text snapshot of the
// database. Two tests also call the column loader or the batch builder directly, without a dialog.
constexpr char16_t kGoods[] =
    u"CREATE TABLE goods(id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER CHECK (qty > 0));"
    u"INSERT INTO goods VALUES (1, 'nut', 5), (2, 'bolt', 7);";

// The gadgets of the Edit Schema dialog, by kind and order.
struct SchemaGadgets {
  // Handles found by position among gadgets of the same kind, so adding or moving a gadget in the
  // dialog shifts them. A position that does not exist gives -1.
  int tableName, name, defaultValue, check, type, notNull, grid, keyNote, status;
  // Steps build this anew from the window they are given, because that window may be a nested
  // dialog with gadgets of its own.
  explicit SchemaGadgets(int w)
      : tableName(NthGadget(w, Ui::Gadget_String, 0)),
        name(NthGadget(w, Ui::Gadget_String, 1)),
        defaultValue(NthGadget(w, Ui::Gadget_String, 2)),
        check(NthGadget(w, Ui::Gadget_String, 3)),
        type(NthGadget(w, Ui::Gadget_ComboBox, 0)),
        notNull(NthGadget(w, Ui::Gadget_CheckBox, 0)),
        grid(NthGadget(w, Ui::Gadget_VirtualList, 0)),
        keyNote(NthGadget(w, Ui::Gadget_Text, 5)),
        status(NthGadget(w, Ui::Gadget_Text, 6)) {}
};

// The dialog reads its columns on a worker: a script's steps act once they arrived (Apply takes
// input again).
bool ColumnsLoaded(int w) { return Ui::IsGadgetEnabled(GadgetByText(w, Ui::Gadget_Button, u"Apply Changes")); }

// A script whose first step waits for the columns, so that a test's own steps find a filled grid.
// That wait counts as a step too: three steps given make StepsRun() end at 4.
class SchemaScript : public DialogScript {
 public:
  explicit SchemaScript(std::vector<Step> steps) : DialogScript(AfterLoad(std::move(steps))) {}

 private:
  // Static because it runs while the base class is still being constructed, before there is an
  // object to call it on.
  static std::vector<Step> AfterLoad(std::vector<Step> steps) {
    // ColumnsLoaded serves as a step as it stands: while it answers false the script does not
    // advance, and it is asked again on the next empty turn.
    steps.insert(steps.begin(), ColumnsLoaded);
    return steps;
  }
};

// A row chosen as the user's click does: the selection moves and the list reports the change.
void SelectRow(int w, int row) {
  const SchemaGadgets g(w);
  Ui::SetGadgetState(g.grid, row);
  // The event is only queued here, so the fields still show the old row when this returns. A step
  // that reads or edits the new row's fields must therefore be a later one; the hook runs it once
  // the queue is empty again.
  Ui::PostEvent(Ui::Ev_Gadget, w, g.grid, 0, Ui::TypeChange);
}

class EditSchema : public DbbWindowTest::DbbWindowFixture {
 protected:
  // The extra SQL is appended to the table's own, so it can add rows to goods or describe it in
  // the _dbb tables.
  DbbSession* Open(const std::u16string& extra = u"") { return OpenInWindow("goods.db", kGoods + extra); }
  // The schema and every row of every user table.
  static std::u16string Snapshot() {
    std::u16string out;
    std::vector<std::u16string> tables;
    {
      // An underscore in LIKE matches any character, hence the escape. The leading % also leaves
      // out names with _dbb further in, such as the automatic indexes of those tables. Ordering by
      // name keeps the text independent of creation order, and ifnull covers entries without SQL.
      DbStatement master(G_DbbDatabase, u"SELECT type, name, ifnull(sql, '') FROM sqlite_master WHERE name NOT LIKE "
                                        u"'%\\_dbb%' ESCAPE '\\' ORDER BY name;");
      while (master.Row()) {
        out += DbColumnText(master.get(), 0) + u" " + DbColumnText(master.get(), 1) + u": " +
               DbColumnText(master.get(), 2) + u"\n";
        // Names are gathered first and read after this statement has gone out of scope. Indexes
        // and views are listed above by their SQL but have no rows of their own to read.
        if (DbColumnText(master.get(), 0) == u"table") tables.push_back(DbColumnText(master.get(), 1));
      }
    }
    for (const std::u16string& t : tables) {
      // The rowid order makes two snapshots comparable as plain text; it requires that the tables
      // under test have a rowid.
      DbStatement rows(G_DbbDatabase, u"SELECT * FROM " + QuoteSqlIdent(t) + u" ORDER BY rowid;");
      while (rows.Row()) {
        out += t + u":";
        // The second row of goods becomes "goods: 2 bolt 7", the form that the tests below search
        // for.
        for (int i = 0; i < sqlite3_column_count(rows.get()); ++i) out += u" " + DbColumnText(rows.get(), i);
        out += u"\n";
      }
    }
    return out;
  }
  // Blocks until the dialog closes, so the script must exist before this call. A test that doesn't
  // care about the touched tables passes nothing and a local list takes them.
  bool Run(DbbSession* s, std::vector<std::u16string>* touched = nullptr) {
    std::vector<std::u16string> local;
    return DBB_EditSchemaDialog(s->window, G_DbbDatabase, DbFileName(G_DbbDatabase, u"main"), u"goods",
                                touched ? touched : &local);
  }
};

TEST_F(EditSchema, LoadedColumnsShowTheirTypesAndOwnChecks) {
  DbbSession* s = Open();
  std::vector<DbbSchemaEditColumn> columns;
  ASSERT_TRUE(DBB_EditSchema_LoadColumns(G_DbbDatabase, u"goods", &columns));
  ASSERT_EQ(columns.size(), 3u);
  // Six cells joined by five line breaks: name, type and key mark come first, the check comes
  // last. For qty the three cells between type and check are empty, which gives the run of four
  // breaks.
  EXPECT_EQ(DBB_EditSchema_RowText(columns[0]), u"id\nINTEGER\nPK\n\n\n");
  EXPECT_EQ(DBB_EditSchema_RowText(columns[1]), u"name\nVARCHAR(20)\n\n\n\n");
  EXPECT_EQ(DBB_EditSchema_RowText(columns[2]), u"qty\nINTEGER\n\n\n\nqty > 0");
  // The expression is held without the word CHECK and its outer parentheses.
  EXPECT_EQ(columns[2].orig_check, u"qty > 0");
  EXPECT_FALSE(columns[2].field_id.empty());
  EXPECT_FALSE(DBB_EditSchema_LoadColumns(G_DbbDatabase, u"missing", &columns));

  // Starts with an entry so that the empty list below proves the dialog clears it even when it
  // fails.
  std::vector<std::u16string> touched = {u"stale"};
  // No script is installed, so no step presses a button here: the call has to come back by itself
  // after the failed load.
  EXPECT_FALSE(DBB_EditSchemaDialog(s->window, G_DbbDatabase, u"", u"missing", &touched));
  EXPECT_TRUE(touched.empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, u"Failed to load columns for table 'missing'.");
  EXPECT_TRUE(Ui::IsWindowEnabled(int(s->window)));
}

// The dialog opens before its columns are read; a Cancel on its first turn closes it once the
// read ended (or at once when it already had), with nothing changed and nothing said.
TEST_F(EditSchema, CancelOnTheFirstTurnClosesWithoutAChange) {
  DbbSession* s = Open();
  const std::u16string before = Snapshot();
  // A plain DialogScript on purpose: SchemaScript would wait for the columns and the first turn
  // would be missed.
  DialogScript script({Do([](int w) {
    const SchemaGadgets g(w);
    // The worker may win the race and finish before this step, so the loading state is checked
    // only while it lasts.
    if (!ColumnsLoaded(w)) {
      EXPECT_EQ(Ui::GetGadgetText(g.status), u"Loading columns…");
      EXPECT_FALSE(Ui::IsGadgetEnabled(g.tableName));
      EXPECT_TRUE(Ui::IsGadgetEnabled(GadgetByText(w, Ui::Gadget_Button, u"Cancel")));
    }
    Click(w, u"Cancel");
  })});
  EXPECT_FALSE(Run(s));
  // Zero means that the button closed the dialog, not the close requests sent after the grace
  // period.
  EXPECT_EQ(script.Overrun(), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Ui::IsWindowEnabled(int(s->window)));
}

// The operations of each kind of edit, the table's old name in the checks, new ones in the ops.
TEST_F(EditSchema, TheBatchFollowsTheEdits) {
  // No dialog is shown in this test; the window is opened for the database behind it.
  Open();
  std::vector<DbbSchemaEditColumn> loaded;
  ASSERT_TRUE(DBB_EditSchema_LoadColumns(G_DbbDatabase, u"goods", &loaded));
  // The table's new name is goods when it isn't renamed. A rename of the table comes first, so the
  // column rename after it already says stock.name; likewise change_type names the column n, not
  // name. Deletion outweighs the other edits and gives a single drop_table. A default set on a
  // loaded column gives no operation, nor does a new column that is dropped again.
  const struct {
    const char* what;
    std::function<void(std::vector<DbbSchemaEditColumn>&)> edit;
    const char16_t* newName;
    bool deleted;
    // One operation reads: op, table, .column, >new name, type, check, then a bar. Empty parts are
    // left out, so dropping qty reads "drop_column goods.qty|".
    std::u16string ops;
  } cases[] = {
      {"nothing", [](auto&) {}, u"goods", false, u""},
      {"a loaded default", [](auto& c) { c[1].default_value = u"x", c[1].has_default = 1; }, u"goods", false, u""},
      {"renames", [](auto& c) { c[1].name = u"title"; }, u"stock", false,
       u"rename_table goods>stock|rename_column stock.name>title|"},
      {"rename and type", [](auto& c) { c[1].name = u"n", c[1].type = u"TEXT"; }, u"goods", false,
       u"rename_column goods.name>n|change_type goods.n TEXT|"},
      {"checks", [](auto& c) { c[2].check_expr = u""; }, u"goods", false, u"clear_check goods.qty|"},
      {"a new check", [](auto& c) { c[1].check_expr = u"length(name) < 9"; }, u"goods", false,
       u"set_check goods.name length(name) < 9|"},
      {"drops", [](auto& c) { c[2].dropped = 1; }, u"goods", false, u"drop_column goods.qty|"},
      {"a new column dropped", [](auto& c) { c.push_back({}), c.back().is_new = c.back().dropped = 1; }, u"goods",
       false, u""},
      {"deletion", [](auto& c) { c[1].name = u"x"; }, u"other", true, u"drop_table goods|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, otherwise one case's edits would show up in the next one's
    // operations.
    auto columns = loaded;
    c.edit(columns);
    std::vector<DbbAlterOp> ops;
    const int n = DBB_EditSchema_BuildBatch(u"goods", c.newName, c.deleted, columns, &ops);
    std::u16string text;
    for (const DbbAlterOp& op : ops) {
      text += op.op + u" " + op.table_name;
      if (!op.column_name.empty()) text += u"." + op.column_name;
      if (!op.new_name.empty()) text += u">" + op.new_name;
      if (!op.column_type.empty()) text += u" " + op.column_type;
      if (!op.check_expr.empty()) text += u" " + op.check_expr;
      text += u"|";
    }
    // The returned count has to agree with the list, so that a caller may rely on either.
    EXPECT_EQ(n, int(ops.size()));
    EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.ops));
  }
}

TEST_F(EditSchema, VisitingEveryRowAndApplyingChangesNothing) {
  DbbSession* s = Open();
  const std::u16string before = Snapshot();
  std::vector<std::u16string> shown;
  SchemaScript script({Do([&](int w) {
                         EXPECT_EQ(Ui::GetWindowTitle(w), u"Edit Schema - goods");
                         EXPECT_EQ(Ui::WindowWidth(w), 740);
                         EXPECT_FALSE(Ui::IsWindowEnabled(int(s->window)));
                         // Selecting is the last act of a step and the next step reads the result,
                         // as the change event has to be handled in between.
                         SelectRow(w, 1);
                       }),
                       Do([&](int w) {
                         const SchemaGadgets g(w);
                         // For name this gives "TEXT|" although the column is declared
                         // VARCHAR(20): the box shows a general type. Visiting the row must not
                         // count as a type change, which the unchanged snapshot at the end
                         // confirms.
                         shown.push_back(Ui::GetGadgetText(g.type) + u"|" + Ui::GetGadgetText(g.check));
                         EXPECT_FALSE(Ui::IsGadgetEnabled(g.defaultValue)) << "a loaded column's default";
                         SelectRow(w, 2);
                       }),
                       Do([&](int w) {
                         const SchemaGadgets g(w);
                         shown.push_back(Ui::GetGadgetText(g.type) + u"|" + Ui::GetGadgetText(g.check));
                         SelectRow(w, 0);
                       }),
                       Do([&](int w) {
                         EXPECT_EQ(Ui::GetGadgetText(SchemaGadgets(w).keyNote),
                                   u"(Primary Key column - PK flag is read-only in v1)");
                         Click(w, u"Apply Changes");
                       })});
  std::vector<std::u16string> touched;
  // Apply with nothing to do still counts as a success: the result is true, yet no table is
  // reported as touched.
  EXPECT_TRUE(Run(s, &touched));
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(script.Overrun(), 0);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"TEXT|", u"INTEGER|qty > 0"}));
  EXPECT_TRUE(touched.empty());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(Ui::IsWindowEnabled(int(s->window)));
}

TEST_F(EditSchema, RenamingTheTableAndAColumnKeepsTheRows) {
  DbbSession* s = Open();
  SchemaScript script({Do([](int w) {
                         // The table name belongs to no row, so it has to survive the change of
                         // selection that follows.
                         Ui::SetGadgetText(SchemaGadgets(w).tableName, u"stock");
                         SelectRow(w, 1);
                       }),
                       Do([](int w) { Ui::SetGadgetText(SchemaGadgets(w).name, u" title "); }),
                       Do([](int w) { Click(w, u"Apply Changes"); })});
  std::vector<std::u16string> touched;
  EXPECT_TRUE(Run(s, &touched));
  EXPECT_EQ(script.Overrun(), 0);
  ASSERT_FALSE(touched.empty());
  // The list starts with the name the table had when the dialog opened, not with its new one.
  EXPECT_EQ(touched.front(), u"goods");
  const std::u16string after = Snapshot();
  // The blanks typed around title are gone, and the declared VARCHAR(20) is kept although the type
  // box shows TEXT. The quotes are those around the new names in the stored SQL.
  EXPECT_NE(after.find(u"table stock: CREATE TABLE \"stock\"(id INTEGER PRIMARY KEY, \"title\" VARCHAR(20)"),
            std::u16string::npos)
      << Utf16ToUtf8(after);
  EXPECT_NE(after.find(u"stock: 1 nut 5\nstock: 2 bolt 7\n"), std::u16string::npos) << Utf16ToUtf8(after);
}

TEST_F(EditSchema, RemoveAddAndTheRefusals) {
  DbbSession* s = Open();
  const std::u16string before = Snapshot();
  std::u16string added;
  // The first click comes before any selection, so it acts on the row the dialog opens with, the
  // key. The boxes need no step of their own; they are read from Messages() afterwards.
  SchemaScript script(
      {Do([](int w) { Click(w, u"- Remove"); }),  // row 0 is the key
       Do([](int w) { SelectRow(w, 2); }), Do([](int w) { Click(w, u"- Remove"); }),
       Do([](int w) { Click(w, u"+ Add Column"); }), Do([&](int w) {
         const SchemaGadgets g(w);
         added = Ui::GetGadgetText(g.name);
         // Three loaded, one removed, one added: the removed column is no longer listed.
         EXPECT_EQ(Ui::VirtualListRowCount(g.grid), 3);
         EXPECT_TRUE(Ui::IsGadgetEnabled(g.defaultValue)) << "a new column's default";
         // Only blanks, which must be refused like an empty name. The dialog stays open after the
         // refusal, so the last step finds it and cancels.
         Ui::SetGadgetText(g.tableName, u"  ");
         Click(w, u"Apply Changes");
       }),
       Do([](int w) { Click(w, u"Cancel"); })});
  EXPECT_FALSE(Run(s));
  // Numbered 4 although three rows are listed: the removed column still counts, so the new name
  // doesn't reuse a number.
  EXPECT_EQ(added, u"col_4");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].title, u"Warning");
  EXPECT_EQ(Messages()[0].text, u"Cannot delete a primary key column in this step.");
  EXPECT_EQ(Messages()[1].text, u"Table name cannot be empty.");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditSchema, DeleteTableSendsOneDropWhateverTheNameField) {
  DbbSession* s = Open();
  // Set before the dialog runs, because the question comes up inside the first step's click.
  Answer(Ui::Answer_Yes);
  std::u16string status;
  SchemaScript script({Do([](int w) { Click(w, u"Delete Table..."); }), Do([&](int w) {
                         const SchemaGadgets g(w);
                         status = Ui::GetGadgetText(g.status);
                         EXPECT_FALSE(Ui::IsGadgetEnabled(g.grid));
                         // A new name typed after the mark must not turn into a rename or change
                         // which table is dropped: goods is the one reported below.
                         Ui::SetGadgetText(g.tableName, u"renamed");
                         Click(w, u"Apply Changes");
                       })});
  std::vector<std::u16string> touched;
  EXPECT_TRUE(Run(s, &touched));
  EXPECT_EQ(status, u"Table marked for deletion. Click 'Apply Changes' to confirm.");
  EXPECT_EQ(Messages()[0].text,
            u"Are you sure you want to permanently delete table 'goods'?\nThis action cannot be undone once applied.");
  EXPECT_EQ(touched, std::vector<std::u16string>{u"goods"});
  // Empty because goods was the only user table and the _dbb tables are filtered out.
  EXPECT_EQ(Snapshot(), u"");
}

TEST_F(EditSchema, ALayoutOnADroppedColumnAsksFirstAndCancelKeepsTheSchema) {
  // The layout's JSON names qty, the column removed below, and that reference is what brings up
  // the warning.
  DbbSession* s = Open(u"INSERT INTO _dbb_layouts (layout_id, table_name, layout_name, kind, layout_def_json) "
                       u"VALUES ('l1', 'goods', 'Main', 'form', '{\"widgets\": [{\"column_name\": \"qty\"}]}');");
  const std::u16string before = Snapshot();
  // Starts at -1 so that a step which never ran can't pass for an empty list.
  int64_t listed = -1;
  std::u16string status;
  // Apply opens a nested dialog whose window is then the one given to the steps. The title waits
  // keep each action on its own dialog: first the warning, then the editor once the warning has
  // closed.
  SchemaScript script({Do([](int w) { SelectRow(w, 2); }), Do([](int w) { Click(w, u"- Remove"); }),
                       Do([](int w) { Click(w, u"Apply Changes"); }),
                       InDialog(u"Layout References Warning",
                                [&](int w) {
                                  listed = Ui::VirtualListRowCount(NthGadget(w, Ui::Gadget_VirtualList));
                                  Click(w, u"Cancel");
                                }),
                       InDialog(u"Edit Schema - goods", [&](int w) {
                         status = Ui::GetGadgetText(SchemaGadgets(w).status);
                         Click(w, u"Cancel");
                       })});
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(status, u"Apply cancelled due to layout dependencies.");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditSchema, ConversionFailuresListFiftyAndConfirmUntouchedAborts) {
  std::u16string rows;
  // 120 rows with ids 10 to 129, clear of the ids 1 and 2 in use, and with qty 1 to satisfy the
  // check. With nut and bolt that makes 122 names that are no integers.
  for (int i = 10; i < 130; ++i) rows += u"INSERT INTO goods VALUES (" + FormatIntU16(i) + u", 'word" + FormatIntU16(i) + u"', 1);";
  DbbSession* s = Open(rows);
  const std::u16string before = Snapshot();
  std::u16string text, status;
  int64_t listed = -1;
  SchemaScript script({Do([](int w) { SelectRow(w, 1); }),
                       Do([](int w) { Ui::SetGadgetState(SchemaGadgets(w).type, 1); }),  // INTEGER
                       Do([](int w) { Click(w, u"Apply Changes"); }),
                       InDialog(u"Conversion Failures - goods",
                                [&](int w) {
                                  text = Ui::GetGadgetText(NthGadget(w, Ui::Gadget_Text));
                                  listed = Ui::VirtualListRowCount(NthGadget(w, Ui::Gadget_VirtualList));
                                  // Confirmed without resolving a single row, which has to abort
                                  // the apply rather than convert anything.
                                  Click(w, u"Confirm");
                                }),
                       InDialog(u"Edit Schema - goods", [&](int w) {
                         status = Ui::GetGadgetText(SchemaGadgets(w).status);
                         Click(w, u"Cancel");
                       })});
  EXPECT_FALSE(Run(s));
  // rfind with position 0 matches only at the start, so this tests for a prefix. The text gives
  // the full count while the list stops at its limit.
  EXPECT_EQ(text.rfind(u"Warning: 122 row(s) cannot be converted to the new type.\n", 0), 0u) << Utf16ToUtf8(text);
  EXPECT_EQ(listed, kConversionListLimit);
  EXPECT_EQ(status, u"Apply cancelled: conversion resolution aborted.");
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(EditSchema, AFailingBatchKeepsTheEditsAndASuccessReportsTheTables) {
  DbbSession* s = Open();
  const std::u16string before = Snapshot();
  std::u16string kept, status;
  // The whole exchange happens in one dialog: a bad check, the refusal, a corrected check, and a
  // second Apply that succeeds and closes it.
  SchemaScript script({Do([](int w) { SelectRow(w, 2); }),
                       Do([](int w) { Ui::SetGadgetText(SchemaGadgets(w).check, u"qty >>> ("); }),
                       Do([](int w) { Click(w, u"Apply Changes"); }),
                       [&](int w) {
                         const SchemaGadgets g(w);
                         // Apply is disabled while the worker runs the batch. Reading earlier
                         // would catch the progress state instead of the error, so the step
                         // answers false until the button is back.
                         if (!Ui::IsGadgetEnabled(GadgetByText(w, Ui::Gadget_Button, u"Apply Changes")))
                           return false;  // the worker
                         status = Ui::GetGadgetText(g.status);
                         // Read before the field is overwritten: the rejected text has to be there
                         // still for the user to correct.
                         kept = Ui::GetGadgetText(g.check);
                         Ui::SetGadgetText(g.check, u"qty >= 0");
                         return true;
                       },
                       Do([](int w) { Click(w, u"Apply Changes"); })});
  // Goes through the window's event handler instead of Run, so the box that reports the update is
  // covered as well.
  HandleDbbWindowEvent(1033, s);
  EXPECT_EQ(status.rfind(u"Error: ", 0), 0u) << Utf16ToUtf8(status);
  EXPECT_EQ(kept, u"qty >>> (");
  const auto m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].title, u"Schema Error");
  // "Error: " has 7 characters; what follows it in the status must be the reason given in the box.
  EXPECT_EQ(m[0].text, u"Failed to apply schema changes:\n" + status.substr(7));
  EXPECT_EQ(m[1].title, u"Schema Updated");
  EXPECT_NE(m[1].text.find(u"goods"), std::u16string::npos);
  const std::u16string after = Snapshot();
  EXPECT_NE(after, before);
  // The new check is in the stored SQL and both rows came through the change unaltered.
  EXPECT_NE(after.find(u"CHECK (qty >= 0)"), std::u16string::npos) << Utf16ToUtf8(after);
  EXPECT_NE(after.find(u"goods: 1 nut 5\ngoods: 2 bolt 7\n"), std::u16string::npos);
}

}  // namespace
