#include "dbbuilder/data/meta/relationships.h"

#include <gtest/gtest.h>

#include "dbb_test_files.h"
#include "dbbuilder/data/expr/relationship_resolve.h"
#include "dbbuilder/data/meta/schema_introspection.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

const char kShop[] =
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id) ON DELETE CASCADE, "
    "total REAL);"
    "CREATE TABLE profiles (id INTEGER PRIMARY KEY, customer_id INTEGER UNIQUE REFERENCES customers (id));"
    "CREATE TABLE passports (customer_id INTEGER PRIMARY KEY REFERENCES customers (id) ON UPDATE CASCADE);"
    "CREATE TABLE xdbbz (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id));"
    "CREATE TABLE _dbb_x (customer_id INTEGER REFERENCES customers (id));";

std::string FieldId(sqlite3* db, const std::string& table, const std::string& column) {
  return QueryText(
      db, "SELECT field_id FROM _dbb_fields WHERE table_name = '" + table + "' AND column_name = '" + column + "';");
}

const DbbRelationship* From(const std::vector<DbbRelationship>& rels, const std::string& table) {
  for (const DbbRelationship& r : rels)
    if (U8(r.from_table) == table) return &r;
  return nullptr;
}

}  // namespace

TEST(Relationships, SyncMirrorsTheForeignKeys) {
  TestDb f(kShop);
  ASSERT_TRUE(SyncFromSchema(f.db)) << U8(DBB_Relationships_GetLastError());
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships;"), 4);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships WHERE from_table = '_dbb_x';"), 0);

  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships WHERE from_table = 'orders';"), 1);
  EXPECT_EQ(QueryText(f.db, "SELECT from_field_id FROM _dbb_relationships WHERE from_table = 'orders';"),
            FieldId(f.db, "orders", "customer_id"));
  EXPECT_EQ(QueryText(f.db, "SELECT to_field_id FROM _dbb_relationships WHERE from_table = 'orders';"),
            FieldId(f.db, "customers", "id"));
  struct Case {
    const char* table;
    const char* cardinality;
    int cascade;
  } cases[] = {{"orders", "1:M", 1}, {"profiles", "1:1", 0}, {"passports", "1:1", 0}, {"xdbbz", "1:M", 0}};
  for (const Case& c : cases) {
    const std::string where = std::string(" FROM _dbb_relationships WHERE from_table = '") + c.table + "';";
    EXPECT_EQ(QueryText(f.db, "SELECT to_table" + where), "customers") << c.table;
    EXPECT_EQ(QueryText(f.db, "SELECT cardinality" + where), c.cardinality) << c.table;
    EXPECT_EQ(QueryInt(f.db, "SELECT cascade_delete" + where), c.cascade) << c.table;
    EXPECT_EQ(QueryText(f.db, "SELECT portal_defaults_json" + where), "{}") << c.table;
    EXPECT_EQ(QueryText(f.db, "SELECT substr(rel_id, 1, 4)" + where), "rel_") << c.table;
  }

  // A second sync keeps the ids; a row no foreign key backs goes.
  const std::string ordersId = QueryText(f.db, "SELECT rel_id FROM _dbb_relationships WHERE from_table = 'orders';");
  DbExec(f.db,
         u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id) VALUES "
         u"('rel_hand', 'orders', 'fld_a', 'customers', 'fld_b');");
  ASSERT_TRUE(SyncFromSchema(f.db));
  EXPECT_EQ(QueryText(f.db, "SELECT rel_id FROM _dbb_relationships WHERE from_table = 'orders';"), ordersId);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships;"), 4);

  EXPECT_FALSE(SyncFromSchema(nullptr));
  EXPECT_EQ(DBB_Relationships_GetLastError(), u"Null database pointer passed to SyncFromSchema");
}

