// The designer's widget reader: aliases, defaults, captions and portal settings.
#include <gtest/gtest.h>

#include "dbbuilder/forms/designer/designer_widget_read.h"
#include "dbbuilder/forms/layouts/layout_json.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

// Feeds small JSON objects through DesignerWidgetFromJson and checks the widget record that comes
// out. Most tests call Read without a database, so the column can come from the JSON alone; the
// fixture test at the end passes a connection and a table, which lets a field_id be resolved
// first. Read parses into an ordered_json, which keeps keys in the order written, so the raw JSON
// can be compared as text.
DbbDesignerWidget Read(const char* json, const std::u16string& band = u"form", sqlite3* db = nullptr,
                       const std::u16string& table = u"") {
  DbbDesignerWidget w;
  DesignerWidgetFromJson(nlohmann::ordered_json::parse(json), &w, db, table, band);
  return w;
}

TEST(DesignerWidgetRead, ABareBindingReadsWithTheDefaults) {
  const DbbDesignerWidget w = Read(R"({"type":"field","binding":"customers.name"})");
  EXPECT_EQ(w.type, u"field");
  // The column is the part after the dot in customers.name, and binding_key records which alias
  // supplied it.
  EXPECT_EQ(w.column, u"name");
  EXPECT_EQ(w.binding_key, u"binding");
  EXPECT_EQ(w.caption, u"name");
  EXPECT_EQ(w.id, u"w_1");
  EXPECT_EQ((std::vector<int64_t>{w.x, w.y, w.width, w.height}), (std::vector<int64_t>{180, 0, 265, 24}));
  EXPECT_EQ((std::vector<int64_t>{w.label_x, w.label_y, w.label_width, w.label_height}),
            (std::vector<int64_t>{16, 3, 140, 20}));
  EXPECT_EQ((std::vector<int64_t>{w.anchor_left, w.anchor_top, w.anchor_right, w.anchor_bottom}),
            (std::vector<int64_t>{1, 1, 0, 0}));
  EXPECT_EQ(w.other_kind, 0);
  EXPECT_EQ(w.band, u"form");
  EXPECT_TRUE(w.conditional_format_rules.empty());
  // The defaults checked above do not leak into the raw JSON, which still holds just the two keys
  // given.
  EXPECT_EQ(U8(DesignerWidgetRawJson(w)), R"({"type":"field","binding":"customers.name"})");
}

// A first name of the wrong type is not treated alike everywhere: a numeric column is passed over
// and column_name supplies qty, while a numeric hide_when still claims the setting, so
// hide_when_expr is not used and the text stays empty.
TEST(DesignerWidgetRead, AliasRules) {
  struct Case {
    const char* json;
    // A pointer to member lets one table check a different text field in each row; the loop
    // applies it with .* to a freshly read widget.
    std::u16string DbbDesignerWidget::*field;
    std::u16string expected;
  } cases[] = {
      {R"({"column":5,"column_name":"qty"})", &DbbDesignerWidget::column, u"qty"},
      {R"({"column":5,"column_name":"qty"})", &DbbDesignerWidget::binding_key, u"column_name"},
      {R"({"field":"a.b.c"})", &DbbDesignerWidget::column, u"b"},
      {R"({"hide_when":7,"hide_when_expr":"x"})", &DbbDesignerWidget::hide_when, u""},
      {R"({"hide_when_expr":"x"})", &DbbDesignerWidget::hide_when, u"x"},
      {R"({"template":"T"})", &DbbDesignerWidget::raw_template, u"T"},
      {R"({"raw_template":"R","template":"T"})", &DbbDesignerWidget::raw_template, u"R"},
      {R"({"tooltip_template":"tip"})", &DbbDesignerWidget::tooltip, u"tip"},
      {R"({"on_validate_expr":"v > 0"})", &DbbDesignerWidget::on_validate, u"v > 0"},
      {R"({"on_validate_message":"m"})", &DbbDesignerWidget::on_validate_msg, u"m"},
      {R"({"type":"static_text","label":"Hi"})", &DbbDesignerWidget::caption, u"[Unknown: static_text]"},
      {R"({"type":"static_text"})", &DbbDesignerWidget::other_type, u"static_text"},
      {R"({"type":"Field"})", &DbbDesignerWidget::caption, u"[Unknown: Field]"},
      {R"({"type":"field"})", &DbbDesignerWidget::caption, u"[Unbound]"},
      {R"({"type":7})", &DbbDesignerWidget::type, u"field"},
      {R"({"action_tree":{"a":1},"on_enter":[{"step":"beep"}]})", &DbbDesignerWidget::action_tree, u""},
      {R"({"on_enter":[{"step":"beep"}]})", &DbbDesignerWidget::on_enter, u"[{\"step\":\"beep\"}]"},
      {R"({"type":"portal","rel_id":"rel_9"})", &DbbDesignerWidget::caption, u"[Portal: rel_9]"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(Read(c.json).*c.field), U8(c.expected)) << c.json;
}

TEST(DesignerWidgetRead, NumbersFlagsAndRules) {
  const DbbDesignerWidget w = Read(
      R"({"x":"12","y":40.9,"width":-7.5,"anchor_right":true,"anchor_bottom":3,"label_y":1e300,
          "conditional_format_rules":[{"condition":"a > 1","fill_color":255,"bold":5,"italic":true},7,
                                       {"condition_expr":1,"condition":"ignored","text_color":"red"}]})");
  EXPECT_EQ(w.x, 180);  // a string is not a number
  // Fractions are cut toward zero, neither rounded nor floored: 40.9 gives 40 and -7.5 gives -7.
  EXPECT_EQ(w.y, 40);
  EXPECT_EQ(w.width, -7);
  // JSON true is not taken as a number here, so the anchor stays 0, while the 3 below is stored as
  // given and not reduced to 1.
  EXPECT_EQ(w.anchor_right, 0);
  EXPECT_EQ(w.anchor_bottom, 3);
  EXPECT_EQ(w.label_y, kLayoutIntegerLimit);
  // The bare 7 between the two objects is dropped and the list closes up, so index 1 is the third
  // array element.
  ASSERT_EQ(w.conditional_format_rules.size(), 2u);
  EXPECT_EQ(w.conditional_format_rules[0].condition_expr, u"a > 1");
  EXPECT_EQ(w.conditional_format_rules[0].fill_color, 255);
  EXPECT_EQ(w.conditional_format_rules[0].text_color, -1);
  // Rule flags come out as 0 or 1: the number 5 becomes 1, but JSON true does not count and leaves
  // 0.
  EXPECT_EQ(w.conditional_format_rules[0].bold, 1);
  EXPECT_EQ(w.conditional_format_rules[0].italic, 0);
  // condition_expr is present but is not text, and that still shuts out condition.
  EXPECT_EQ(w.conditional_format_rules[1].condition_expr, u"");
  EXPECT_EQ(w.conditional_format_rules[1].text_color, -1);
}

