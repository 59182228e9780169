// The Field Options dialog driven through its gadgets: what it opens with, what OK stores in
// _dbb_fields, what Cancel and the close box leave, and a save that fails.
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_statement.h"
#include "dbbuilder/ui/dialogs/dbb_field_options_dialog.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "dbbuilder/ui/window/dbb_commands.h"
#include "platform/ui/input/ui_keys.h"
#include "tests/dbbuilder/ui/dbb_window_fixture.h"
#include "tests/dbbuilder/ui/dialogs/dialog_script.h"

namespace {

using namespace Dbb;
using namespace DialogTest;

// Opens the Field Options dialog on a described column and compares the stored row of _dbb_fields
// before and after. The description uses older spellings and an empty validation_when, so an OK
// without any edit already has values to normalise. Scripts are installed before the blocking
// call; the dialog is reached either through the window's event handler, which picks the column
// from the grid, or directly with a column index. Direct calls that are cancelled or given bad
// arguments must return 0 and leave the metadata alone.
constexpr char16_t kStock[] =
    u"CREATE TABLE stock(id INTEGER PRIMARY KEY, qty INTEGER);"
    u"INSERT INTO _dbb_fields (field_id, table_name, column_name, auto_enter_create, auto_enter_modify, "
    u"validation_kind, validation_params, validation_message, validation_when, default_value) "
    u"VALUES ('f-qty', 'stock', 'qty', 'creation_timestamp', 'timestamp', 'range', '1..9', 'Too many', '', '5');";

class FieldOptions : public DbbWindowTest::DbbWindowFixture {
 protected:
  DbbSession* Open() { return OpenInWindow("stock.db", kStock); }
  // The stored options of every described column, one line each.
  static std::u16string Fields() {
    std::u16string out;
    // In SQL a NULL joined to text gives NULL, so without the ifnull around each option a single
    // unset one would lose the whole line.
    DbStatement read(G_DbbDatabase,
                     u"SELECT column_name || '|' || ifnull(auto_enter_create,'') || '|' || ifnull(auto_enter_modify,'') "
                     u"|| '|' || ifnull(validation_kind,'') || '|' || ifnull(validation_params,'') || '|' || "
                     u"ifnull(validation_message,'') || '|' || ifnull(validation_when,'') || '|' || "
                     u"ifnull(default_value,'') FROM _dbb_fields WHERE table_name = 'stock' ORDER BY column_name;");
    while (read.Row()) out += DbColumnText(read.get(), 0) + u"\n";
    return out;
  }
};

TEST_F(FieldOptions, AliasesOpenOnTheirItemAndOkStoresTheCanonicalValues) {
  DbbSession* s = Open();
  ASSERT_NE(s->source, nullptr);
  // Columns count from 0, so 1 is qty; the event handler takes the column to edit from here.
  s->grid->CurCol = 1;
  std::vector<int64_t> shown;
  DialogScript script({Do([&](int w) {
    EXPECT_EQ(Ui::GetWindowTitle(w), u"Field Options - qty");
    EXPECT_EQ(Ui::WindowWidth(w), 520);
    EXPECT_EQ(Ui::WindowHeight(w), 440);
    EXPECT_FALSE(Ui::IsWindowEnabled(int(s->window)));
    // Read before OK is clicked. An alias that was not recognised would show here as a wrong item,
    // before it could be stored.
    for (int i = 0; i < 4; ++i) shown.push_back(Ui::GetGadgetState(NthGadget(w, Ui::Gadget_ComboBox, i)));
    EXPECT_EQ(Ui::GetGadgetText(NthGadget(w, Ui::Gadget_String, 0)), u"5");
    EXPECT_EQ(Ui::GetGadgetText(NthGadget(w, Ui::Gadget_String, 1)), u"1..9");
    Click(w, u"OK");
  })});
  HandleDbbWindowEvent(1008, s);
  EXPECT_TRUE(script.AllRun());
  EXPECT_EQ(script.Overrun(), 0) << "OK closed the dialog";
  EXPECT_EQ(shown, (std::vector<int64_t>{3, 1, 3, 0}));  // timestamp_created, timestamp_modified, numeric_range, commit
  // 'creation_timestamp', 'timestamp' and 'range' were stored under their canonical names and the
  // empty validation_when became commit, while the parameters, message and default are unchanged.
  EXPECT_EQ(Fields(), u"qty|timestamp_created|timestamp_modified|numeric_range|1..9|Too many|commit|5\n");
  EXPECT_TRUE(Ui::IsWindowEnabled(int(s->window)));
  DbbColumn c;
  // Asks the source and not the table, since a saved option has no effect in the window until the
  // source has read it again.
  DbbTableSource_GetColumn(s->source, 1, &c);
  EXPECT_EQ(c.AutoEnterCreate, u"timestamp_created") << "the source reloaded";
}

// Esc pressed in one of its fields closes it as the close box does (the field keeps Backspace).
TEST_F(FieldOptions, CancelTheCloseBoxAndEscLeaveTheMetadataAsItWas) {
  DbbSession* s = Open();
  const std::u16string before = Fields();
  enum How { kCancel, kCloseBox, kEscape };
  for (How how : {kCancel, kCloseBox, kEscape}) {
    SCOPED_TRACE(how);
    // Built inside the loop: its destructor removes the hook at the end of a round, and the next
    // round starts with its own steps.
    DialogScript script({Do([&](int w) {
      // Two gadgets are changed first, so that a way of closing which saved after all would show
      // in Fields().
      Ui::SetGadgetState(NthGadget(w, Ui::Gadget_ComboBox, 0), 1);
      const int field = NthGadget(w, Ui::Gadget_String, 2);
      Ui::SetGadgetText(field, u"changed");
      if (how == kCloseBox) {
        Ui::SimulateCloseRequest(w);
      } else if (how == kEscape) {
        // Puts the caret behind the text, so that Backspace takes the d of "changed". This shows
        // that the field handles its own keys and passes on only Esc.
        Ui::SimulateKey(w, field, Ui::VK_End);
        Ui::SimulateKey(w, field, Ui::VK_Back, u"\b");
        EXPECT_EQ(Ui::GetGadgetText(field), u"change");
        Ui::SimulateKey(w, field, Ui::VK_Escape, u"\x1b");
      } else {
        Click(w, u"Cancel");
      }
    })});
    EXPECT_EQ(DBB_FieldOptionsDialog(s->window, s->source, 1), 0);
    EXPECT_EQ(script.Overrun(), 0);
    EXPECT_EQ(Fields(), before);
  }
}

TEST_F(FieldOptions, AFailedSaveSaysWhyAndKeepsTheDialogOpen) {
  DbbSession* s = Open();
  const std::u16string before = Fields();
  ASSERT_EQ(DbExec(G_DbbDatabase, u"PRAGMA query_only = ON;"), 0);  // every write fails as on a read-only file
  int stillOpen = 0;
  // The save fails within the first step's click; the second runs on a later turn and can only do
  // so if a dialog is still open.
  DialogScript script({Do([](int w) { Click(w, u"OK"); }), Do([&](int w) {
                         stillOpen = Ui::IsWindow(w) && Ui::GetWindowTitle(w) == u"Field Options - qty";
                         Click(w, u"Cancel");
                       })});
  EXPECT_EQ(DBB_FieldOptionsDialog(s->window, s->source, 1), 0);
  // Ends the read-only state that this connection was put into above.
  DbExec(G_DbbDatabase, u"PRAGMA query_only = OFF;");
  EXPECT_EQ(stillOpen, 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text.rfind(u"Could not save the field options: ", 0), 0u) << Utf16ToUtf8(Messages()[0].text);
  // Longer than the bare prefix, so a reason really follows it.
  EXPECT_GT(Messages()[0].text.size(), std::u16string(u"Could not save the field options: ").size());
  EXPECT_EQ(Fields(), before);
}

TEST_F(FieldOptions, WithoutACurrentColumnTheFirstIsEditedAndBadArgumentsOpenNothing) {
  DbbSession* s = Open();
  // No current column: the event handler then falls back to column 0, the key.
  s->grid->CurCol = -1;
  std::u16string title;
  DialogScript script({Do([&](int w) {
    title = Ui::GetWindowTitle(w);
    Click(w, u"OK");
  })});
  HandleDbbWindowEvent(1008, s);
  EXPECT_EQ(title, u"Field Options - id");
  // The id had no description before, so OK adds one. Five empty options stand between the name
  // and commit, and the default after it is empty too.
  EXPECT_NE(Fields().find(u"id||||||commit|"), std::u16string::npos) << Utf16ToUtf8(Fields());

  // In turn: no parent, a number that is no window, no source, a column below 0, and column 2
  // where only 0 and 1 exist.
  const struct {
    int64_t parent;
    bool source;
    int64_t column;
  } bad[] = {{0, true, 0}, {999999, true, 0}, {s->window, false, 0}, {s->window, true, -1}, {s->window, true, 2}};
  for (const auto& b : bad) {
    // Its step runs only if a modal loop starts, which is the failure. A dialog opened by mistake
    // would then be closed after the grace period, so the test still ends.
    DialogScript never({Do([](int) { ADD_FAILURE() << "a dialog opened"; })});
    EXPECT_EQ(DBB_FieldOptionsDialog(b.parent, b.source ? s->source : nullptr, b.column), 0);
  }
}

}  // namespace
