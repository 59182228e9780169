// The global-variable store: names, conversions, the _dbb_globals table as another connection
// sees it, transactions (also inside a real record commit) and listeners.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dbbuilder/data/dbb_prompts.h"
#include "dbbuilder/data/expr/expr_context.h"
#include "dbbuilder/data/source/table_source.h"
#include "dbbuilder/reports/scripts/globals/global_vars.h"
#include "tests/dbbuilder/data/dbb_test_files.h"

using namespace Dbb;
using namespace DbbTest;

namespace {

// The variables, the transaction slots and the expression resolver are shared by the whole
// process, so TearDown resets them and removes the log file. Without that, a value or hook set by
// one test would reach the next.
class GlobalVarsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetGlobalVars();
    G_DbbGlobalsTransaction = DbbGlobalsTransactionSlots{};
    ExprSetGlobalResolver(nullptr);
    unlink(DbbLogPath().c_str());
  }
  // The check is not fatal: a missing variable fails the test but still returns a default
  // GlobalVar, so later comparisons run on that.
  GlobalVar Get(const std::u16string& name) {
    GlobalVar g;
    EXPECT_EQ(GetGlobalVar(name, &g), 1) << U8(name);
    return g;
  }
  std::string Stored(sqlite3* other, const std::string& name) {
    return QueryText(other, "SELECT var_type || ':' || var_value FROM _dbb_globals WHERE var_name = '" + name + "';");
  }
};

TEST_F(GlobalVarsTest, NamesAndTypesAreNormalised) {
  // Blanks at both ends and leading $ signs are dropped and the rest is lowered, so $$Total, TOTAL
  // and $total name the same variable.
  EXPECT_EQ(U8(NormalizeGlobalName(u"  $$Total ")), "total");
  ASSERT_EQ(SetGlobalVar(u"$$Total", u"7", u" Integer ", 0), 1);
  EXPECT_EQ(Get(u"total").intValue, 7);
  EXPECT_EQ(GlobalVarExists(u" TOTAL"), 1);
  EXPECT_EQ(GlobalVarExists(u"$total"), 1);

  // Nothing is left of this name once the $ signs are gone, so it is refused.
  EXPECT_EQ(SetGlobalVar(u"$$$", u"1", u"text", 0), 0);
  EXPECT_EQ(U8(GlobalVarsLastError()), "Global variable name cannot be empty");
  // An unknown type is an error and not a fallback to text. The message shows the normalised name
  // with $$ put back in front, and no variable is created.
  EXPECT_EQ(SetGlobalVar(u"$$x", u"1", u"number", 0), 0);
  EXPECT_EQ(U8(GlobalVarsLastError()), "Unknown var_type 'number' for global variable '$$x'");
  EXPECT_EQ(GlobalVarExists(u"x"), 0);
  GlobalVar none;
  EXPECT_EQ(GetGlobalVar(u"$$", &none), 0);
  EXPECT_EQ(GetGlobalVar(u"total", nullptr), 0);
}

