// Foreign keys added and dropped through the graph: the parent columns offered, the rebuilt child
// table keeping its rows, the backup, the new and removed lines, and refusals that change nothing.
#include <gtest/gtest.h>

#include "dbbuilder/data/meta/schema_introspection.h"
#include "dbbuilder/forms/graph/graph_foreign_keys.h"
#include "dbbuilder/forms/graph/graph_layout_store.h"
#include "tests/dbbuilder/forms/graph/graph_fixture.h"

namespace GraphTest {
namespace {

using ForeignKeys = GraphFixture;

// No table here declares a foreign key, so the graph opens without lines. The parents table has
// each kind of column: a key, a column unique alone (code), a pair unique only together (a, b) and
// a plain one (note). The kids ids 5, 9 and 12 leave gaps, so a rebuild that renumbered rows would
// show, and the NULL parent_id breaks no foreign key.
constexpr char kLooseSql[] =
    "CREATE TABLE parents (id INTEGER PRIMARY KEY, code TEXT UNIQUE, a TEXT, b TEXT, note TEXT, UNIQUE (a, b));"
    "CREATE TABLE kids (id INTEGER PRIMARY KEY, parent_id INTEGER, label TEXT);"
    "CREATE TABLE profiles (id INTEGER PRIMARY KEY, bio TEXT);"
    "INSERT INTO profiles VALUES (1, 'b1'), (2, 'b2');"
    "INSERT INTO parents VALUES (1, 'p1', 'x', 'y', 'n'), (2, 'p2', 'x', 'z', 'n');"
    "INSERT INTO kids VALUES (5, 1, 'five'), (9, 2, 'nine'), (12, NULL, 'twelve');";

// Flattens kids into one string, so a single comparison covers rowids, values and order. The first
// row starts "5,5,1,five;", since an INTEGER PRIMARY KEY is the rowid itself.
std::string Rows(sqlite3* db) {
  std::string out;
  sqlite3_stmt* stmt = nullptr;
  Dbb::DbPrepare(db, u"SELECT rowid, id, parent_id, label FROM kids ORDER BY rowid;", &stmt);
  while (Dbb::DbStep(stmt) == SQLITE_ROW)
    for (int i = 0; i < 4; ++i) out += DbbTest::U8(Dbb::DbColumnText(stmt, i)) + (i == 3 ? ";" : ",");
  Dbb::DbFinalize(stmt);
  return out;
}

TEST_F(ForeignKeys, TheParentListOffersKeyAndUniqueColumnsOnly) {
  Open(kLooseSql);
  // Both a and b are offered although only the pair is unique; note, in no key or unique
  // constraint, is left out.
  EXPECT_EQ(GraphParentKeyColumns(graph_, u"parents"), (std::vector<std::u16string>{u"id", u"code", u"a", u"b"}));
  EXPECT_EQ(GraphChildColumns(graph_, u"kids"), (std::vector<std::u16string>{u"id", u"parent_id", u"label"}));
  EXPECT_TRUE(GraphParentKeyColumns(graph_, u"missing").empty());
  EXPECT_EQ(GraphReferentialActions().front(), u"NO ACTION");
}

TEST_F(ForeignKeys, AddingRebuildsTheChildWithItsRowsAndDrawsTheLine) {
  Open(kLooseSql);
  const std::string before = Rows(file_->db);
  std::vector<std::u16string> touched;
  // The callback writes to a local by reference, so it may only fire while this test body runs.
  graph_->calls.schema_changed = [&touched](DbbRelationshipGraph*, const std::vector<std::u16string>& t) {
    touched = t;
  };
  Box(u"kids").x = 700;  // the reload keeps the stored arrangement
  SaveGraphLayout(graph_);
  ASSERT_EQ(AddForeignKey(graph_, u"kids", u"parent_id", u"parents", u"id", u"CASCADE", u"NO ACTION"), 1)
      << DbbTest::U8(DBB_Alter_GetLastError());
  // Compared with the string taken before the add, because the child table is written anew and
  // each row must come back under its old rowid.
  EXPECT_EQ(Rows(file_->db), before);
  EXPECT_TRUE(DbbTest::Exists(file_->path + ".pre-alter-batch.bak"));
  EXPECT_EQ(touched, std::vector<std::u16string>{u"kids"});
  ASSERT_EQ(graph_->relationships.size(), 1u);
  // This reference points into the list that the next successful add changes, so all checks
  // through r stand before that add.
  const GraphRelationship& r = graph_->relationships[0];
  EXPECT_EQ(r.from_column, u"parent_id");
  EXPECT_EQ(r.to_table, u"parents");
  EXPECT_EQ(r.on_delete, u"CASCADE");
  EXPECT_GE(r.x1, 0);
  EXPECT_EQ(Box(u"kids").x, 700);
  EXPECT_EQ(Box(u"kids").columns[1].fk, 1);

  // A child column that is its table's key keeps the key tag (pk wins when drawn).
  ASSERT_EQ(AddForeignKey(graph_, u"profiles", u"id", u"parents", u"id", u"NO ACTION", u"NO ACTION"), 1)
      << DbbTest::U8(DBB_Alter_GetLastError());
  // The profiles ids 1 and 2 both exist in parents, so the key is accepted and the column carries
  // both marks.
  EXPECT_NE(Box(u"profiles").columns[0].pk, 0);
  EXPECT_EQ(Box(u"profiles").columns[0].fk, 1);
  EXPECT_EQ(graph_->relationships.size(), 2u);
}

TEST_F(ForeignKeys, AViolatingRowRefusesTheKeyAndLeavesTheSchema) {
  Open(kLooseSql);
  // Parents holds only ids 1 and 2, so 77 has no match. The row can go in because kids has no
  // foreign key yet.
  DbbTest::Exec(file_->path, "INSERT INTO kids VALUES (20, 77, 'orphan');");
  const std::string schema = DbbTest::QueryText(file_->db, "SELECT sql FROM sqlite_master WHERE name = 'kids'");
  EXPECT_EQ(AddForeignKey(graph_, u"kids", u"parent_id", u"parents", u"id", u"NO ACTION", u"NO ACTION"), 0);
  EXPECT_FALSE(DBB_Alter_GetLastError().empty());
  EXPECT_EQ(DbbTest::QueryText(file_->db, "SELECT sql FROM sqlite_master WHERE name = 'kids'"), schema);
  EXPECT_TRUE(graph_->relationships.empty());
  // A parent column that is neither key nor unique is refused as well.
  EXPECT_EQ(AddForeignKey(graph_, u"kids", u"label", u"parents", u"note", u"NO ACTION", u"NO ACTION"), 0);
}

TEST_F(ForeignKeys, DroppingRemovesTheLineAndKeepsTheRows) {
  Open(kShopSql);
  DbbTest::Exec(file_->path, "INSERT INTO customers VALUES (1, 'c');"
                             "INSERT INTO orders VALUES (1, 1, 'today');"
                             "INSERT INTO order_lines VALUES (3, 1, 4);");
  ASSERT_EQ(graph_->relationships.size(), 2u);
  // A copy, since a successful drop changes the list the line lives in.
  const std::u16string id = Line(u"order_lines").rel_id;
  EXPECT_EQ(DropRelationship(graph_, u""), 0);
  EXPECT_EQ(DropRelationship(graph_, u"no such id"), 0);
  // A line whose key is gone meanwhile is not reported as dropped.
  graph_->relationships[1].from_column = u"qty";
  // Only the graph's entry was altered, not the database, so the drop finds no key from qty in the
  // table and returns 0 with a message.
  EXPECT_EQ(DropRelationship(graph_, graph_->relationships[1].rel_id), 0);
  EXPECT_EQ(DBB_Alter_GetLastError(), u"Table " + graph_->relationships[1].from_table + u" has no foreign key from qty to " +
                                          graph_->relationships[1].to_table + u"." + graph_->relationships[1].to_column +
                                          u".");
  // The true column goes back before the real drop, so the entry describes an existing key again.
  graph_->relationships[1].from_column = u"customer_id";
  ASSERT_EQ(DropRelationship(graph_, id), 1) << DbbTest::U8(DBB_Alter_GetLastError());
  ASSERT_EQ(graph_->relationships.size(), 1u);
  EXPECT_EQ(graph_->relationships[0].from_table, u"orders");
  EXPECT_EQ(Box(u"order_lines").columns[1].fk, 0);
  EXPECT_EQ(DbbTest::QueryText(file_->db, "SELECT group_concat(id || ':' || order_id || ':' || qty) FROM order_lines"),
            "3:1:4");
  // Read from the database itself, which shows that the key left the schema and not just the
  // drawing.
  std::vector<DbbForeignKeyInfo> fks;
  DBB_LoadForeignKeys(file_->db, u"order_lines", fks);
  EXPECT_TRUE(fks.empty());
}

}  // namespace
}  // namespace GraphTest
