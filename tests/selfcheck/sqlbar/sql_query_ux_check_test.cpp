// The SQL query UX self-check before the main window: its seven cases pass over the engine the
// build carries, and it leaves the history and saved queries as it says.
#include "selfcheck/sqlbar/ui/sql_query_ux_check.h"

#include <gtest/gtest.h>

#include <string>

#include "sql/bar/sql_history.h"
#include "sql/bar/sql_completion_list.h"
#include "sql/bar/sql_history_list.h"
#include "tests/sql/engine_test_support.h"

namespace {

class SqlQueryUxCheck : public testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    G_SqlHistory.clear();
    G_SqlSavedQueries.clear();
    RebuildSqlHistoryArray();
    G_SqlCompletion = SqlCompletionList{};
  }
};

TEST_F(SqlQueryUxCheck, PassesItsSevenCases) {
  EngineTest::UseBuiltLibrary();
  std::string report;
  EXPECT_EQ(RunSqlQueryUxTests(&report), 1) << report;
  EXPECT_NE(report.find("mode=test-sql-ux\r\ntotal_cases=7\r\npassed_cases=7\r\nfailed_cases=0\r\n"), std::string::npos)
      << report;
  EXPECT_TRUE(report.ends_with("status=PASS\r\n")) << report;
  ASSERT_EQ(G_SqlHistory.size(), 100u);
  EXPECT_EQ(G_SqlHistory.front(), u"SELECT 110 FROM test");
  EXPECT_EQ(G_SqlHistory.back(), u"SELECT 11 FROM test");
  ASSERT_EQ(G_SqlSavedQueries.size(), 1u);
  EXPECT_EQ(G_SqlSavedQueries[0].query, u"SELECT dept, sum(sales) GROUP BY dept");
}

}  // namespace