// A sync over an unchanged schema writes nothing (a graph opens the file without changing it);
// a row that no longer says what its key says is brought back in line.
TEST(Relationships, SyncWritesOnlyWhatChanged) {
  TestDb f(kShop);
  ASSERT_TRUE(SyncFromSchema(f.db));
  const int64_t changes = sqlite3_total_changes64(f.db);
  ASSERT_TRUE(SyncFromSchema(f.db));
  EXPECT_EQ(sqlite3_total_changes64(f.db), changes);
  DbExec(f.db, u"UPDATE _dbb_relationships SET cardinality = '1:1', cascade_delete = 0 WHERE from_table = 'orders';");
  DbExec(f.db, u"UPDATE _dbb_relationships SET cardinality = '1:m' WHERE from_table = 'profiles';");
  ASSERT_EQ(sqlite3_total_changes64(f.db), changes + 2);
  ASSERT_TRUE(SyncFromSchema(f.db));
  EXPECT_EQ(sqlite3_total_changes64(f.db), changes + 4);  // the two repairs
  EXPECT_EQ(QueryText(f.db, "SELECT cardinality FROM _dbb_relationships WHERE from_table = 'orders';"), "1:M");
  EXPECT_EQ(QueryInt(f.db, "SELECT cascade_delete FROM _dbb_relationships WHERE from_table = 'orders';"), 1);
  EXPECT_EQ(QueryText(f.db, "SELECT cardinality FROM _dbb_relationships WHERE from_table = 'profiles';"), "1:1");
}

// Rows stored beside the synced ones: a second row of a key is not the one the sync finds or
// repairs, yet a foreign key backs it and it stays; a row whose key columns are not text is never
// the row a key finds (the sync adds a text row beside it) and stays while its texts name a
// foreign key; one whose texts name none goes.
TEST(Relationships, SyncLeavesCopiesOfABackedKeyAndFindsOnlyTextRows) {
  TestDb f(kShop);
  ASSERT_TRUE(SyncFromSchema(f.db));
  const std::string from = FieldId(f.db, "orders", "customer_id"), to = FieldId(f.db, "customers", "id");
  const std::string ordersId = QueryText(f.db, "SELECT rel_id FROM _dbb_relationships WHERE from_table = 'orders';");
  const auto insert = [&](const std::string& id, const std::string& fromTable, const std::string& cardinality) {
    DbExec(f.db, Utf8ToUtf16("INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, "
                             "to_field_id, cardinality, cascade_delete) VALUES ('" +
                             id + "', " + fromTable + ", '" + from + "', 'customers', '" + to + "', '" + cardinality +
                             "', 1);"));
  };
  insert("rel_copy", "'orders'", "1:1");
  insert("rel_blob", "CAST('orders' AS BLOB)", "1:M");
  insert("rel_gone", "CAST('nowhere' AS BLOB)", "1:M");
  ASSERT_TRUE(SyncFromSchema(f.db)) << U8(DBB_Relationships_GetLastError());
  EXPECT_EQ(QueryText(f.db, "SELECT group_concat(rel_id || ':' || cardinality, ' ') FROM (SELECT * FROM "
                            "_dbb_relationships WHERE from_table = 'orders' OR typeof(from_table) = 'blob' "
                            "ORDER BY rowid);"),
            ordersId + ":1:M rel_copy:1:1 rel_blob:1:M");

  // With only the row that is not text left, the key gets a text row of its own.
  DbExec(f.db, u"DELETE FROM _dbb_relationships WHERE typeof(from_table) = 'text' AND from_table = 'orders';");
  ASSERT_TRUE(SyncFromSchema(f.db)) << U8(DBB_Relationships_GetLastError());
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships WHERE typeof(from_table) = 'text' AND "
                           "from_table = 'orders' AND cardinality = '1:M' AND cascade_delete = 1;"),
            1);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships WHERE rel_id = 'rel_blob';"), 1);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships;"), 5);
}

// A key written in another case than the names it links finds the same field rows: one id per
// column, whichever case names it, and the first row of a column when it has two.
TEST(Relationships, SyncFindsFieldRowsInAnyCase) {
  TestDb f("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
           "CREATE TABLE notes (id INTEGER PRIMARY KEY, Customer_ID INTEGER REFERENCES CUSTOMERS (ID));");
  const std::u16string first = DBB_GetFieldIdForColumn(f.db, u"Customers", u"Id");
  DbExec(f.db, u"INSERT INTO _dbb_fields (field_id, table_name, column_name) VALUES ('fld_late', 'customers', 'id');");
  ASSERT_TRUE(SyncFromSchema(f.db)) << U8(DBB_Relationships_GetLastError());
  EXPECT_EQ(QueryText(f.db, "SELECT to_field_id FROM _dbb_relationships;"), U8(first));
  EXPECT_EQ(QueryText(f.db, "SELECT from_field_id FROM _dbb_relationships;"), FieldId(f.db, "notes", "Customer_ID"));
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields WHERE table_name = 'notes' COLLATE NOCASE AND "
                           "column_name = 'customer_id' COLLATE NOCASE;"),
            1);
}

