// The SQL bar routing self-check before the main window: every flattening, routing and filter
// case passes and the field cases stand aside with their SKIP lines.
#include "selfcheck/sqlbar/ui/sql_bar_routing_check.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(SqlBarRoutingCheck, PassesItsCasesBeforeTheMainWindow) {
  std::string report;
  ASSERT_EQ(RunSqlBarRoutingTests(&report), 1) << report;
  std::istringstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    lines.push_back(line.substr(0, line.size() - 1));
  }
  ASSERT_EQ(lines.size(), 1u + 39u + 2u + 1u) << report;
  EXPECT_EQ(lines.front(), "mode=test-sqlbar-routing");
  int passed = 0;
  for (size_t i = 1; i <= 39; ++i) passed += lines[i].ends_with(" status=PASS");
  EXPECT_EQ(passed, 39);
  EXPECT_EQ(lines[1], "test=sql_multiline_flatten status=PASS");
  EXPECT_EQ(lines[39], "test=sql_filter_unrouted_function_diagnostic status=PASS");
  EXPECT_EQ(lines[40], "test=sqlbar_gadget_check status=SKIP #String_SqlQuery not instantiated");
  EXPECT_EQ(lines[41], "test=find_gadget_check status=SKIP #String_Find not instantiated");
  EXPECT_EQ(lines.back(), "status=PASS");
}

}  // namespace