TEST_F(GlobalVarsTest, ValuesConvertByType) {
  struct Case {
    const char16_t* type;
    const char16_t* value;
    std::string text;
    int64_t integer;
    double real;
  };
  // Each value is kept as text, integer and real at once. Numbers are read from the leading part,
  // so "12abc" gives 12 and the date gives 2024, and reals are cut toward zero, so -7.9 gives -7.
  // Numeric types also rewrite the text, "2.50" to "2.5", while text and date keep it as given.
  const Case cases[] = {
      {u"integer", u"12abc", "12", 12, 12},  {u"integer", u"abc", "0", 0, 0},      {u"integer", u"-3", "-3", -3, -3},
      {u"bool", u"Yes", "1", 1, 1},          {u"bool", u" TRUE ", "1", 1, 1},     {u"bool", u"on", "0", 0, 0},
      {u"real", u"2.50", "2.5", 2, 2.5},     {u"real", u"abc", "0", 0, 0},        {u"real", u"-7.9", "-7.9", -7, -7.9},
      {u"text", u"12abc", "12abc", 12, 12},  {u"date", u"2024-01-02", "2024-01-02", 2024, 2024},
  };
  for (const Case& c : cases) {
    // The same variable is reused, so each round also checks that a new type replaces the old one
    // completely.
    ASSERT_EQ(SetGlobalVar(u"v", c.value, c.type, 0), 1);
    const GlobalVar g = Get(u"v");
    EXPECT_EQ(U8(g.textValue), c.text) << U8(c.type) << " " << U8(c.value);
    EXPECT_EQ(g.intValue, c.integer) << U8(c.value);
    EXPECT_DOUBLE_EQ(g.realValue, c.real) << U8(c.value);
    EXPECT_EQ(g.isNull, 0);
  }
  ASSERT_EQ(SetGlobalVarNull(u"v", u"integer", 0), 1);
  const GlobalVar n = Get(u"v");
  EXPECT_EQ(n.isNull, 1);
  EXPECT_TRUE(n.textValue.empty());
}

TEST_F(GlobalVarsTest, PersistentValuesReachTheTableAndComeBack) {
  TestDb file("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT);");
  ASSERT_EQ(InitGlobalVars(file.db), 1);
  // A second connection can't see an open transaction, so finding the rows here proves that a set
  // outside one is committed when it returns.
  sqlite3* other = file.Other();
  // The last argument decides about storage: 1 writes the row, 0 keeps the variable in memory, as
  // the next one shows.
  ASSERT_EQ(SetGlobalVar(u"$$Rate", u"2.50", u"real", 1), 1);
  EXPECT_EQ(Stored(other, "rate"), "real:2.5");
  ASSERT_EQ(SetGlobalVar(u"memory", u"x", u"text", 0), 1);
  EXPECT_EQ(Stored(other, "memory"), "<none>");
  ASSERT_EQ(SetGlobalVarNull(u"gone", u"text", 1), 1);
  // A null is stored as an empty value. With an SQL NULL the concatenation in the query would be
  // NULL as a whole, without the "text:" part.
  EXPECT_EQ(Stored(other, "gone"), "text:");

  // A row of an unknown type is skipped at load with a diagnostic; the others load.
  Exec(file.path, "INSERT INTO _dbb_globals VALUES ('odd', 'number', '5', 1), ('$$Count', ' INTEGER', '12x', 1);");
  testing::internal::CaptureStderr();
  ASSERT_EQ(InitGlobalVars(file.db), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[DBB_Globals] Diagnostic: Unknown var_type 'number' for global variable '$$odd'"),
            std::string::npos)
      << err;
  EXPECT_EQ(GlobalVarExists(u"odd"), 0);
  EXPECT_EQ(Get(u"count").intValue, 12);
  EXPECT_DOUBLE_EQ(Get(u"rate").realValue, 2.5);
  // Initialising again starts from the table, so a variable that was never stored is gone.
  EXPECT_EQ(GlobalVarExists(u"memory"), 0);

  // Loading the bound database again keeps what memory changed and adds what it lacks.
  ASSERT_EQ(SetGlobalVar(u"rate", u"9", u"real", 0), 1);
  Exec(file.path, "INSERT INTO _dbb_globals VALUES ('late', 'text', 'hi', 1);");
  // Null means the database already bound. The stored rate is still 2.5, but the 9 in memory wins.
  ASSERT_EQ(LoadPersistentGlobals(nullptr), 1);
  EXPECT_DOUBLE_EQ(Get(u"rate").realValue, 9);
  EXPECT_EQ(U8(Get(u"late").textValue), "hi");
  DbClose(other);
}

