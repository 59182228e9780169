// The SQL filter fuzz target: 10,000 statements of seed 4242 through the in-place filter, none
// slower than the hang threshold, the row map gone after each; the seed fixes the statements.
#include "selfcheck/sqlbar/sql_filter_fuzz.h"

#include <gtest/gtest.h>

#include <chrono>

#include "sql/filter/inplace_sql_filter.h"
#include "selfcheck/fuzz/fuzz_random.h"
#include "tabular/editor/rows/csv_projections.h"

namespace {

TEST(SqlFilterFuzz, TenThousandStatementsReturnAndLeaveNoRowMap) {
  G_InPlaceSqlViewSlots.clearRowMap = DropCsvRowMap;
  FuzzSeedTargetStream(4242, "sql");
  int64_t slowest = 0, wheres = 0, ors = 0, limits = 0;
  for (int i = 0; i < 10000; ++i) {
    const std::string query = GenerateSqlFilterFuzzInput();
    ASSERT_EQ(query.rfind("SELECT ", 0), 0u) << query;
    wheres += query.find(" WHERE ") != std::string::npos;
    ors += query.find(" OR ") != std::string::npos;
    limits += query.find(" LIMIT -") != std::string::npos;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunSqlFilterFuzzInput(query), "") << query;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    slowest = std::max<int64_t>(slowest, ms.count());
  }
  EXPECT_LE(slowest, 100);
  EXPECT_GT(wheres, 4000);  // R(1) == 0 about half the time
  EXPECT_GT(ors, 0);
  EXPECT_GT(limits, 0);
  // Bytes no generator makes still return.
  for (const std::string& input : {std::string(), std::string("\xff\xfe"), std::string("SELECT '"),
                                   std::string("WHERE \"a\" = '"), std::string(3000, '(')})
    EXPECT_EQ(RunSqlFilterFuzzInput(input), "");
  G_InPlaceSqlViewSlots = InPlaceSqlViewSlots{};
}

TEST(SqlFilterFuzz, TheSeedFixesTheStatements) {
  const auto draws = [](uint64_t seed) {
    FuzzSeedTargetStream(seed, "sql");
    std::string text;
    for (int i = 0; i < 50; ++i) text += GenerateSqlFilterFuzzInput() + "\n";
    return text;
  };
  EXPECT_EQ(draws(4242), draws(4242));
  EXPECT_NE(draws(4242), draws(4243));
}

}  // namespace
