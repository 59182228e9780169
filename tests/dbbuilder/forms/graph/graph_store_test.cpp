// The stored arrangement: its JSON text, reopening, hostile or stale members, and a file that
// cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dbbuilder/data/meta/meta_rows.h"
#include "dbbuilder/data/sql/db_access.h"
#include "dbbuilder/data/sql/db_open.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "tests/dbbuilder/forms/graph/graph_fixture.h"

namespace GraphTest {
namespace {

using Store = GraphFixture;

// The fallback text can't be mistaken for a stored arrangement, so a missing setting is told apart
// from one that was written.
std::u16string Stored(sqlite3* db) { return GetDbbSetting(db, kGraphLayoutSetting, u"<none>"); }

TEST_F(Store, TheFirstOpenStoresTheGridAndReopeningRestoresMoves) {
  Open(kShopSql);
  // The grid follows the table names in alphabetical order, 280 apart: 40, 320, 600, all in the
  // first row.
  EXPECT_EQ(Stored(file_->db),
            u"{\"version\":1,\"tables\":{\"customers\":{\"x\":40,\"y\":40},\"order_lines\":{\"x\":320,\"y\":40},"
            u"\"orders\":{\"x\":600,\"y\":40}}}");
  // The box starts at 320, 40, so the raw target is 420, 340. Snapping to multiples of 8 takes the
  // halfway values up, to 424 and 344.
  Drag(330, 45, 100, 300);
  Reopen();
  EXPECT_EQ(Box(u"order_lines").x, 424);
  EXPECT_EQ(Box(u"order_lines").y, 344);
  EXPECT_EQ(Box(u"orders").x, 600);
}

TEST_F(Store, MembersOfTheWrongTypeAreSkippedAndTablesGoneIgnored) {
  Open(kShopSql);
  // The expected positions are those after the load. Where a case gives no usable number, the grid
  // value stays: 40, 40 for customers and 600, 40 for orders.
  struct Case {
    const char16_t* json;
    // Fractions are rounded, 12.6 to 13, and huge numbers are held at the limits: -3e300 becomes
    // -1000000000 and 18446744073709551615 becomes 1000000000.
    int64_t customers_x, customers_y, orders_x, orders_y;
    // The return value of the load: 1 where the last "tables" is an object, 0 where it is an
    // array, where the root is an array or where the text fails to parse. 1e400 is such a failure,
    // so even the valid x of 5 beside it is not applied.
    int parsed;
  } cases[] = {
      {u"{\"tables\":{\"customers\":{\"x\":\"500\",\"y\":72},\"orders\":7,\"gone\":{\"x\":1,\"y\":1}}}", 40, 72, 600,
       40, 1},
      {u"{\"tables\":{\"customers\":{\"x\":12.6,\"y\":-3e300},\"orders\":{\"y\":88}}}", 13, -1000000000, 600, 88, 1},
      {u"{\"tables\":[1,2]}", 40, 40, 600, 40, 0},
      {u"{\"tables\":{\"customers\":{\"x\":1", 40, 40, 600, 40, 0},
      {u"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", 40,
       40, 600, 40, 0},
      // As the whole parsed document reads: a repeated key's last value wins, a look-alike outside
      // "tables" is no member, and a text that does not parse to its end gives nothing.
      {u"{\"tables\":{\"customers\":{\"x\":5,\"y\":6},\"customers\":{\"y\":9}}}", 40, 9, 600, 40, 1},
      {u"{\"tables\":{\"customers\":{\"x\":5}},\"tables\":{\"orders\":{\"x\":7,\"x\":\"8\",\"y\":3}}}", 40, 40,
       600, 3, 1},
      {u"{\"tables\":{\"customers\":{\"x\":5}},\"tables\":[]}", 40, 40, 600, 40, 0},
      {u"{\"other\":{\"customers\":{\"x\":5}},\"tables\":{\"orders\":{\"x\":1,\"y\":{\"x\":2}}},\"more\":{\"orders\":{"
       u"\"y\":4}}}",
       40, 40, 1, 40, 1},
      {u"{\"tables\":{\"customers\":[{\"x\":5}],\"orders\":{\"x\":9,\"y\":9}}}", 40, 40, 9, 9, 1},
      {u"{\"tables\":{\"customers\":{\"x\":18446744073709551615,\"y\":-7}}}", 1000000000, -7, 600, 40, 1},
      {u"{\"tables\":{\"customers\":{\"x\":5}}} x", 40, 40, 600, 40, 0},
      {u"{\"tables\":{\"customers\":{\"x\":5},\"orders\":{\"x\":1e400}}}", 40, 40, 600, 40, 0},
      {u"[{\"tables\":{\"customers\":{\"x\":5}}}]", 40, 40, 600, 40, 0},
  };
  for (const Case& c : cases) {
    // A load leaves boxes alone that the text doesn't mention, so without this reset the positions
    // of one case would carry into the next.
    ResetGraphLayout(graph_);
    ASSERT_TRUE(SetDbbSetting(file_->db, kGraphLayoutSetting, c.json));
    EXPECT_EQ(LoadGraphLayout(graph_), c.parsed) << DbbTest::U8(c.json);
    EXPECT_EQ(Box(u"customers").x, c.customers_x) << DbbTest::U8(c.json);
    EXPECT_EQ(Box(u"customers").y, c.customers_y) << DbbTest::U8(c.json);
    EXPECT_EQ(Box(u"orders").x, c.orders_x) << DbbTest::U8(c.json);
    EXPECT_EQ(Box(u"orders").y, c.orders_y) << DbbTest::U8(c.json);
  }
}

TEST_F(Store, DeeplyNestedTextIsRefusedWithoutHarm) {
  Open(kShopSql);
  // The brackets balance, so the text is well formed and only its depth of 200000 is unusual.
  // Reading it must not use up the stack.
  const std::u16string deep = u"{\"tables\":" + std::u16string(200000, u'[') + std::u16string(200000, u']') + u"}";
  ASSERT_TRUE(SetDbbSetting(file_->db, kGraphLayoutSetting, deep));
  EXPECT_EQ(LoadGraphLayout(graph_), 0);
  EXPECT_EQ(Box(u"orders").x, 600);
}

TEST_F(Store, AReadOnlyFileSaysTheArrangementIsNotStoredAndTheGraphGoesOn) {
  Open(kShopSql);
  const std::string path = file_->path;
  file_->Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(path), true, &db), 0);
  // The old graph was opened on the connection closed above, so a new state is built around the
  // new handle before anything is loaded.
  FreeGraphState(graph_);
  graph_ = NewGraphState(db, Utf8ToUtf16(path));
  std::u16string shown;
  graph_->calls.set_status = [&shown](DbbRelationshipGraph*, const std::u16string& text) { shown = text; };
  ASSERT_EQ(LoadGraphTables(graph_), 1);
  ASSERT_EQ(graph_->boxes.size(), 3u);
  // 320 + 16 = 336 is already a multiple of 8, so snapping changes nothing.
  Drag(330, 45, 16, 0);
  EXPECT_EQ(shown, kGraphReadOnlyStatus);
  EXPECT_EQ(graph_->boxes[1].x, 336);  // the move itself holds
  EXPECT_EQ(graph_->undo_steps.size(), 1u);
  FreeGraphState(graph_);
  // The graph goes before the connection it uses, and the null keeps the fixture from holding a
  // freed pointer.
  graph_ = nullptr;
  DbClose(db);
}

