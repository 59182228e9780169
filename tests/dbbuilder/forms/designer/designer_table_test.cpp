// The default layout of a table without a stored one, and the designer's table switch.
#include <gtest/gtest.h>

#include "dbbuilder/forms/designer/designer_table.h"
#include "dbbuilder/forms/layouts/layout_save.h"
#include "tests/dbbuilder/data/statement_trace.h"
#include "tests/dbbuilder/forms/designer/designer_fixture.h"

namespace DesignerTest {
namespace {

using DesignerTable = DesignerFixture;

// Opens tables of a real database in the designer and checks both the widgets and what is written.
// SetDesignerTable saves a dirty model under its old table, then loads the stored layout of the
// new one or builds a default; some tests call BuildDefaultDesignerLayout directly. Columns turns
// the widgets into a list of column names, so a test can compare content and order at once. Row
// counts in _dbb_layouts and _dbb_fields show when something is stored.
std::vector<std::u16string> Columns(const DbbLayoutDesigner& d) {
  std::vector<std::u16string> out;
  for (const DbbDesignerWidget& w : d.widgets) out.push_back(w.column);
  return out;
}

TEST_F(DesignerTable, ANewTableOpensWithOneFieldPerVisibleColumnAndWritesNoLayout) {
  sqlite3* db = OpenDb("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER);", u"");
  SetDesignerTable(&designer_, u"items");
  EXPECT_EQ(designer_.layout_name, u"items Form");
  EXPECT_EQ(Columns(designer_), (std::vector<std::u16string>{u"id", u"name", u"qty"}));
  for (int64_t k = 0; k < 3; ++k) {
    const DbbDesignerWidget& w = designer_.widgets[size_t(k)];
    EXPECT_EQ(w.id, u"w_" + Utf8ToUtf16(std::to_string(k + 1)));
    // Rows are 32 apart, so the fields start at 0, 32 and 64 and their labels 3 lower.
    EXPECT_EQ(w.y, 32 * k);
    EXPECT_EQ(w.label_y, 32 * k + 3);
    EXPECT_EQ(w.x, 180);
    EXPECT_EQ(w.band, u"form");
    EXPECT_FALSE(w.field_id.empty());
  }
  EXPECT_EQ(DbbTest::QueryInt(db, "SELECT COUNT(*) FROM _dbb_layouts"), 0);
  // Opening does register the three fields, which gives the widgets their field ids, though no
  // layout is stored yet.
  EXPECT_EQ(DbbTest::QueryInt(db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'items'"), 3);
  EXPECT_EQ(designer_.dirty, 0);
  EXPECT_GE(redraws_, 1);
  // The first change stores it.
  Down(200, 10);
  // The press at 200, 10 is inside the first field, and the drag changes its geometry. By the end
  // of the gesture the layout is stored without an explicit save.
  Move(200, 20);
  Up(200, 20);
  EXPECT_EQ(DbbTest::QueryInt(db, "SELECT COUNT(*) FROM _dbb_layouts WHERE table_name = 'items' AND kind = 'form'"), 1);
}

// The default layout needs the table's columns, not its rows: a big table was counted whole.
TEST_F(DesignerTable, TheDefaultLayoutReadsNoRowOfTheTable) {
  OpenDb("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER);"
         "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) INSERT INTO items SELECT x, 'n', x FROM c;",
         u"");
  // Starts after OpenDb, so that the statements filling the table are not in the trace.
  Trace trace(designer_.db);
  SetDesignerTable(&designer_, u"items");
  EXPECT_EQ(Columns(designer_), (std::vector<std::u16string>{u"id", u"name", u"qty"}));
  for (const std::string& statement : trace.statements) EXPECT_EQ(statement.find("FROM \"items\""), std::string::npos) << statement;
}

TEST_F(DesignerTable, DisplayOrderComesFirstThenTheSwapsLeaveTheRest) {
  sqlite3* db = OpenDb("CREATE TABLE t (a TEXT, b TEXT, c TEXT);", u"t");
  // Creates the metadata row of c; without it the UPDATE below would have nothing to change.
  EnsureFieldId(db, u"t", u"c");
  DbbTest::Exec(file_->path, "UPDATE _dbb_fields SET display_order = 2, display_label = 'Cee' WHERE column_name = 'c';");
  BuildDefaultDesignerLayout(&designer_);
  // Only c has a display order. It trades places with a, and b stays in the middle, so the result
  // is c, b, a and not c, a, b.
  EXPECT_EQ(Columns(designer_), (std::vector<std::u16string>{u"c", u"b", u"a"}));
  EXPECT_EQ(designer_.widgets[0].caption, u"Cee");
}

TEST_F(DesignerTable, AListDefaultSitsSideBySideWithoutLabelsAndResetsTheBands) {
  MakeList();
  OpenDb("CREATE TABLE t (a TEXT, b TEXT);", u"t");
  // Footer and height are set to values the default does not use, so the checks below show that
  // the build resets them.
  designer_.has_footer = 1;
  designer_.body_height = 90;
  BuildDefaultDesignerLayout(&designer_);
  ASSERT_EQ(designer_.widgets.size(), 2u);
  EXPECT_EQ(designer_.widgets[1].x, 170);
  // The label is empty and sits at the widget's own corner, so it takes no room in the row.
  EXPECT_EQ(designer_.widgets[1].label_x, 170);
  EXPECT_EQ(designer_.widgets[1].y, 4);
  EXPECT_EQ(designer_.widgets[1].width, 150);
  EXPECT_EQ(designer_.widgets[1].label_width, 0);
  EXPECT_EQ(designer_.widgets[1].band, u"body");
  EXPECT_EQ(designer_.body_height, 32);
  EXPECT_EQ(designer_.has_footer, 0);
  EXPECT_EQ(designer_.has_header, 1);
}

TEST_F(DesignerTable, SwitchingSavesADirtyModelUnderTheOldTableAndAnEmptyNameLeavesItEmpty) {
  sqlite3* db = OpenDb("CREATE TABLE one (a TEXT); CREATE TABLE two (b TEXT, c TEXT);", u"");
  SetDesignerTable(&designer_, u"one");
  designer_.widgets[0].x = 300;
  // The position was changed directly and not by a gesture, so the flag that makes the switch save
  // has to be set by hand.
  designer_.dirty = 1;
  SetDesignerTable(&designer_, u"two");
  EXPECT_EQ(DbbTest::QueryInt(db, "SELECT COUNT(*) FROM _dbb_layouts WHERE table_name = 'one'"), 1);
  EXPECT_EQ(Columns(designer_), (std::vector<std::u16string>{u"b", u"c"}));
  SetDesignerTable(&designer_, u"one");
  ASSERT_EQ(designer_.widgets.size(), 1u);
  // The stored 300 comes back, not the position of a default layout.
  EXPECT_EQ(designer_.widgets[0].x, 300);
  EXPECT_EQ(designer_.layout_exists, 1);
  SetDesignerTable(&designer_, u"");
  EXPECT_TRUE(designer_.widgets.empty());
  // Without a table there is nothing to store, and the save answers 0.
  EXPECT_EQ(SaveLayout(&designer_), 0);
  EXPECT_EQ(SetDesignerTable(nullptr, u"one"), 0);
}

}  // namespace
}  // namespace DesignerTest