// A sync given the field rows read beforehand writes what a sync reading them itself writes, and
// says when it stored field rows the given ones lack.
TEST(Relationships, SyncWithFieldRowsReadBeforehand) {
  TestDb own(kShop), given(kShop);
  ASSERT_TRUE(SyncFromSchema(own.db));
  DbbFieldRows rows;
  DBB_LoadAllFieldRows(given.db, rows);
  bool added = false;
  ASSERT_TRUE(SyncFromSchema(given.db, rows, &added)) << U8(DBB_Relationships_GetLastError());
  EXPECT_TRUE(added);  // a new file: every key column got its row
  const std::string rowsOf = "SELECT group_concat(from_table || ':' || to_table || ':' || cardinality || ':' || "
                             "cascade_delete, ' ') FROM (SELECT * FROM _dbb_relationships ORDER BY from_table);";
  EXPECT_EQ(QueryText(given.db, rowsOf), QueryText(own.db, rowsOf));
  EXPECT_EQ(QueryInt(given.db, "SELECT COUNT(*) FROM _dbb_fields;"), QueryInt(own.db, "SELECT COUNT(*) FROM _dbb_fields;"));

  // With rows read afresh nothing is added or written; the ids stay.
  const std::string ids = QueryText(given.db, "SELECT group_concat(rel_id) FROM _dbb_relationships;");
  DBB_LoadAllFieldRows(given.db, rows);
  const int64_t changes = sqlite3_total_changes64(given.db);
  ASSERT_TRUE(SyncFromSchema(given.db, rows, &added));
  EXPECT_FALSE(added);
  EXPECT_EQ(sqlite3_total_changes64(given.db), changes);
  EXPECT_EQ(QueryText(given.db, "SELECT group_concat(rel_id) FROM _dbb_relationships;"), ids);
}

// A statement of the sync that fails undoes the whole sync and says why.
TEST(Relationships, FailedSyncChangesNothing) {
  TestDb f(kShop);
  ASSERT_TRUE(SyncFromSchema(f.db));
  DbExec(f.db, u"CREATE TABLE invoices (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders (id));");
  const OwnWriteFault fault(u"_dbb_relationships");
  const int64_t before = QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships;");
  const int64_t fieldsBefore = QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields;");
  EXPECT_FALSE(SyncFromSchema(f.db));
  EXPECT_EQ(U8(DBB_Relationships_GetLastError()), "Failed to sync relationships: not authorized");
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_relationships;"), before);
  EXPECT_EQ(QueryInt(f.db, "SELECT COUNT(*) FROM _dbb_fields;"), fieldsBefore);
  EXPECT_EQ(sqlite3_get_autocommit(f.db), 1);  // the savepoint is gone too
}

TEST(Relationships, LoadersResolveNamesAndActions) {
  TestDb f(kShop);
  ASSERT_TRUE(SyncFromSchema(f.db));
  // A relationship whose field rows are gone, and one without a foreign key behind it.
  DbExec(f.db, u"DELETE FROM _dbb_fields WHERE table_name = 'passports';");
  DbExec(f.db,
         u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id, cardinality) "
         u"VALUES ('rel_free', 'customers', 'fld_none', 'orders', 'fld_none2', '1:M');");
  std::vector<DbbRelationship> rels;
  ASSERT_TRUE(LoadRelationships(f.db, rels));
  ASSERT_EQ(rels.size(), 5u);
  EXPECT_EQ(U8(rels[0].from_table), "customers");  // ordered by the table names
  const DbbRelationship* orders = From(rels, "orders");
  ASSERT_TRUE(orders);
  EXPECT_EQ(U8(orders->from_column), "customer_id");
  EXPECT_EQ(U8(orders->to_column), "id");
  EXPECT_EQ(U8(orders->on_delete), "CASCADE");
  EXPECT_EQ(U8(orders->on_update), "NO ACTION");
  const DbbRelationship* passports = From(rels, "passports");
  ASSERT_TRUE(passports);
  EXPECT_EQ(U8(passports->from_column), "customer_id");  // from the foreign key
  EXPECT_EQ(U8(passports->to_column), "id");
  EXPECT_EQ(U8(passports->on_update), "CASCADE");
  const DbbRelationship* unbacked = From(rels, "customers");
  ASSERT_TRUE(unbacked);
  EXPECT_EQ(U8(unbacked->on_delete), "NO ACTION");
  EXPECT_EQ(U8(unbacked->from_column), "");

  DbbRelationship one;
  EXPECT_TRUE(LoadRelationshipById(f.db, orders->rel_id, &one));
  EXPECT_EQ(one.to_field_id, orders->to_field_id);
  EXPECT_EQ(U8(one.on_delete), "CASCADE");
  EXPECT_TRUE(LoadRelationshipById(f.db, u"rel_free", &one));
  EXPECT_FALSE(LoadRelationshipById(f.db, u"rel_none", &one));
  EXPECT_FALSE(LoadRelationshipById(f.db, u"", &one));
  EXPECT_EQ(RelationshipCardinality(f.db, u"orders", u"", u"customers", u"id"), u"1:M");
}