TEST(DesignerWidgetRead, PortalSettings) {
  const DbbDesignerWidget p = Read(R"({"type":"portal","visible_columns":["a",3,"b"],"allow_add":true,"allow_edit":2})");
  EXPECT_EQ(p.type, u"portal");
  EXPECT_EQ(p.other_kind, 0);
  // Array entries that are not text are skipped before the rest are joined with commas.
  EXPECT_EQ(p.visible_columns, u"a,b");
  // Unlike anchors and rule flags, these permissions accept JSON true as well as numbers.
  EXPECT_EQ(p.allow_add, 1);
  EXPECT_EQ(p.allow_edit, 1);
  EXPECT_EQ(p.allow_delete, 0);
  EXPECT_EQ(p.row_height, 24);
  EXPECT_EQ(p.sort_direction, u"ASC");
  EXPECT_EQ(p.show_header, 1);
  EXPECT_EQ(p.caption, u"[Portal]");
  const DbbDesignerWidget q = Read(R"({"type":"portal","visible_columns":" x, y ","sort_direction":"desc","show_header":0})");
  EXPECT_EQ(q.visible_columns, u" x, y ");
  EXPECT_EQ(q.sort_direction, u"desc");
  EXPECT_EQ(q.show_header, 0);
  EXPECT_EQ(Read(R"({"type":"field","rel_id":"r"})").rel_id, u"");  // only portals read portal settings
}

using DesignerWidgetReadDb = DesignerFixture;

TEST_F(DesignerWidgetReadDb, AFieldIdNamesTheColumnAndAnUnknownOneKeepsTheBinding) {
  sqlite3* db = OpenDb("CREATE TABLE t (id INTEGER PRIMARY KEY, total REAL);", u"t");
  const std::u16string id = EnsureFieldId(db, u"t", u"total");
  // The column deliberately disagrees with the id, so the result shows which of the two won.
  const std::string json = R"({"field_id":")" + U8(id) + R"(","column":"old"})";
  EXPECT_EQ(Read(json.c_str(), u"form", db, u"t").column, u"total");
  EXPECT_EQ(Read(R"({"field_id":"fld_none","column":"old"})", u"form", db, u"t").column, u"old");
  // Without a connection the id cannot be looked up, so the column in the JSON stands.
  EXPECT_EQ(Read(json.c_str(), u"form", nullptr, u"t").column, u"old");
}

}  // namespace
}  // namespace DesignerTest