TEST_F(GlobalVarsTest, ReadOnlyDatabaseChangesMemoryAndSaysSo) {
  TestDb file("CREATE TABLE t (id INTEGER PRIMARY KEY);");
  const std::string path = file.path;
  ASSERT_EQ(InitGlobalVars(file.db), 1);  // creates the table
  // The table had to be created through the writable connection first, since a read-only one can't
  // add it.
  file.Close();
  sqlite3* ro = nullptr;
  ASSERT_EQ(DbOpen(U16(path), true, &ro), 0);
  ASSERT_EQ(InitGlobalVars(ro), 1);
  // The result is 1 because the variable did change in memory. That it was not stored shows only
  // in the last error text.
  EXPECT_EQ(SetGlobalVar(u"x", u"1", u"integer", 1), 1);
  EXPECT_EQ(Get(u"x").intValue, 1);
  EXPECT_EQ(U8(GlobalVarsLastError()), "The database is read-only: global variable '$$x' was not stored.");
  EXPECT_EQ(QueryInt(ro, "SELECT COUNT(*) FROM _dbb_globals;"), 0);
  ResetGlobalVars();
  DbClose(ro);
}

TEST_F(GlobalVarsTest, TransactionsSnapshotOnceAndNotify) {
  std::vector<std::string> heard;
  // The listener captures nothing and gets its target through the data pointer, so one function
  // can serve several lists.
  auto listen = [](const std::u16string& name, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(U8(name));
  };
  std::vector<std::string> second;
  AddGlobalsListener(listen, &heard);
  AddGlobalsListener(listen, &heard);  // the same pair once
  // The same function with other data is a separate listener, and it can be removed without
  // touching the first.
  AddGlobalsListener(listen, &second);
  ASSERT_EQ(SetGlobalVar(u"a", u"1", u"integer", 0), 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
  EXPECT_EQ(second, (std::vector<std::string>{"a"}));
  RemoveGlobalsListener(listen, &second);

  // Without an open transaction both calls do nothing and return 0.
  EXPECT_EQ(CommitGlobalsTransaction(), 0);
  EXPECT_EQ(RollbackGlobalsTransaction(), 0);
  // A nested begin keeps the outer snapshot; the inner rollback does nothing yet.
  BeginGlobalsTransaction();
  SetGlobalVar(u"a", u"2", u"integer", 0);
  BeginGlobalsTransaction();
  SetGlobalVar(u"a", u"3", u"integer", 0);
  SetGlobalVar(u"fresh", u"x", u"text", 0);
  // Returns 1 although nothing is restored: it only lowers the depth from 2 to 1, so a stays 3.
  // The outer rollback then brings a back to 1 and removes fresh, which was not in the snapshot.
  EXPECT_EQ(RollbackGlobalsTransaction(), 1);
  EXPECT_EQ(Get(u"a").intValue, 3);
  heard.clear();
  EXPECT_EQ(RollbackGlobalsTransaction(), 1);
  EXPECT_EQ(Get(u"a").intValue, 1);
  EXPECT_EQ(GlobalVarExists(u"fresh"), 0);
  // A rollback is announced once with an empty name, meaning that any variable may have changed,
  // and not once per variable.
  EXPECT_EQ(heard, (std::vector<std::string>{""}));
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(GlobalsTransactionDepth(), 0);
}

TEST_F(GlobalVarsTest, ExpressionsSeeTheVariables) {
  SetGlobalVar(u"i", u"4", u"integer", 0);
  SetGlobalVar(u"r", u"1.5", u"real", 0);
  SetGlobalVar(u"b", u"yes", u"bool", 0);
  SetGlobalVar(u"t", u"hi", u"timestamp", 0);
  SetGlobalVarNull(u"n", u"text", 0);
  EXPECT_EQ(ResolveGlobalForExpr(nullptr), 0);
  ExprContext* ctx = ExprNewContext();
  ASSERT_EQ(ResolveGlobalForExpr(ctx), 1);
  // Variables are filed under their normalised names, without $ signs. A bool arrives as an
  // integer, a timestamp as its unchecked text, and a null through isNull.
  EXPECT_EQ(ctx->globals[u"i"].kind, Value_Integer);
  EXPECT_EQ(ctx->globals[u"i"].intValue, 4);
  EXPECT_DOUBLE_EQ(ctx->globals[u"r"].realValue, 1.5);
  EXPECT_EQ(ctx->globals[u"b"].intValue, 1);
  EXPECT_EQ(U8(ctx->globals[u"t"].text), "hi");
  EXPECT_EQ(ctx->globals[u"n"].isNull, 1);
  ExprFreeContext(ctx);
}

// The globals inside a real record commit, watched through a second connection.
class GlobalsInRecordCommitTest : public GlobalVarsTest {
 protected:
  void SetUp() override {
    file = std::make_unique<TestDb>("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (1, 'old');");
    RegisterGlobalVars();
    ASSERT_EQ(InitGlobalVars(file->db), 1);
    ts = DbbTableSource_New(file->db, u"t");
    ASSERT_NE(ts, nullptr);
    other = file->Other();
    // A persistent variable staged by an on-save script that runs inside the commit.
    G_DbbGlobalsTransaction.begin = [] {
      BeginGlobalsTransaction();
      return SetGlobalVar(u"$$Saved", u"yes", u"bool", 1);
    };
  }
  // The second connection and the table source go before the database. The base TearDown must be
  // called by hand, since this override replaces it.
  void TearDown() override {
    DbClose(other);
    DbbTableSource_Free(ts);
    file.reset();
    GlobalVarsTest::TearDown();
  }
  // Changes column a of the first row from "old" to "new" and commits, returning 0 with the reason
  // in error on failure.
  int Commit(std::u16string* error) {
    EXPECT_EQ(DbbTableSource_SetCell(ts, 0, 1, u"new", nullptr), 1);
    return int(DbbTableSource_Commit(ts, 0, error, 0, 0, 0, 0));
  }
  std::unique_ptr<TestDb> file;
  DbbTableSource* ts = nullptr;
  sqlite3* other = nullptr;
};

TEST_F(GlobalsInRecordCommitTest, ChangesLandInTheRecordsCommit) {
  std::u16string error;
  ASSERT_EQ(Commit(&error), 1) << U8(error);
  // Both values are visible to the other connection, and a depth of 0 shows that the commit closed
  // the globals transaction too.
  EXPECT_EQ(Stored(other, "saved"), "bool:1");
  EXPECT_EQ(QueryText(other, "SELECT a FROM t;"), "new");
  EXPECT_EQ(GlobalsTransactionDepth(), 0);
}

TEST_F(GlobalsInRecordCommitTest, AFailedRecordStoresNoGlobals) {
  // The trigger makes the record's UPDATE fail inside the commit, so the staged variable has to
  // disappear from the table and from memory.
  DbExec(file->db, u"CREATE TRIGGER no_update BEFORE UPDATE ON t BEGIN SELECT RAISE(ABORT, 'not now'); END;");
  std::u16string error;
  EXPECT_EQ(Commit(&error), 0);
  EXPECT_EQ(Stored(other, "saved"), "<none>");
  EXPECT_EQ(GlobalVarExists(u"saved"), 0);  // the rollback removed it
}

TEST_F(GlobalsInRecordCommitTest, AFailedGlobalsWriteFailsTheRecord) {
  // While this object lives, writes to _dbb_globals are refused as not authorized. It covers the
  // opposite direction: the record itself is fine, but it must not be saved without the variable.
  const DbbTest::OwnWriteFault fault(u"_dbb_globals");
  std::u16string error;
  EXPECT_EQ(Commit(&error), 0);
  EXPECT_NE(U8(error).find("Failed to store global variable '$$saved': Prepare failed for globals write: not authorized"),
            std::string::npos)
      << U8(error);
  EXPECT_EQ(QueryText(other, "SELECT a FROM t;"), "old");
  EXPECT_EQ(Stored(other, "saved"), "<none>");
  EXPECT_EQ(GlobalVarExists(u"saved"), 0);
}

}  // namespace
