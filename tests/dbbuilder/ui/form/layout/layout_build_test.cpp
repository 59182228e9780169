// Forms built from stored layouts: what a layout text yields (geometry defaults, anchors, column
// binding, the 128-field cap, tab order, body height and the related panel, portals, format
// rules) and the log lines of expressions that do not compile.
#include <string>

#include "dbbuilder/forms/state/dbb_form.h"
#include "dbbuilder/ui/form/form_controls.h"
#include "dbbuilder/ui/form/form_later.h"
#include "platform/ui/gadgets/ui_gadgets.h"
#include "tests/dbbuilder/ui/form/layout/layout_form_fixture.h"

namespace {

using namespace Dbb;
using LayoutFormTest::LayoutForm;

// The script seeds the cases used below: name is NOT NULL, which gives its field a required
// marker, and city gets the stored id fid_city so that a widget can name it by field_id. The
// literals join into one text that ends without a semicolon, so SQL appended to it must start with
// one.
constexpr char16_t kPeople[] =
    u"CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, amount REAL);"
    u"INSERT INTO people VALUES (1, 'Ada', 'Oslo', 12.5), (2, 'Bo', 'Quito', 0);"
    u"INSERT INTO _dbb_fields(field_id, table_name, column_name, widget_type) VALUES ('fid_city', 'people', 'city', "
    u"'text')";

TEST_F(LayoutForm, ATextWithoutAWidgetsArrayBuildsNothingAndOnlyMarksTheForm) {
  DbbForm* form = OpenLayout(kPeople, u"people", u"{\"widgets\": 5}");
  // The window fell back to the default form; building the same text directly changes nothing.
  ASSERT_GT(form->field_count, 0);
  // Emptying the form and zeroing the flag first means the values checked in the loop come from
  // the direct build call, not from the fallback form.
  DBB_Form_Clear(form);
  form->from_layout = 0;
  // 7 is a marker value. The last text carries canvas_w 900, so a canvas still at 7 shows that no
  // setting is taken from a text without a widgets array.
  form->canvas_width = 7;
  // The four texts cover widgets of the wrong type, an array at the top level, text that is not
  // JSON, and a missing widgets key.
  for (const char16_t* text : {u"{\"widgets\": {}}", u"[1]", u"not json", u"{\"canvas_w\": 900}"}) {
    EXPECT_EQ(DBB_Form_BuildFromLayout(form, form->source, G_DbbDatabase, text), 0) << Utf16ToUtf8(text);
    EXPECT_EQ(form->from_layout, 1);
    EXPECT_EQ(form->field_count, 0);
    EXPECT_TRUE(form->statics.empty());
    EXPECT_EQ(form->canvas_width, 7);
  }
}

TEST_F(LayoutForm, GeometryDefaultsAnchorsAndBindings) {
  DbbForm* form = OpenLayout(kPeople, u"people",
                             u"{\"canvas_w\": 800, \"widgets\": ["
                             u"{\"id\": \"a\", \"binding\": 7, \"column\": \"name\"},"          // 0: numeric binding
                             u"\"skipped\","                                                     // 1: not an object
                             u"{\"id\": \"c\", \"field_id\": \"fid_city\", \"binding\": \"amount\", \"x\": 10, \"y\": 40},"
                             u"{\"id\": \"d\", \"binding\": \"customers.name\", \"anchors\": {\"right\": true},"
                             u" \"anchor_right\": 0, \"anchor_left\": 5}"                       // 3: no geometry
                             u"]}");
  ASSERT_EQ(form->from_layout, 1);
  EXPECT_EQ(form->canvas_width, 800);
  // Four entries give two fields: entry 0 ends up in statics and entry 1, a bare string, leaves
  // nothing. Field indexes therefore do not follow positions in the array; widget "c" is entry 2
  // but fields[0].
  ASSERT_EQ(form->field_count, 2);
  EXPECT_EQ(form->fields[0].column_name, u"city");  // field_id wins over the binding
  EXPECT_EQ(form->fields[0].field_id, u"fid_city");
  const DbbFormField& d = form->fields[1];
  EXPECT_EQ(d.column_name, u"name");  // "customers.name": the part after the dot
  EXPECT_EQ(std::vector<int64_t>({d.x, d.y, d.width, d.height}), (std::vector<int64_t>{180, 96, 265, 24}));
  // The label starts 3 below the top of its control: 96 + 3 = 99.
  EXPECT_EQ(std::vector<int>({Ui::GadgetX(d.label_gadget), Ui::GadgetY(d.label_gadget), Ui::GadgetWidth(d.label_gadget),
                              Ui::GadgetHeight(d.label_gadget)}),
            (std::vector<int>{16, 99, 140, 20}));
  EXPECT_EQ(Ui::GetGadgetText(d.label_gadget), u"name:");
  // The marker is there because name is declared NOT NULL.
  EXPECT_TRUE(Ui::IsGadget(d.required_marker));
  EXPECT_EQ(d.anchor_right, 0);  // the flat key wins
  // Anchors are stored as 0 or 1, so the 5 in the layout becomes 1.
  EXPECT_EQ(d.anchor_left, 1);
  // Widget 0 bound nothing (its numeric binding ends the search) and became a placeholder.
  ASSERT_EQ(form->statics.size(), 1u);
  EXPECT_EQ(Ui::GetGadgetText(form->statics[0].gadget), u"[Unbound Field]");
  EXPECT_EQ(LogWith("Form render: Unbound field widget 'a' (no resolvable column binding)").size(), 1u);
}

TEST_F(LayoutForm, The129thBoundWidgetBecomesAPlaceholder) {
  std::u16string widgets;
  // All the widgets bind the same column, so repeated bindings each take a field slot. The ids run
  // from w0 to w128, which lets the log line identify the one that did not fit.
  for (int i = 0; i < 129; ++i)
    widgets += std::u16string(i ? u"," : u"") + u"{\"id\": \"w" + Utf8ToUtf16(std::to_string(i)) +
               u"\", \"binding\": \"name\", \"y\": " + Utf8ToUtf16(std::to_string(i * 30)) + u"}";
  DbbForm* form = OpenLayout(kPeople, u"people", u"{\"widgets\": [" + widgets + u"]}");
  EXPECT_EQ(form->field_count, 128);
  ASSERT_EQ(form->statics.size(), 1u);
  EXPECT_EQ(Ui::GetGadgetText(form->statics[0].gadget), u"[Unbound Field]");
  EXPECT_EQ(LogWith("Unbound field widget 'w128'").size(), 1u);
}

TEST_F(LayoutForm, TabOrderBodyHeightAndTheRelatedPanel) {
  DbbForm* form = OpenLayout(kPeople, u"people",
                             u"{\"widgets\": ["
                             u"{\"binding\": \"id\", \"x\": 300, \"y\": 100},"
                             u"{\"binding\": \"name\", \"x\": 10, \"y\": 104},"  // same row as id: before it
                             u"{\"binding\": \"city\", \"x\": 500, \"y\": 10, \"tab_order\": 2},"
                             u"{\"binding\": \"amount\", \"x\": 600, \"y\": 300, \"tab_order\": 1}"
                             u"]}");
  ASSERT_EQ(form->field_count, 4);
  std::vector<std::u16string> order;
  for (int64_t i : form->tab_order) order.push_back(form->fields[size_t(i)].column_name);
  // Widgets with a tab_order come first, in ascending order, wherever they stand: amount (1) leads
  // although it is lowest on the form. The others follow by position; name at y 104 and id at y
  // 100 are 4 apart and share a row, so x decides, 10 before 300.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"amount", u"city", u"name", u"id"}));
  // 300 + 24 is the lowest edge; the body is 24 taller and the panel sits below it.
  EXPECT_EQ(Ui::GadgetHeight(form->body), 348);
  EXPECT_EQ(form->related_top, 348 + 45);
  ASSERT_TRUE(Ui::IsGadget(form->related_panel));
  // The panel starts 8 below related_top, which itself lies 45 below the body.
  EXPECT_EQ(Ui::GadgetY(form->related_panel), 348 + 45 + 8);

  // Here name is further left, so it would come first if both shared a row. At 6 apart the y
  // values are compared instead, and 100 comes before 106.
  form = Rebuild(u"{\"widgets\": [{\"binding\": \"id\", \"y\": 100}, {\"binding\": \"name\", \"x\": 0, \"y\": 106}]}");
  ASSERT_EQ(form->from_layout, 1);
  EXPECT_EQ(form->fields[size_t(form->tab_order[0])].column_name, u"id");  // 6 apart: two rows
}

TEST_F(LayoutForm, AnEmptyLayoutGivesTheMinimumBody) {
  DbbForm* form = OpenLayout(kPeople, u"people", u"{\"widgets\": []}");
  EXPECT_EQ(form->from_layout, 1);
  EXPECT_EQ(form->field_count, 0);
  EXPECT_EQ(Ui::GadgetHeight(form->body), 80);
  ASSERT_TRUE(Ui::IsGadget(form->related_panel));
  // The same offsets apply to the minimum body: 80 + 45 + 8 = 133.
  EXPECT_EQ(Ui::GadgetY(form->related_panel), 133);
}

TEST_F(LayoutForm, PortalsAndTheRelatedPanel) {
  // The leading semicolon closes the last statement of kPeople. Relationship r9 joins other and
  // notes, so it exists but does not involve people, the table the form shows.
  const std::u16string sql =
      std::u16string(kPeople) +
      u"; CREATE TABLE notes(id INTEGER PRIMARY KEY, person_id INTEGER REFERENCES people(id), body TEXT);"
      u"INSERT INTO notes VALUES (1, 1, 'first'), (2, 1, 'second');"
      u"CREATE TABLE other(id INTEGER PRIMARY KEY, x TEXT);"
      u"INSERT INTO _dbb_relationships(rel_id, from_table, from_field_id, to_table, to_field_id) VALUES "
      u"('r9', 'other', 'x', 'notes', 'y')";
  DbbForm* form = OpenLayout(sql, u"people",
                             u"{\"widgets\": [{\"type\": \"portal\", \"rel_id\": \"r9\", \"x\": 10, \"y\": 10, "
                             u"\"width\": 300, \"height\": 100, \"row_height\": 10}]}");
  ASSERT_EQ(form->portals.size(), 1u);
  EXPECT_EQ(form->portal_count, 1);
  EXPECT_TRUE(form->statics.empty());
  const DbbFormPortal& broken = form->portals[0];
  // An unusable relationship still yields a portal entry, flagged and without a grid, and not an
  // unbound placeholder in statics.
  EXPECT_EQ(broken.missing_relationship, 1);  // r9 links two other tables
  // The requested row height of 10 is raised to 16.
  EXPECT_EQ(broken.row_height, 16);
  EXPECT_EQ(broken.grid, nullptr);
  EXPECT_FALSE(Ui::IsGadget(form->related_panel));  // a "portal" replaces the panel

  // "Portal" builds a portal too but keeps the related panel.
  form = Rebuild(u"{\"widgets\": [{\"type\": \"Portal\", \"rel_id\": \"\"}]}");
  EXPECT_EQ(form->portals.size(), 1u);
  // portal_count leaves out the capitalised type although portals holds an entry, so the two
  // numbers can differ. In both builds the related panel is present exactly when portal_count is
  // 0.
  EXPECT_EQ(form->portal_count, 0);
  EXPECT_TRUE(Ui::IsGadget(form->related_panel));
}

TEST_F(LayoutForm, FormatRulesReadStylesOnlyFromNumbersAndCompileProblemsAreLogged) {
  DbbForm* form = OpenLayout(kPeople, u"people",
                             u"{\"widgets\": [{\"binding\": \"name\", \"hide_when\": \"   \", \"on_validate\": \"1 +\","
                             u" \"conditional_format_rules\": ["
                             u"{\"condition\": \"amount > 1\", \"bold\": true, \"italic\": 1, \"fill_color\": 255},"
                             u"{\"condition_expr\": \"(\", \"bold\": 1, \"text_color\": \"#00FF00\"}]}]}");
  ASSERT_EQ(form->field_count, 1);
  const DbbFormField& f = form->fields[0];
  ASSERT_EQ(f.format_rules.size(), 2u);
  // The JSON value true is not a number, so bold stays 0, while the number 1 sets italic.
  EXPECT_EQ(f.format_rules[0].bold, 0);
  EXPECT_EQ(f.format_rules[0].italic, 1);
  EXPECT_EQ(f.format_rules[0].fill_color, 255);
  // -1 means that no colour was given.
  EXPECT_EQ(f.format_rules[0].text_color, -1);
  EXPECT_EQ(f.format_rules[1].bold, 1);
  // A rule whose condition fails to compile is kept with a null condition, and its styles are
  // still read. Code that walks format_rules must expect that null.
  EXPECT_EQ(f.format_rules[1].condition, nullptr);
  EXPECT_EQ(f.hide_when, nullptr);  // blanks count as a text: compiled, and it fails
  const auto hide = LogWith("Hide-When compilation warning on field 'name': ");
  ASSERT_EQ(hide.size(), 1u);
  EXPECT_NE(hide[0].find("Empty expression"), std::string::npos);
  EXPECT_EQ(LogWith("On-validate compilation warning on field 'name': ").size(), 1u);
  // Only the second rule's "(" fails, hence one line for two rules. Unlike the two messages above,
  // this one does not name the field.
  EXPECT_EQ(LogWith("Conditional format compilation warning on field: ").size(), 1u);
}

}  // namespace
