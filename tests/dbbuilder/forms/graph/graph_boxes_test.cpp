// The graph's boxes and lines as loaded from a database: which tables show, box sizes, anchors
// and the three kinds of route, and the hit tests and geometry helpers under them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/forms/graph/graph_routes.h"
#include "tests/dbbuilder/forms/graph/graph_fixture.h"

namespace GraphTest {
namespace {

using Boxes = GraphFixture;

TEST_F(Boxes, ShowsUserTablesWithTheirColumnsAndTags) {
  Open(kShopSql);
  DbbTest::Exec(file_->path,
                "CREATE TABLE _dbb_x (a);"
                "CREATE TABLE x_dbb_ (a);"
                "CREATE TABLE wide (c1 INTEGER PRIMARY KEY, c2 text, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12);"
                "INSERT OR REPLACE INTO _dbb_tables (table_name, display_name) VALUES ('orders', 'Orders');");
  Reopen();
  std::vector<std::u16string> names;
  for (const GraphTableBox& box : graph_->boxes) names.push_back(box.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"customers", u"order_lines", u"orders", u"wide", u"x_dbb_"}));
  EXPECT_EQ(Box(u"orders").display_name, u"Orders");
  EXPECT_EQ(Box(u"customers").display_name, u"customers");

  const GraphTableBox& wide = Box(u"wide");
  EXPECT_EQ(wide.column_count, 12);
  EXPECT_EQ(wide.visible_rows, 10);
  EXPECT_EQ(wide.height, 230);
  EXPECT_EQ(wide.columns[1].type, u"TEXT");
  EXPECT_EQ(GraphColumnAnchorY(wide, u"c11"), wide.y + 115);
  EXPECT_EQ(GraphColumnAnchorY(wide, u"C2"), wide.y + 26 + 18 + 9);

  const GraphTableBox& lines = Box(u"order_lines");
  EXPECT_EQ(lines.height, 26 + 3 * 18 + 6);
  EXPECT_NE(lines.columns[0].pk, 0);
  EXPECT_EQ(lines.columns[1].fk, 1);
  EXPECT_EQ(lines.columns[2].fk, 0);
  // Unplaced boxes go on the grid by index, three to a row.
  EXPECT_EQ(Box(u"customers").x, 40);
  EXPECT_EQ(Box(u"wide").x, 40 + 280 * 0);
  EXPECT_EQ(Box(u"wide").y, 40 + 240);
  EXPECT_EQ(Box(u"x_dbb_").x, 40 + 280);
}

TEST_F(Boxes, RoutesFollowTheBoxesPlaces) {
  Open(kShopSql);
  GraphTableBox& lines = Box(u"order_lines");
  GraphTableBox& orders = Box(u"orders");
  const auto route = [this] {
    ComputeRelationshipRoutes(graph_);
    return Line(u"order_lines");
  };
  // Overlapping horizontally: both ends on the right edges, a loop 30 beyond the farther one.
  lines.x = 40, lines.y = 300, orders.x = 100, orders.y = 40;
  GraphRelationship r = route();
  EXPECT_EQ(r.x1, 260);
  EXPECT_EQ(r.x2, 320);
  EXPECT_EQ(r.mid_x, 350);
  EXPECT_EQ(r.y1, 300 + 26 + 18 + 9);  // order_id is the second row
  EXPECT_EQ(r.y2, 40 + 26 + 9);        // id is the first
  // The parent wholly left: from the child's left edge to the parent's right edge, halfway across.
  lines.x = 600, orders.x = 40;
  r = route();
  EXPECT_EQ(r.x1, 600);
  EXPECT_EQ(r.x2, 260);
  EXPECT_EQ(r.mid_x, 430);
  // Wholly right; touching edges count as apart.
  lines.x = 40, orders.x = 260;
  r = route();
  EXPECT_EQ(r.x1, 260);
  EXPECT_EQ(r.x2, 260);
  EXPECT_EQ(r.mid_x, 260);
  // A line whose box is gone has no route and is never hit.
  graph_->boxes.erase(graph_->boxes.begin() + (&orders - graph_->boxes.data()));
  r = route();
  EXPECT_EQ(r.x1, -1);
  EXPECT_EQ(HitTestRelationship(graph_, 0, 0), u"");
}