TEST(Relationships, ResolutionPrecedenceInAnyCase) {
  TestDb f(
      "CREATE TABLE customers (id INTEGER PRIMARY KEY, code TEXT);"
      "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id), cust_code TEXT);"
      "CREATE TABLE notes (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders (id));");
  struct Case {
    const char16_t *table, *name;
    const char *related, *relatedColumn, *localColumn;
  };
  // Foreign keys alone resolve in both directions.
  const Case byKeys[] = {{u"customers", u"ORDERS", "ORDERS", "customer_id", "id"},
                         {u"orders", u"Customers", "Customers", "id", "customer_id"},
                         {u"orders", u"notes", "notes", "order_id", "id"}};
  for (const Case& c : byKeys) {
    std::u16string related, relatedColumn, local, error;
    ASSERT_EQ(ResolveRelationship(f.db, c.table, c.name, &related, &relatedColumn, &local, &error), 1) << U8(error);
    EXPECT_EQ(U8(related), c.related);
    EXPECT_EQ(U8(relatedColumn), c.relatedColumn);
    EXPECT_EQ(U8(local), c.localColumn);
  }
  // Metadata beats the foreign key: orders.cust_code -> customers.code, by table name or id.
  const std::u16string custCode = DBB_GetFieldIdForColumn(f.db, u"orders", u"cust_code");
  const std::u16string code = DBB_GetFieldIdForColumn(f.db, u"customers", u"code");
  sqlite3_stmt* s = nullptr;
  DbPrepare(f.db,
            u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id) VALUES "
            u"('rel_Code', 'orders', ?, 'customers', ?);",
            &s);
  DbBindText(s, 1, custCode);
  DbBindText(s, 2, code);
  ASSERT_EQ(DbStep(s), kDbDone);
  DbFinalize(s);
  const Case byMeta[] = {{u"customers", u"orders", "orders", "cust_code", "code"},
                         {u"orders", u"CUSTOMERS", "customers", "code", "cust_code"},
                         {u"customers", u"REL_CODE", "orders", "cust_code", "code"}};
  for (const Case& c : byMeta) {
    std::u16string related, relatedColumn, local;
    ASSERT_EQ(ResolveRelationship(f.db, c.table, c.name, &related, &relatedColumn, &local, nullptr), 1);
    EXPECT_EQ(U8(related), c.related);
    EXPECT_EQ(U8(relatedColumn), c.relatedColumn);
    EXPECT_EQ(U8(local), c.localColumn);
  }
  // The "to" side wins: a second relationship with customers on its "from" side loses.
  DbExec(
      f.db,
      u"INSERT INTO _dbb_relationships (rel_id, from_table, from_field_id, to_table, to_field_id) SELECT 'rel_back', "
      u"'customers', field_id, 'orders', field_id FROM _dbb_fields WHERE table_name = 'orders' AND column_name = "
      u"'id';");
  std::u16string related, relatedColumn, local;
  ASSERT_EQ(ResolveRelationship(f.db, u"customers", u"orders", &related, &relatedColumn, &local, nullptr), 1);
  EXPECT_EQ(U8(relatedColumn), "cust_code");

  std::u16string error = u"kept";
  EXPECT_EQ(ResolveRelationship(f.db, u"customers", u"Lines", &related, nullptr, nullptr, &error), 0);
  EXPECT_EQ(U8(error), "Unknown relationship 'Lines' for table 'customers'");
  EXPECT_EQ(U8(related), "orders");  // untouched on failure
  EXPECT_EQ(ResolveRelationship(nullptr, u"customers", u"orders", nullptr, nullptr, nullptr, &error), 0);
  EXPECT_EQ(U8(error), "Database connection required to resolve relationship 'orders'");
}