// The load reads in one transaction of its own: it ends with the load (what the sync and the
// first arrangement wrote is in the file for another connection), and a caller's transaction
// stays the caller's.
TEST_F(Store, TheLoadEndsItsOwnTransactionAndKeepsTheCallers) {
  Open(kShopSql);
  EXPECT_FALSE(DbInTransaction(file_->db));
  sqlite3* other = nullptr;
  ASSERT_EQ(DbOpen(Utf8ToUtf16(file_->path), true, &other), 0);
  // Another connection sees only committed data, so finding both relationships proves the commit;
  // -1 would mean that the query gave no number.
  EXPECT_EQ(DbQueryInt(other, u"SELECT count(*) FROM _dbb_relationships;", -1), 2);
  EXPECT_NE(Stored(other), u"<none>");
  DbClose(other);

  // SQLite refuses a BEGIN inside an open transaction, so the load has to notice this one and work
  // within it.
  ASSERT_EQ(DbExec(file_->db, u"BEGIN;"), 0);
  Reopen();
  EXPECT_TRUE(DbInTransaction(file_->db));
  EXPECT_EQ(graph_->boxes.size(), 3u);
  // COMMIT fails when no transaction is open, so 0 shows that the load neither committed nor
  // rolled back the caller's.
  EXPECT_EQ(DbExec(file_->db, u"COMMIT;"), 0);
}

}  // namespace
}  // namespace GraphTest
