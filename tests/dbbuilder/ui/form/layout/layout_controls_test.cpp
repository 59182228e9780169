// The controls a layout's widgets get: labels and markers, the large lookup, choices as
// drop-downs and option sets, buttons, static widgets and the portal's grid; and the per-record
// pass: Hide-When truth, the field being typed in, templates, formats and their log lines.
#include <string>

#include "dbbuilder/data/meta/relationships.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_later.h"
#include "dbbuilder/ui/form/form_load.h"
#include "dbbuilder/ui/form/form_state.h"
#include "dbbuilder/ui/grid/dbb_grid.h"
#include "platform/ui/drawing/ui_drawing.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "platform/ui/windows/ui_windows.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;
using LayoutFormTest::LayoutForm;

std::u16string N(int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

TEST_F(LayoutForm, FieldControlsByWidget) {
  // The recursive query fills big with ids 1 to 250, titled t1 to t250, enough rows for the lookup
  // on big_id to count as large.
  const std::u16string sql =
      u"CREATE TABLE big(id INTEGER PRIMARY KEY, title TEXT);"
      u"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 250) INSERT INTO big SELECT i, "
      u"'t' || i FROM k;"
      u"CREATE TABLE rows(id INTEGER PRIMARY KEY, big_id INTEGER REFERENCES big(id), kind TEXT, mode TEXT, "
      u"must TEXT NOT NULL);"
      u"INSERT INTO rows VALUES (1, 3, 'b', 'x', 'm')";
  DbbForm* form = OpenLayout(sql, u"rows",
                             u"{\"widgets\": ["
                             u"{\"binding\": \"must\", \"label_width\": 0},"
                             u"{\"binding\": \"big_id\", \"x\": 100, \"y\": 40, \"width\": 50},"
                             u"{\"binding\": \"kind\", \"type\": \"choice\", \"display_mode\": \"radio_set\","
                             u" \"options\": [\"a\", \"b\", \"c\"], \"width\": 120, \"y\": 80, \"height\": 70},"
                             u"{\"binding\": \"mode\", \"type\": \"choice\", \"display_mode\": \"Radio_Set\","
                             u" \"options\": [\"x\", 5], \"y\": 160},"
                             u"{\"type\": \"Button\", \"label\": \"Go\", \"y\": 200},"
                             u"{\"type\": \"static_text\", \"text\": \"Hello\", \"y\": 230},"
                             u"{\"type\": \"tab_control\", \"y\": 260, \"height\": 80},"
                             u"{\"type\": \"static_line\", \"y\": 350, \"height\": 2},"
                             u"{\"type\": \"gauge\", \"y\": 360}"
                             u"]}");
  // Nine widgets split into four bound fields and five statics. Each list keeps the order of the
  // layout, which the statics indexes below rely on.
  ASSERT_EQ(form->field_count, 4);
  const DbbFormField* must = Field(u"must");
  // A label_width of 0 drops the label and the required marker with it, even though must is NOT
  // NULL.
  EXPECT_FALSE(Ui::IsGadget(must->label_gadget));
  EXPECT_FALSE(Ui::IsGadget(must->required_marker));

  const DbbFormField* big = Field(u"big_id");
  EXPECT_EQ(big->lookup_large, 1);
  // The width of 50 is raised to 60, and the button is placed from the raised width: 100 + 60 + 5
  // = 165.
  EXPECT_EQ(Ui::GadgetWidth(big->gadget), 60);
  EXPECT_EQ(Ui::GadgetX(big->lookup_button), 165);
  EXPECT_EQ(Ui::GetGadgetText(big->lookup_button), u"...");

  const DbbFormField* kind = Field(u"kind");
  ASSERT_EQ(kind->option_gadgets.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    // Options are stacked 22 apart at 0, 22 and 44. The widget's own y of 80 does not appear, so
    // these positions count from the field's box and not from the form. The width is 120 less 8.
    EXPECT_EQ(Ui::GadgetY(kind->option_gadgets[k]), int(22 * k));
    EXPECT_EQ(Ui::GadgetWidth(kind->option_gadgets[k]), 112);
    EXPECT_EQ(Ui::GadgetKindOf(kind->option_gadgets[k]), Ui::Gadget_Option);
  }
  // option_values is keyed by the option's index written as text, starting at "0", so "1" leads to
  // the second option.
  EXPECT_EQ(kind->option_values.at(u"1"), u"b");

  const DbbFormField* mode = Field(u"mode");  // "Radio_Set" is not "radio_set": a drop-down
  EXPECT_EQ(Ui::GadgetKindOf(mode->gadget), Ui::Gadget_ComboBox);
  // The number 5 in the options still takes an item, which keeps item indexes in step with the
  // layout's list.
  EXPECT_EQ(Ui::CountGadgetItems(mode->gadget), 2);
  EXPECT_EQ(mode->option_values.at(u"1"), u"");  // a non-string option is empty

  ASSERT_EQ(form->statics.size(), 5u);
  EXPECT_EQ(Ui::GetGadgetText(form->statics[0].gadget), u"Go");
  EXPECT_FALSE(Ui::HasGadgetProperty(form->statics[0].gadget, "DBB_Form"));  // "Button": no click action
  EXPECT_EQ(Ui::GetGadgetText(form->statics[1].gadget), u"Hello");
  EXPECT_EQ(form->statics[1].template_text, u"Hello");
  EXPECT_EQ(Ui::GadgetKindOf(form->statics[2].gadget), Ui::Gadget_Panel);
  // The layout names no tabs, and the control still gets two.
  EXPECT_EQ(Ui::CountGadgetItems(form->statics[2].gadget), 2);
  EXPECT_EQ(Ui::GadgetKindOf(form->statics[3].gadget), Ui::Gadget_Container);
  // An unknown type is not dropped: it becomes a placeholder that shows the type's name.
  EXPECT_EQ(Ui::GetGadgetText(form->statics[4].gadget), u"[Unknown: gauge]");
}

TEST_F(LayoutForm, APortalOfARelationshipGetsASortedGridOfTheRecordsLines) {
  const std::u16string sql =
      u"CREATE TABLE orders(id INTEGER PRIMARY KEY, ref TEXT);"
      u"CREATE TABLE lines(id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders(id), qty INTEGER);"
      u"INSERT INTO orders VALUES (1, 'A');"
      u"INSERT INTO lines VALUES (1, 1, 5), (2, 1, 7)";
  // The first build only opens the database. The portal layout needs a rel_id, and that is known
  // only after the foreign key has been synced into a relationship and loaded, so the order of
  // these calls matters.
  OpenLayout(sql, u"orders", u"{\"widgets\": []}");
  std::vector<DbbRelationship> rels;
  ASSERT_TRUE(SyncFromSchema(G_DbbDatabase));
  ASSERT_TRUE(LoadRelationships(G_DbbDatabase, rels));
  ASSERT_EQ(rels.size(), 1u);
  DbbForm* form = Rebuild(u"{\"widgets\": [{\"type\": \"portal\", \"rel_id\": \"" + rels[0].rel_id +
                          u"\", \"sort_column\": \"QTY\", \"sort_direction\": \"desc\", \"row_height\": 30,"
                          u" \"allow_edit\": true, \"visible_columns\": [\"qty\", \"id\"]}]}");
  ASSERT_EQ(form->portals.size(), 1u);
  const DbbFormPortal& p = form->portals[0];
  EXPECT_EQ(p.missing_relationship, 0);
  // The layout gives only the rel_id. The table and both key columns come from the relationship,
  // here lines.order_id pointing to orders.id.
  EXPECT_EQ(p.related_table, u"lines");
  EXPECT_EQ(p.foreign_key_column, u"order_id");
  EXPECT_EQ(p.parent_key_column, u"id");
  EXPECT_EQ(p.visible_columns, u"qty,id");
  ASSERT_NE(p.grid, nullptr);
  // The JSON value true does count for allow_edit, unlike the style flags of format rules.
  EXPECT_EQ(p.grid->ReadOnly, 0);
  EXPECT_EQ(p.grid->RowHeight, 30);
  // 2 stands for descending. The sort is applied although the layout writes the column as QTY and
  // the table as qty.
  EXPECT_EQ(DbbTableSource_SortDirection(p.source), 2);
  EXPECT_EQ(DbbTableSource_RowCount(p.source), 2);  // the lines of order 1
  EXPECT_EQ(Ui::GetGadgetProperty(p.list_gadget, "DBB_PortalIndex"), 0);
}

TEST_F(LayoutForm, HideWhenTruthTemplatesAndFormatsFollowTheRecord) {
  // Column h holds texts. The id field tests h as it is and the amount field tests h + 0.0, so the
  // same stored value is judged once as text and once as a number.
  const std::u16string sql =
      u"CREATE TABLE t(id INTEGER PRIMARY KEY, h TEXT, amount REAL);"
      u"INSERT INTO t VALUES (1, '0', 5), (2, 'false', 7), (3, '0.0', 0), (4, '0.5', 1)";
  DbbForm* form = OpenLayout(sql, u"t",
                             u"{\"widgets\": ["
                             u"{\"binding\": \"id\", \"hide_when\": \"h\"},"
                             u"{\"binding\": \"amount\", \"y\": 40, \"hide_when\": \"h + 0.0\", \"tooltip\": \"<<amount>> EUR\","
                             u" \"conditional_format_rules\": [{\"condition\": \"amount > 6\", \"fill_color\": -1,"
                             u" \"bold\": 1}]},"
                             u"{\"type\": \"static_text\", \"y\": 80, \"template\": \"Total: <<amount>>\","
                             u" \"hide_when\": \"(\"}"
                             u"]}");
  ASSERT_EQ(form->field_count, 2);
  const DbbFormField* id = Field(u"id");
  const DbbFormField* amount = Field(u"amount");
  const int text = form->statics[0].gadget;
  auto hidden = [](int g) { return !Ui::IsGadgetVisible(g); };
  Ui::ShowWindow(int(session_->window));
  // Row 0: the text "0" shows; as a real 0.0 shows too.
  EXPECT_FALSE(hidden(id->gadget));
  EXPECT_FALSE(hidden(amount->gadget));
  // The REAL value 5 is filled in without decimals.
  EXPECT_EQ(Ui::GetGadgetText(text), u"Total: 5");
  EXPECT_EQ(amount->tooltip_text, u"5 EUR");
  // Record indexes start at 0, so this loads the row with id 2.
  DBB_Form_LoadRecord(form, 1);  // "false" is a text that is neither empty nor "0"
  EXPECT_TRUE(hidden(id->gadget));
  // The label is hidden together with its control.
  EXPECT_TRUE(hidden(id->label_gadget));
  EXPECT_EQ(Ui::GetGadgetText(text), u"Total: 7");
  // Fill -1 with bold: the background stays the base colour, only the font changes.
  EXPECT_EQ(Ui::GetGadgetColor(amount->gadget, Ui::Color_Back), Ui::Rgb(38, 38, 38));
  DBB_Form_LoadRecord(form, 2);  // "0.0": the text shows, the real 0.0 shows
  // As text, "0.0" is neither empty nor exactly "0", so it counts as true and hides id. The same
  // value as a number is zero, so amount stays.
  EXPECT_TRUE(hidden(id->gadget));
  EXPECT_FALSE(hidden(amount->gadget));
  DBB_Form_LoadRecord(form, 3);  // 0.5 hides
  EXPECT_TRUE(hidden(amount->gadget));
  // The field being typed in stays until it is read back.
  form->fields[0].editing = 1;
  DBB_Form_LoadRecord(form, 1);
  // The flag is set again after the load, so that the pass below sees it whatever the load did to
  // it.
  form->fields[0].editing = 1;
  DBB_Form_EvaluateHideWhen(form);
  // The record's h is "false", which hid id earlier. The editing flag overrides that, so the
  // control stays on screen while the user types.
  EXPECT_FALSE(hidden(id->gadget));
  form->fields[0].editing = 0;
  DBB_Form_EvaluateHideWhen(form);
  // Same record, same expression: with only the flag cleared, the next pass hides the field.
  EXPECT_TRUE(hidden(id->gadget));
  // The broken static Hide-When: one compile line and one syntax line for the whole build.
  for (int64_t row = 0; row < 4; ++row) DBB_Form_LoadRecord(form, row);
  EXPECT_EQ(LogWith("Hide-When compilation warning on static widget: ").size(), 1u);
  EXPECT_EQ(LogWith("Hide-When syntax error on static widget: (").size(), 1u);
}

TEST_F(LayoutForm, ABrokenHideWhenLogsOncePerBuild) {
  // Only column a is filled; SQLite assigns the ids itself because id is an INTEGER PRIMARY KEY.
  std::u16string sql = u"CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t(a) VALUES ";
  for (int i = 0; i < 20; ++i) sql += std::u16string(i ? u"," : u"") + u"('" + N(i) + u"')";
  // The expression is well formed but names an unknown field, so the problem shows up during
  // evaluation. Without the once-only rule it could be logged again for each of the 20 records.
  DbbForm* form = OpenLayout(sql, u"t", u"{\"widgets\": [{\"binding\": \"a\", \"hide_when\": \"nosuchfield = 1\"}]}");
  for (int64_t row = 0; row < 20; ++row) DBB_Form_LoadRecord(form, row);
  EXPECT_EQ(LogWith("Hide-When evaluation error on field 'a': ").size(), 1u);
  // A new build lets the message through once more.
  SetDbbViewMode(0, session_);
  SetDbbViewMode(1, session_);
  // The form is read from the session again, because the pointer taken before the mode switch
  // belongs to the earlier build.
  DBB_Form_LoadRecord(session_->form, 3);
  // LogWith counts over the whole test: one line from the first build and one from the second.
  EXPECT_EQ(LogWith("Hide-When evaluation error on field 'a': ").size(), 2u);
}

}  // namespace