// The lines are the schema's foreign keys. On a file opened read-only whose relationship rows
// the sync cannot bring up to date (one row of four keys stored), every key is drawn: the stored
// one under its id, the others under ids made of the key. Two keys between the same tables run
// side by side, their labels apart.
TEST_F(Boxes, EveryForeignKeyOfTheSchemaIsDrawnEvenWhenTheRowsCannotBeWritten) {
  Open(std::string(kShopSql) +
       "CREATE TABLE transfers (id INTEGER PRIMARY KEY, payer INTEGER REFERENCES customers(id), "
       "payee INTEGER REFERENCES customers(id));");
  ASSERT_EQ(graph_->relationships.size(), 4u);
  std::u16string kept;
  for (const GraphRelationship& r : graph_->relationships)
    if (r.from_table == u"orders") kept = r.rel_id;
  ASSERT_FALSE(kept.empty());
  ASSERT_EQ(DbExec(file_->db, u"DELETE FROM _dbb_relationships WHERE rel_id <> '" + kept + u"';"), 0);
  sqlite3* readOnly = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(file_->path), true, &readOnly), 0);
  DbbRelationshipGraph* g = NewGraphState(readOnly, Utf8ToUtf16(file_->path));
  ASSERT_EQ(LoadGraphTables(g), 1);
  std::vector<std::string> lines;
  for (const GraphRelationship& r : g->relationships)
    lines.push_back(DbbTest::U8(r.from_table + u"." + r.from_column + u" -> " + r.to_table + u"." + r.to_column + u" " +
                                r.on_delete));
  EXPECT_EQ(lines, (std::vector<std::string>{"order_lines.order_id -> orders.id CASCADE",
                                             "orders.customer_id -> customers.id NO ACTION",
                                             "transfers.payee -> customers.id NO ACTION",
                                             "transfers.payer -> customers.id NO ACTION"}));
  const GraphRelationship* a = nullptr;
  const GraphRelationship* b = nullptr;
  for (const GraphRelationship& r : g->relationships) {
    if (r.from_table == u"orders") {
      EXPECT_EQ(r.rel_id, kept);
    }
    if (r.from_table == u"transfers") (a ? b : a) = &r;
  }
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->rel_id, b->rel_id);
  EXPECT_NE(a->rel_id, u"");
  EXPECT_GE(std::abs(a->mid_x - b->mid_x), 28) << "the labels (28 wide) would overlap";
  FreeGraphState(g);
  DbClose(readOnly);
}

// A stored row lends its id and cardinality to the key it names in any letter case: the file's
// rows are read as they stand (read-only, the sync cannot rewrite them).
TEST_F(Boxes, AStoredRowMatchesItsKeyInAnyLetterCase) {
  Open(kShopSql);
  std::u16string kept;
  for (const GraphRelationship& r : graph_->relationships)
    if (r.from_table == u"orders") kept = r.rel_id;
  ASSERT_FALSE(kept.empty());
  struct Case {
    const char16_t* fromTable;
    bool matches;
  } cases[] = {{u"ORDERS", true}, {u"Orders", true}, {u"orderz", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(DbbTest::U8(c.fromTable));
    ASSERT_EQ(DbExec(file_->db, u"UPDATE _dbb_relationships SET from_table = '" + std::u16string(c.fromTable) +
                                    u"', cardinality = '1:1' WHERE rel_id = '" + kept + u"';"),
              0);
    sqlite3* readOnly = nullptr;
    ASSERT_EQ(DbOpen(Utf8ToUtf16(file_->path), true, &readOnly), 0);
    DbbRelationshipGraph* g = NewGraphState(readOnly, Utf8ToUtf16(file_->path));
    ASSERT_EQ(LoadGraphTables(g), 1);
    const GraphRelationship* line = nullptr;
    for (const GraphRelationship& r : g->relationships)
      if (r.from_table == u"orders") line = &r;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->rel_id == kept, c.matches);
    EXPECT_EQ(line->cardinality == u"1:1", c.matches);
    FreeGraphState(g);
    DbClose(readOnly);
  }
}

TEST(GraphGeometry, PointSegmentDistance) {
  struct Case {
    double px, py, x1, y1, x2, y2, want;
  } cases[] = {
      {5, 3, 0, 0, 10, 0, 3},      // over the middle
      {-4, 3, 0, 0, 10, 0, 5},     // beyond the first end: clamped
      {13, 4, 0, 0, 10, 0, 5},     // beyond the second
      {3, 4, 0, 0, 0, 0, 5},       // a point segment: its end
      {3, 4, 0, 0, 0.005, 0, 5},   // shorter than 0.01: its first end
      {0, 5, 0, 0, 0, 10, 0},      // on a vertical segment
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PointSegmentDistance(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.want, 1e-9) << c.px << "," << c.py;
}

TEST(GraphGeometry, SnapRoundsHalvesAwayFromZero) {
  struct Case {
    int64_t value, grid, want;
  } cases[] = {{53, 8, 56}, {52, 8, 56}, {51, 8, 48}, {-4, 8, -8}, {-3, 8, 0}, {4, 8, 8}, {7, 0, 7}, {7, -2, 7}};
  for (const Case& c : cases) EXPECT_EQ(SnapGraphCoordinate(c.value, c.grid), c.want) << c.value << "/" << c.grid;
}

TEST_F(Boxes, HitTestsFindTheTopmostBoxAndTheNearestLine) {
  Open(kShopSql);
  GraphTableBox& customers = Box(u"customers");
  GraphTableBox& orders = Box(u"orders");
  customers.x = 40, customers.y = 40;
  orders.x = 100, orders.y = 60;  // drawn later: on top
  Box(u"order_lines").x = 900;
  int onHeader = -1;
  EXPECT_EQ(HitTestTableBox(graph_, 120, 70, &onHeader), u"orders");
  EXPECT_EQ(onHeader, 1);
  EXPECT_EQ(HitTestTableBox(graph_, 50, 45, &onHeader), u"customers");
  EXPECT_EQ(HitTestTableBox(graph_, 320, 60 + 26 + 1, &onHeader), u"orders");  // the right edge counts
  EXPECT_EQ(onHeader, 0);
  EXPECT_EQ(HitTestTableBox(graph_, 321, 100, &onHeader), u"");
}

}  // namespace
}  // namespace GraphTest
